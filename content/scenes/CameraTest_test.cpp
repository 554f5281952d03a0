// The CameraTest scenes: every camera part is linked, the camera set-up applies, and the three
// spots pull the third-person camera in only in front of the plain wall.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/ReconfigurePrefab.h"
#include "player/SmoothMouseLook.h"

namespace {

using engine::test::linesWith;

// The parts checked here are put on the rig by equipCamera while it is inactive; the scene then
// activates it, and three frames give the components time to find one another.
TEST(CameraTestScene, LinksEveryCameraPartAndAppliesTheTwoCameraSetUp) {
    engine::test::World world;
    // The capture has to exist before the scene loads, or lines written during loading would be
    // missing from the counts below.
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("CameraTest"));
    world.runFrames(3);
    ASSERT_TRUE(FPSPlayer::instance);
    PlayerCameraControl* camera = FPSPlayer::instance->CameraControlComponent.get();
    ASSERT_TRUE(camera);
    EXPECT_EQ(linesWith(log, "the player camera is missing"), 0);
    EXPECT_EQ(linesWith(log, "user defined zoomed False"), 2) << "the camera runs from its first frame";
    EXPECT_TRUE(camera->radialEffect);
    EXPECT_TRUE(camera->cameraShaker);
    EXPECT_TRUE(camera->WorldRecenterComponent);
    EXPECT_TRUE(camera->AnimatorComponent);
    EXPECT_TRUE(AutoAssistController::instance);
    SmoothMouseLook* look = FPSPlayer::instance->MouseLookComponent.get();
    ASSERT_TRUE(look);
    // Compares pointers: the mouse look must hold the very filter that sits on the camera's
    // object, not merely some filter.
    EXPECT_EQ(look->cameraFilter.get(), camera->find<engine::LookupTableFilter>());

    auto* setUp = FPSPlayer::instance->find<ReconfigurePrefab>();
    ASSERT_TRUE(setUp);
    EXPECT_TRUE(setUp->TwoCamState);
    // Everything but layer 8, which the weapon camera draws; a main camera still on the one-camera
    // mask 0xFFFFFFFF would fail here.
    EXPECT_EQ(camera->find<engine::Camera>()->cullingMask, ~(1u << 8));
    ASSERT_TRUE(setUp->WeaponCamera);
    EXPECT_TRUE(setUp->WeaponCamera->activeSelf());
    EXPECT_FLOAT_EQ(setUp->WeaponObj->transform().localScale().x, 20.0f);
    // equipCamera skips empty slots and objects without a WeaponBehavior when it fills this list,
    // so equal sizes mean that every slot has a weapon.
    EXPECT_EQ(setUp->WeaponBehaviorComponents.size(), FPSPlayer::instance->PlayerWeaponsComponent->weaponOrder.size());
}

TEST(CameraTestScene, OnlyThePlainWallPullsTheCameraIn) {
    struct Case { const char* spot; bool pulledIn; };
    // Each case gets a new world and a newly loaded scene, so no pull-in carries over from the
    // spot before.
    for (const Case& c : {Case{"WallBack", true}, Case{"UsableSpot", false}, Case{"NoMarkSpot", false}}) {
        SCOPED_TRACE(c.spot);
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("CameraTest"));
        world.runFrames(3);
        FPSPlayer& player = *FPSPlayer::instance;
        PlayerCameraControl& camera = *player.CameraControlComponent;
        const engine::SceneObject* spot = engine::findObject(c.spot);
        ASSERT_TRUE(spot);
        engine::Vector3 place = spot->transform().position();
        // The spot lies at floor level, y 0; keeping the player's own height moves him only
        // sideways.
        place.y = player.transform().position().y;
        player.transform().setPosition(place);
        camera.movingTime = engine::time();
        camera.thirdPersonActive = true;
        world.runFrames(90);
        const float reach = (camera.transform().position() - camera.targetPos2).magnitude();
        if (c.pulledIn) {
            EXPECT_LT(camera.currentDistance, 0.0f);
            // The wall's near face is at z -6 and the spot at z -3, so the camera must stay short
            // of those 3 m.
            EXPECT_LE(reach, 2.7f);
        } else {
            EXPECT_EQ(camera.currentDistance, 0.0f);
            // More than twice the 3 m to the blocker: the camera has passed it instead of stopping
            // at its face.
            EXPECT_GT(reach, 6.0f);
        }
    }
}

TEST(CameraTestScene, ATwoMetreFallEndsInTheLandingDip) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("CameraTest"));
    // Lets the player settle first, since a dip left from the start would be taken for the one
    // under test.
    world.runFrames(60);
    FPSPlayer& player = *FPSPlayer::instance;
    const PlayerCameraControl& camera = *player.CameraControlComponent;
    ASSERT_EQ(camera.landValue, 0.0f);
    player.transform().setPosition(player.transform().position() + engine::Vector3{0, 2, 0});
    // A dipStart of -1 means no dip seen yet.
    float dipStart = -1.0f, lowest = 0.0f, lowestAt = 0.0f;
    for (int i = 0; i < 180; ++i) {
        world.frame();
        // Taken once, on the first frame below zero; the camera's own start time is used because
        // this frame may come slightly later.
        if (camera.landValue < 0.0f && dipStart < 0.0f) dipStart = camera.landStartTime;
        if (camera.landValue < lowest) {
            lowest = camera.landValue;
            lowestAt = engine::time();
        }
        // Stops just after the 0.35 s dip, so the last check reads the value at rest. Without a
        // landing the loop ends after 180 frames and the assertion below fails.
        if (dipStart >= 0.0f && engine::time() > dipStart + 0.36f) break;
    }
    ASSERT_GE(dipStart, 0.0f) << "the landing starts a dip";
    EXPECT_NEAR(lowest, -0.175f, 0.02f);
    // Halfway through the dip, 0.35 / 2 = 0.175 s; the equal number above is a depth. The
    // tolerance allows for a lowest point that falls between two frames.
    EXPECT_NEAR(lowestAt - dipStart, 0.175f, 0.02f);
    EXPECT_EQ(camera.landValue, 0.0f) << "over after 0.35 s";
}

TEST(CameraTestScene, WithoutTheAimAssistTheViewToggleReportsOnce) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("CameraTestNoAssist"));
    world.runFrames(3);
    EXPECT_FALSE(AutoAssistController::instance);
    PlayerCameraControl& camera = *FPSPlayer::instance->CameraControlComponent;
    // Starts after loading, so only lines written by the toggles count.
    engine::LogCapture log;
    camera.ToggleTPS();
    camera.ToggleTPS();
    // Three toggles from first person go third, first, third, yet the missing assist may be logged
    // only once.
    camera.ToggleTPS();
    EXPECT_TRUE(camera.thirdPersonActive);
    EXPECT_EQ(linesWith(log, "AutoAssistController.instance is missing"), 1);
}

}  // namespace
