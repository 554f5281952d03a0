#include "missions/coverplayer/CompassDirectioninf.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

CompassDirectioninf& compassOfPlayer(const CoverScene& s) { return *s.player().find<CompassDirectioninf>(); }

// A thin wall standing `ahead` metres in front of the tracker `name`, `width` wide around it.
Ref<SceneObject> compassWallBefore(const CoverScene& s, const char* name, float ahead, float width) {
    const engine::Transform* tracker = s.player().transform().find(name);
    Ref<SceneObject> o = SceneObject::create("Wall");
    o->transform().setPosition(tracker->position() + Vector3{0.0f, 0.0f, ahead + 0.05f});
    o->add<engine::BoxCollider>().setSize({width, 0.4f, 0.1f});
    return o;
}

TEST(CompassDirectioninf, StartTakesTheRigFromTheGlobalVars) {
    CoverScene s;
    const CompassDirectioninf& compass = compassOfPlayer(s);
    const GlobalVars& vars = *s.player().find<GlobalVars>();
    EXPECT_EQ(compass.cam.get(), vars.cam.get());
    EXPECT_EQ(compass.Mcamera.get(), &s.camera());
}

// While aiming, a wall right in front of the tracker of the camera's shoulder blocks the aim;
// the other shoulder's tracker, a farther wall or not aiming leave it clear.
TEST(CompassDirectioninf, AWallBeforeTheShouldersTrackerBlocksTheAim) {
    struct Case {
        const char* name;
        bool rightShoulder;
        const char* wallAt;
        float ahead;
        bool aiming, blocked;
    };
    const Case cases[] = {
        {"right shoulder, wall before its tracker", true, "AimBlockTracker", 0.3f, true, true},
        {"left shoulder, wall before its tracker", false, "AimBlockTrackerLHS", 0.3f, true, true},
        {"right shoulder, wall before the other tracker", true, "AimBlockTrackerLHS", 0.3f, true, false},
        {"left shoulder, wall before the other tracker", false, "AimBlockTracker", 0.3f, true, false},
        {"wall beyond the tracking distance", true, "AimBlockTracker", 1.0f, true, false},
        {"not aiming", true, "AimBlockTracker", 0.3f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        s.weapons().setEnabled(false);  // the gun's placement would move with the test's states
        CompassDirectioninf& compass = compassOfPlayer(s);
        compassWallBefore(s, c.wallAt, c.ahead, 0.2f);
        s.rig().shoulder = c.rightShoulder ? CameraRig::Shoulder::Right : CameraRig::Shoulder::Left;
        s.input().setEnabled(false);  // the states are the test's
        s.states().Aiming = c.aiming;
        s.frame();
        EXPECT_EQ(compass.AimBlock, c.blocked);
        s.frame();
        EXPECT_EQ(s.weapons().BlockedAim, c.blocked) << "the weapon hub takes it";
    }
}

// A blocked aim stops the fire loop; it is cleared as soon as aiming ends, and the weapon hub
// takes that in the next frame. A weapon hub that does not use the blocked aim is left alone.
TEST(CompassDirectioninf, BlockedAimStopsFiringAndClearsWhenAimingEnds) {
    CoverScene s;
    CompassDirectioninf& compass = compassOfPlayer(s);
    WeaponControl& weapons = s.weapons();
    compassWallBefore(s, "AimBlockTrackerLHS", 0.3f, 1.2f);
    compassWallBefore(s, "AimBlockTracker", 0.3f, 1.2f);
    CoverScene::press(engine::Key::Z);
    CoverScene::press(engine::Key::LeftControl);
    s.frames(3);
    ASSERT_TRUE(s.states().Aiming);
    ASSERT_TRUE(compass.AimBlock);
    ASSERT_TRUE(weapons.BlockedAim);
    const int ammo = weapons.weaponInfo->AmmoLeft;
    s.frames(60);
    EXPECT_EQ(weapons.weaponInfo->AmmoLeft, ammo) << "no shot while the aim is blocked";

    CoverScene::release(engine::Key::Z);
    s.frame();
    ASSERT_FALSE(s.states().Aiming);
    EXPECT_FALSE(compass.AimBlock);
    s.frame();
    EXPECT_FALSE(weapons.BlockedAim);
    CoverScene::release(engine::Key::LeftControl);

    weapons.useAimBlock = false;
    weapons.BlockedAim = false;
    CoverScene::press(engine::Key::Z);
    s.frames(3);
    EXPECT_TRUE(compass.AimBlock);
    EXPECT_FALSE(weapons.BlockedAim);
}

// While aiming or in cover the body turns towards the point the camera looks at, pitch included,
// at frame time x `lookSpeed` a frame; otherwise it keeps its rotation.
TEST(CompassDirectioninf, BodyTurnsTowardsTheViewWhileAimingOrInCover) {
    struct Case {
        const char* name;
        bool aiming, inCover, turns;
    };
    for (const Case& c : {Case{"aiming", true, false, true}, Case{"in cover", false, true, true},
                          Case{"neither", false, false, false}}) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        s.input().setEnabled(false);  // the input hub's own turn while aiming stays out
        s.coverByHand();
        s.weapons().setEnabled(false);
        CameraRig& rig = s.rig();
        rig.newX = 50.0f;
        rig.newY = 20.0f;
        s.frames(120);  // the pivot is there
        s.states().Aiming = c.aiming;
        s.states().InCover = c.inCover;
        const engine::Transform& holder = *s.camera().transform().parent();
        const engine::Transform& body = s.player().transform();
        const Vector3 aimPoint = holder.position() + holder.forward() * 30.0f;
        const engine::Quaternion full = engine::Quaternion::lookRotation(aimPoint - body.position());
        s.frame();
        const engine::Quaternion expected =
            c.turns ? engine::Quaternion::slerp(engine::Quaternion::identity(), full, engine::frameTime() * 5.0f)
                    : engine::Quaternion::identity();
        EXPECT_NEAR(engine::Quaternion::angle(body.rotation(), expected), 0.0f, 0.05f);
        if (!c.turns) continue;
        s.frames(180);
        const Vector3 towards = (holder.position() + holder.forward() * 30.0f - body.position()).normalized();
        EXPECT_NEAR((body.forward() - towards).magnitude(), 0.0f, 1e-3f);
        EXPECT_LT(body.forward().y, -0.2f) << "the body pitches down with the view";
    }
}

}  // namespace
