#include "missions/coverplayer/LookSmoothly.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A looker at `from` turning towards a target at `to`.
struct LookSmoothlyLooker {
    LookSmoothlyLooker(Vector3 from, Vector3 to) {
        Ref<SceneObject> target = SceneObject::create("LookTarget");
        target->transform().setPosition(to);
        Ref<SceneObject> o = SceneObject::create("Looker");
        o->transform().setPosition(from);
        look = Ref<LookSmoothly>(&o->add<LookSmoothly>());
        look->lookTranform = target->transform();
    }
    Ref<LookSmoothly> look;
};

// Each frame the object turns the frame time x `lookSpeed` share of the way to its look rotation;
// with `changeLookUp` it looks at the offset point about the vertical axis only.
TEST(LookSmoothly, TurnsSmoothlyTowardsItsTarget) {
    struct Case {
        const char* name;
        bool changeLookUp;
        Vector3 offset, direction;
    };
    const Case cases[] = {
        {"straight at the target, pitch included", false, {0.0f, 5.0f, 0.0f}, {4.0f, 3.0f, 0.0f}},
        {"at the offset point, level", true, {0.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        LookSmoothlyLooker looker({10.0f, 0.0f, 0.0f}, {14.0f, 3.0f, 0.0f});
        looker.look->changeLookUp = c.changeLookUp;
        looker.look->offsetLookAt = c.offset;
        looker.look->lookSpeed = 2.0f;
        const Quaternion full = Quaternion::lookRotation(c.direction);
        s.frame();  // starts and turns
        EXPECT_NEAR((looker.look->lookDirection - c.direction).magnitude(), 0.0f, 1e-4f);
        const Quaternion expected = Quaternion::slerp(Quaternion::identity(), full, engine::frameTime() * 2.0f);
        EXPECT_NEAR(Quaternion::angle(looker.look->transform().rotation(), expected), 0.0f, 0.05f);
        s.frames(300);
        EXPECT_NEAR(Quaternion::angle(looker.look->transform().rotation(), full), 0.0f, 0.05f);
    }
}

// A target on the object itself gives no direction: the rotation stays.
TEST(LookSmoothly, TargetOnItselfKeepsTheRotation) {
    CoverScene s;
    LookSmoothlyLooker looker({10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    looker.look->transform().setRotation(Quaternion::fromEuler(0.0f, 30.0f, 0.0f));
    s.frames(3);
    EXPECT_NEAR(Quaternion::angle(looker.look->transform().rotation(), Quaternion::fromEuler(0.0f, 30.0f, 0.0f)), 0.0f,
                1e-3f);
}

// Linked to the camera rig, it hands the rig its turn speed and sensitivities when it starts.
TEST(LookSmoothly, RetunesTheCameraRigAtStart) {
    CoverScene s;
    CameraRig& rig = s.rig();
    LookSmoothlyLooker looker({10.0f, 0.0f, 0.0f}, {14.0f, 3.0f, 0.0f});
    looker.look->camerarig = rig;
    looker.look->rotationSpeed = 8.0f;
    looker.look->mouseXSensitivity = 0.7f;
    s.frame();
    EXPECT_FLOAT_EQ(rig.cameraSettings.rotationSpeed, 8.0f);
    EXPECT_FLOAT_EQ(rig.cameraSettings.mouseXSensitivity, 0.7f);
    EXPECT_FLOAT_EQ(rig.cameraSettings.mouseYSensitivity, 0.5f);
}

}  // namespace
