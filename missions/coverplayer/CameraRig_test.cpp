#include "missions/coverplayer/CameraRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "content/templates/CoverRig.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/testing/CoverScene.h"
#include "services/settings/Setting.h"

namespace {

using cover_test::CoverScene;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

engine::Transform& cameraRigHolder(const CameraRig& rig) { return *rig.mainCamera->transform().parent(); }

// The pivot's local yaw and pitch, each from -180 to 180.
float cameraRigAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
float cameraRigYaw(const CameraRig& rig) { return cameraRigAngle(rig.pivot->localEuler().y); }
float cameraRigPitch(const CameraRig& rig) { return cameraRigAngle(rig.pivot->localEuler().x); }

// A frame with the look moved by `x`, `y` on both look axes ("Mouse X" and "Mouse Y" read a tenth
// of the mouse movement).
void cameraRigLook(CoverScene& s, float x, float y) {
    engine::Input::source().mouseDelta({x * 10.0f, y * 10.0f});
    s.frame();
}

// A wall of `size` at `centre` on `layer`.
Ref<SceneObject> cameraRigWall(Vector3 centre, Vector3 size, int layer = 0) {
    Ref<SceneObject> o = SceneObject::create("Wall");
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

void cameraRigStoreSensitivity(float value) { engine::Prefs::setFloat("Sensitvity", value); }

TEST(CameraRig, StartTakesTheMainCameraThePivotAndTheStoredSensitivity) {
    struct Case {
        const char* name;
        bool stored;
        float value, sensitivity;
        const char* line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"absent: the settings' first value", false, 0.0f, Setting::DefaultSensitivity, "Sensitvity2"},
        {"the settings' first-run value", true, 2.0f, 2.0f, "Sensitvity2"},
        {"a slider value", true, 3.5f, 3.5f, "Sensitvity3.5"},
        {"above the slider's range", true, 40.0f, Setting::MaxSensitivity, "Sensitvity5"},
        {"below it", true, -3.0f, 0.0f, "Sensitvity0"},
        {"not a number", true, nan, Setting::DefaultSensitivity, "Sensitvity2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        CoverScene s("CoverRifleLevel", [&](CoverScene&) {
            if (c.stored) cameraRigStoreSensitivity(c.value);
        });
        const CameraRig& rig = s.rig();
        EXPECT_EQ(rig.mainCamera.get(), engine::Camera::main());
        ASSERT_TRUE(rig.pivot);
        EXPECT_EQ(rig.pivot->object().name(), "Pivot");
        EXPECT_FLOAT_EQ(rig.cameraSettings.mouseXSensitivity, c.sensitivity);
        EXPECT_FLOAT_EQ(rig.cameraSettings.mouseYSensitivity, c.sensitivity);
        EXPECT_EQ(engine::test::linesExactly(log, c.line), 1);
    }
}

// Without a stored sensitivity the look turns with the settings' first value (it does not stand
// still until the settings screen has stored one); the screen's slider has the rig re-read it.
TEST(CameraRig, LookTurnsWithTheSettingsFirstValueUntilTheSliderStoresAnother) {
    CoverScene s;
    CameraRig& rig = s.rig();
    cameraRigLook(s, 1.5f, -0.5f);
    EXPECT_NEAR(rig.newX, 3.0f, 1e-4f);  // 2 x 1.5
    EXPECT_NEAR(rig.newY, 1.0f, 1e-4f);  // the pitch goes down as the look goes up

    Ref<SceneObject> screen = SceneObject::create("SettingsScreen");
    Setting& settings = screen->add<Setting>();
    Ref<SceneObject> bar = SceneObject::create("SensitivitySlider", *screen);
    bar->add<engine::UiRect>();
    engine::Slider& slider = bar->add<engine::Slider>();
    slider.setMin(0.0f);
    slider.setMax(5.0f);
    slider.onValueChanged.bind(settings, "Sensitvity");
    settings.Senstivity_slider = slider;
    settings.CameraRigComponent = rig;
    s.frame();
    slider.setValue(4.0f);
    EXPECT_FLOAT_EQ(rig.cameraSettings.mouseXSensitivity, 4.0f);

    cameraRigLook(s, 1.0f, 0.0f);
    EXPECT_NEAR(rig.newX, 7.0f, 1e-4f);  // 3 + 4 x 1
}

// However long the look is held, the yaw and the pitch stop at the level's limits; the pivot
// turns there and no farther.
TEST(CameraRig, HeldLookStopsAtTheAngleLimits) {
    struct Case {
        const char* name;
        float x, y;
        float yaw, pitch;
    };
    const Case cases[] = {
        {"right", 1.0f, 0.0f, 45.0f, 0.0f},
        {"left", -1.0f, 0.0f, -20.0f, 0.0f},
        {"up", 0.0f, 1.0f, 0.0f, -10.0f},
        {"down", 0.0f, -1.0f, 0.0f, 35.0f},
        {"up and left", -1.0f, 1.0f, -20.0f, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverScene s("CoverRifleLevel", [](CoverScene&) { cameraRigStoreSensitivity(5.0f); });
        CameraRig& rig = s.rig();
        CameraRig::CameraSettings& limits = rig.cameraSettings;
        limits.minAngleX = -20.0f;
        limits.maxAngleX = 45.0f;
        limits.minAngle = -10.0f;
        limits.maxAngle = 35.0f;
        for (int i = 0; i < 300; ++i) cameraRigLook(s, c.x, c.y);
        EXPECT_FLOAT_EQ(rig.newX, c.yaw);
        EXPECT_FLOAT_EQ(rig.newY, c.pitch);
        EXPECT_NEAR(cameraRigYaw(rig), c.yaw, 0.05f);
        EXPECT_NEAR(cameraRigPitch(rig), c.pitch, 0.05f);
        EXPECT_NEAR(cameraRigAngle(rig.pivot->localEuler().z), 0.0f, 0.05f);
    }
}

// The pivot eases towards the view: each frame covers the frame time x `rotationSpeed` share of
// the way; the start view a level setup writes is reached the same way.
TEST(CameraRig, PivotEasesTowardsTheView) {
    CoverScene s;
    CameraRig& rig = s.rig();
    rig.newX = 40.0f;
    s.frame();
    EXPECT_NEAR(cameraRigYaw(rig), 40.0f * engine::frameTime() * 5.0f, 0.01f);
    s.frames(120);
    EXPECT_NEAR(cameraRigYaw(rig), 40.0f, 0.05f);
    EXPECT_NEAR(rig.transform().euler().y, 0.0f, 1e-4f) << "the rig itself never turns";
}

// The aim button zooms the follow camera's lens (and the interface camera with it) at the zoom
// speed; letting go eases it back to the hip field of view.
TEST(CameraRig, AimButtonZoomsTheFollowCamera) {
    CoverScene s;
    CameraRig& rig = s.rig();
    engine::VirtualCamera* follow = rig.cameraSettings.playerFollowVirtualCamera.get();
    ASSERT_TRUE(follow);
    Ref<SceneObject> ui = SceneObject::create("UICamera");
    engine::Camera& uiCamera = ui->add<engine::Camera>();
    rig.cameraSettings.UICamera = uiCamera;
    EXPECT_FLOAT_EQ(follow->fieldOfView, 70.0f);

    CoverScene::press(engine::Key::Z);
    s.frame();
    const float step = engine::frameTime() * 3.0f;
    EXPECT_NEAR(follow->fieldOfView, 70.0f + (37.0f - 70.0f) * step, 1e-3f);
    EXPECT_FLOAT_EQ(uiCamera.fieldOfView, follow->fieldOfView);
    s.frames(240);
    EXPECT_NEAR(follow->fieldOfView, 37.0f, 0.05f);

    CoverScene::release(engine::Key::Z);
    s.frames(240);
    EXPECT_NEAR(follow->fieldOfView, 70.0f, 0.05f);
    EXPECT_FLOAT_EQ(uiCamera.fieldOfView, follow->fieldOfView);
}

// The rig eases to the player at the default follow speed of 5, and twice as fast while aiming;
// it never takes the player's rotation.
TEST(CameraRig, FollowsThePlayerTwiceAsFastWhileAiming) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "at the hip");
        CoverScene s;
        CameraRig& rig = s.rig();
        if (aiming) {
            CoverScene::press(engine::Key::Z);
            s.frames(2);
            ASSERT_TRUE(s.states().Aiming);
        }
        EXPECT_FLOAT_EQ(rig.movement.movementLerpSpeed, aiming ? 10.0f : 5.0f);
        const Vector3 before = rig.transform().position();
        s.player().transform().setPosition(before + Vector3{4.0f, 0.0f, 0.0f});
        s.player().transform().setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
        s.frame();
        const float share = engine::frameTime() * (aiming ? 10.0f : 5.0f);
        EXPECT_NEAR(rig.transform().position().x - before.x, 4.0f * share, 1e-3f);
        EXPECT_NEAR(rig.transform().euler().y, 0.0f, 1e-4f);
        s.frames(120);
        EXPECT_NEAR((rig.transform().position() - s.player().transform().position()).magnitude(), 0.0f, 1e-3f);
    }
}

// The shoulder button flips the shoulder (with its log line), the camera's parent eases to the
// other side and the player's states follow; the scene-bound switch flips it the same way.
TEST(CameraRig, ShoulderButtonSwitchesTheCameraSide) {
    CoverScene s;
    CameraRig& rig = s.rig();
    s.frames(60);
    ASSERT_EQ(rig.shoulder, CameraRig::Shoulder::Right);
    ASSERT_NEAR(cameraRigHolder(rig).localPosition().x, 0.5f, 1e-3f);
    EXPECT_TRUE(s.states().RHS) << "the player's states take the rig's shoulder";

    engine::LogCapture log;
    CoverScene::press(engine::Key::X);
    s.frame();
    EXPECT_EQ(rig.shoulder, CameraRig::Shoulder::Left);
    EXPECT_EQ(engine::test::linesExactly(log, "Switching Shoulders"), 1);
    EXPECT_GT(cameraRigHolder(rig).localPosition().x, 0.0f) << "eases over, no jump";
    s.frames(10);
    EXPECT_EQ(rig.shoulder, CameraRig::Shoulder::Left) << "held, the button switches once";
    s.frames(110);
    EXPECT_NEAR(cameraRigHolder(rig).localPosition().x, -0.5f, 1e-3f);
    EXPECT_FALSE(s.states().RHS);
    CoverScene::release(engine::Key::X);
    s.frame();

    ASSERT_TRUE(engine::invokeMethod(rig, "SwitchShoulders"));
    EXPECT_EQ(rig.shoulder, CameraRig::Shoulder::Right);
    ASSERT_TRUE(engine::invokeMethod(rig, "SwitchShoulders"));
    EXPECT_EQ(rig.shoulder, CameraRig::Shoulder::Left);
}

// A wall between the pivot and the camera's parent puts the parent in front of it in the same
// frame (on every wall layer; other layers are seen through); once the wall goes, it eases back.
TEST(CameraRig, WallPullsTheCameraInFrontOfItAndLeavingItEasesBack) {
    struct Case {
        const char* name;
        int layer;
        bool pulled;
    };
    const Case cases[] = {
        {"a wall on the default layer", 0, true},
        {"a wall on the cover layer", cover_content::coverLayer, true},
        {"a wall on a layer the check leaves out", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        CameraRig& rig = s.rig();
        s.frames(30);
        engine::Transform& holder = cameraRigHolder(rig);
        const Vector3 pivotAt = rig.pivot->position();
        ASSERT_NEAR(holder.localPosition().z, -2.5f, 1e-3f);
        // 1.2 m behind the pivot, its near face at 1.1 m.
        Ref<SceneObject> w = cameraRigWall(pivotAt + Vector3{0.0f, 0.0f, -1.2f}, {4.0f, 4.0f, 0.2f}, c.layer);
        s.frame();
        const float distance = (holder.position() - pivotAt).magnitude();
        if (!c.pulled) {
            EXPECT_NEAR(holder.localPosition().z, -2.5f, 1e-3f);
            continue;
        }
        EXPECT_LT(distance, 1.1f) << "in front of the wall's near face";
        EXPECT_GT(distance, 0.5f);
        const Vector3 along = (holder.position() - pivotAt).normalized();
        EXPECT_NEAR(along.x, Vector3(0.5f, 0.0f, -2.5f).normalized().x, 1e-3f) << "on the line to the shoulder";

        engine::destroy(*w);
        s.frame();
        s.frame();
        const float eased = (holder.position() - pivotAt).magnitude();
        EXPECT_GT(eased, distance);
        EXPECT_LT(eased, 2.0f) << "eases back, no jump";
        s.frames(120);
        EXPECT_NEAR(holder.localPosition().z, -2.5f, 1e-3f);
    }
}

// The player's meshes (on active objects) are shown only while the camera's parent is farther
// than the hiding distance from a point one unit above the player's feet.
TEST(CameraRig, HidesThePlayersMeshesWhenTheCameraIsTooClose) {
    struct Case {
        const char* name;
        float hideWithin;
        bool shown;
    };
    // At the hip the camera's parent sits about 2.6 m from that point.
    const Case cases[] = {{"default distance", 0.5f, true}, {"closer than the distance", 3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        CameraRig& rig = s.rig();
        rig.cameraSettings.hideMeshWhenDistance = c.hideWithin;
        engine::Transform* rocket = s.player().transform().find("LauncherBullet/Model");
        engine::Renderer* launcher = rocket ? rocket->object().find<engine::Renderer>() : nullptr;
        ASSERT_TRUE(launcher) << "the launcher's rocket, on an inactive object";
        s.frame();
        std::vector<engine::Renderer*> renderers;
        s.player().findAllInChildren(renderers);
        ASSERT_GE(renderers.size(), 3u);
        for (engine::Renderer* r : renderers) EXPECT_EQ(r->enabled(), c.shown) << r->object().path();
        EXPECT_TRUE(launcher->enabled()) << "a mesh on an inactive object is left alone";

        rig.cameraSettings.hideMeshWhenDistance = 0.5f;
        s.frame();
        for (engine::Renderer* r : renderers) EXPECT_TRUE(r->enabled()) << r->object().path();
    }
}

// Without a target the rig neither turns nor moves; with `autoTargetPlayer` it takes the object
// tagged "Player" after the frame's updates and follows it from then on.
TEST(CameraRig, WithoutATargetLooksUpThePlayerOnlyWhenAsked) {
    for (bool lookUp : {false, true}) {
        SCOPED_TRACE(lookUp ? "looks up the player" : "stays without a target");
        CoverScene s("CoverRifleLevel", [&](CoverScene& scene) {
            CameraRig& rig = scene.rig();
            rig.target = {};
            rig.autoTargetPlayer = lookUp;
            cameraRigStoreSensitivity(5.0f);
        });
        CameraRig& rig = s.rig();
        EXPECT_EQ(static_cast<bool>(rig.target), lookUp);
        if (lookUp) { EXPECT_EQ(&rig.target->object(), &s.player()); }
        s.player().transform().setPosition({3.0f, 0.0f, 0.0f});
        cameraRigLook(s, 1.0f, 0.0f);
        EXPECT_EQ(rig.newX > 0.0f, lookUp);
        EXPECT_EQ(rig.transform().position().x > 0.0f, lookUp);
    }
}

}  // namespace

// A wall closer to the pivot than the check's radius: the sphere already touches it where the
// check starts, yet the camera must not stay behind it, on any frame.
TEST(CameraRig, WallWithinTheCheckRadiusOfThePivotStillKeepsTheCameraInFront) {
    for (float gap : {0.02f, 0.05f, 0.09f, 0.15f}) {
        SCOPED_TRACE(gap);
        CoverScene s;
        CameraRig& rig = s.rig();
        s.frames(30);
        engine::Transform& holder = cameraRigHolder(rig);
        const Vector3 pivotAt = rig.pivot->position();
        ASSERT_LT(gap, 2.5f);
        // Its near face `gap` behind the pivot.
        Ref<SceneObject> w = cameraRigWall(pivotAt + Vector3{0.0f, 0.0f, -(gap + 0.1f)}, {4.0f, 4.0f, 0.2f});
        for (int frame = 0; frame < 10; ++frame) {
            s.frame();
            EXPECT_GE(holder.position().z, pivotAt.z - gap - 1e-4f) << "frame " << frame << ": behind the wall";
        }
        engine::destroy(*w);
        s.frames(120);
        EXPECT_NEAR(holder.localPosition().z, -2.5f, 1e-3f) << "back on the shoulder once the wall is gone";
    }
}
