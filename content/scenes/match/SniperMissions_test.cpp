// The sniper and mounted-gun missions as the hand-over starts them: what their level setups have
// made of the cover player's rig once the mission runs.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/CoverModeGamePlayUI.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/RailDollyCart.h"
#include "missions/coverplayer/SniperSettingsController.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/coverplayer/WeaponModels.h"

namespace sniper_missions_test {

// Loads one mission per test into a fresh world and reads back what stands there. The level is
// chosen through the shared menu selection before the scene loads, and three frames then run, so
// start-up code has had its turn before a test looks. The small lookup helpers search anew on each
// call, so a test can use them early and again after time has passed.
void enterMission(engine::test::World& world, const char* level, const char* scene) {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
    engine::Scenes::load(scene);
    world.runFrames(3);
}

// The lookup by name is dereferenced unchecked, so the rig has to exist: call this after
// enterMission.
CameraRig& rigOf() { return *engine::findObject("CoverCameraRig")->find<CameraRig>(); }
WeaponInfo& gunOf() { return *InputControl::instance->Weap_Script->CurrentGun->find<WeaponInfo>(); }

// Which of the rifle's kind models shows.
const char* shownModel() {
    // Tests each child's own active flag, not its parents', and returns the first match in list
    // order. The names are string literals, so the returned pointer outlives the loop.
    for (const char* name : {"SniperModel", "MachineGunModel", "RifleModel", "RocketLauncherModel"}) {
        const engine::Transform* t = gunOf().transform().find(std::string("WeaponModels/") + name);
        if (t && t->object().activeSelf()) return name;
    }
    return "none";
}

TEST(SniperMission, LiesDownBehindTheScopeOnTheFactoryRoof) {
    engine::test::World world;
    enterMission(world, "CoverL2", "IndustrialTown");
    ASSERT_TRUE(Level::instance && InputControl::instance);
    EXPECT_EQ(Level::instance->object().name(), "Level 2");
    EXPECT_STREQ(shownModel(), "SniperModel");
    const SniperSettingsController* sniper = engine::findFirstOfType<SniperSettingsController>();
    ASSERT_TRUE(sniper && sniper->ZoomButton);
    EXPECT_TRUE(sniper->ZoomButton->object().activeInHierarchy());
    // The port's look limits make way for the roof's own.
    EXPECT_FLOAT_EQ(rigOf().cameraSettings.maxAngleX, 45.0f);
    // Aim and zoom are checked 2.2 unscaled seconds later, not in the first frames. The zoom is
    // compared with the controller's own field, so tuning that value leaves the test valid.
    world.runUntil(engine::unscaledTime() + 2.2);
    EXPECT_TRUE(InputControl::instance->aim);
    EXPECT_FLOAT_EQ(rigOf().cameraSettings.fieldOfView, sniper->fieldOfView);
    EXPECT_EQ(gunOf().AmmoLeft, 5);
    EXPECT_FLOAT_EQ(InputControl::instance->Weap_Script->damage, 150.0f);
    EXPECT_GT(InputControl::instance->transform().position().y, 5.9f);  // on the roof
}

TEST(MountedGunMission, TheGunnerRidesTheFlatbedWithAnEndlessBelt) {
    engine::test::World world;
    enterMission(world, "CoverL3", "DawnBreaker");
    ASSERT_TRUE(Level::instance && InputControl::instance);
    EXPECT_EQ(Level::instance->object().name(), "Level 3");
    EXPECT_STREQ(shownModel(), "MachineGunModel");
    ASSERT_TRUE(CoverModeGamePlayUI::instance && CoverModeGamePlayUI::instance->reloadButton);
    EXPECT_FALSE(CoverModeGamePlayUI::instance->reloadButton->activeSelf());
    EXPECT_EQ(gunOf().Totalammo, 10000000);
    const engine::Vector3 start = InputControl::instance->transform().position();
    const RailDollyCart* cart = engine::findFirstOfType<RailDollyCart>();
    ASSERT_TRUE(cart);
    // As a child of the cart the player moves with it, so his world position measures the ride.
    EXPECT_TRUE(InputControl::instance->transform().isChildOf(cart->transform()));
    // Five seconds at 0.6 m/s make 3.0 m; the tolerance of 0.2 m allows a third of a second of
    // travel either way.
    world.runUntil(engine::unscaledTime() + 5.0);
    // Carried east along the rail at 0.6 m/s, always aiming.
    EXPECT_NEAR(InputControl::instance->transform().position().x - start.x, 3.0f, 0.2f);
    EXPECT_NEAR(InputControl::instance->transform().position().z, start.z, 0.01f);
    EXPECT_TRUE(InputControl::instance->aim);
}

}  // namespace sniper_missions_test
