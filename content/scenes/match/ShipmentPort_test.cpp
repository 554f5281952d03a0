#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/CharacterHealth.h"
#include "missions/PatchActivationController.h"
#include "hud/GamePlayUIController.h"
#include "hud/MedicButton.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/BulletTimeController.h"
#include "missions/killcam/TimeScaleController.h"
#include "missions/testing/CoverContentRoot.h"

namespace {

using engine::test::linesWith;

// The mission's environment with the level selected, as the hand-over starts it.
void enterPort(engine::test::World& world, const char* level = "CoverL1") {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
    engine::Scenes::load("ShipmentPort");
    world.runFrames(3);
}

TEST(ShippedKillCameras, NoTestingTrackASetupAndASlowLastShot) {
    for (const char* scene : {"ShipmentPort", "KillCamTest", "SlowMoDirectorTest"}) {
        SCOPED_TRACE(scene);
        engine::test::World world;
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverL1");
        engine::Scenes::load(scene);
        world.runFrames(2);
        std::vector<BulletTimeController*> found;
        engine::findAllOfType(found, true);
        ASSERT_EQ(found.size(), 1u);
        const BulletTimeController& t = *found[0];
        EXPECT_FALSE(t.isTestingBullet);
        EXPECT_FALSE(t.bulletTackingSetup.empty());
        for (const auto& setup : t.bulletTackingSetup) EXPECT_TRUE(setup.avaliableTrack && setup.avaliableDolly);
        ASSERT_TRUE(t.timeScaleController);
        EXPECT_GT(t.timeScaleController->slowTimeScale, 0.0f);
    }
}

TEST(ShipmentPort, TheMissionLoadsItsModeAndLevelAndReleasesTheFirstStage) {
    engine::test::World world;
    engine::LogCapture log;
    enterPort(world);
    EXPECT_TRUE(engine::Scenes::byName("CoverMissionMode"));
    ASSERT_TRUE(Level::instance);
    EXPECT_EQ(Level::instance->object().name(), "Level 1");
    EXPECT_TRUE(engine::test::hasLine(log, "Level Selection GP 1"));
    world.runFrames(90);
    std::vector<PlayerMovementController*> enemies;
    engine::findAllOfType(enemies);
    EXPECT_EQ(enemies.size(), 2u);
    EXPECT_FALSE(engine::findObject("Stage2"));
    // Only the level view's two designed lines: the limits at the start, the view 0.2 s later.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.contains("~~~~~~~~~~~~~Camera Setting Changed~~~~~~~~~~"));
    EXPECT_TRUE(log.contains("Camera Changes custom"));
}

// At its start the player has the quay rail ahead: the button takes low cover there with both
// edges covered, and a second press leaves it.
TEST(ShipmentPort, ThePlayerTakesLowCoverAtTheRailAhead) {
    engine::test::World world;
    enterPort(world);
    ASSERT_TRUE(InputControl::instance);
    CoverSystemControl* cover = InputControl::instance->Cover_Script.get();
    ASSERT_TRUE(cover);
    for (bool into : {true, false}) {
        SCOPED_TRACE(into ? "into cover" : "out again");
        engine::Input::source().keyDown(engine::Key::C);
        world.frame();
        engine::Input::source().keyUp(engine::Key::C);
        world.frame();
        EXPECT_EQ(cover->Cover, into);
        EXPECT_EQ(InputControl::instance->AS_Script->InCover, into);
        EXPECT_FALSE(cover->CoverFull);
        EXPECT_FALSE(cover->CoverOutLeft);
        EXPECT_FALSE(cover->CoverOutRight);
    }
    ASSERT_TRUE(cover->Coverhit.object);
    EXPECT_EQ(cover->Coverhit.object->name(), "CoverRail");
}

// The camera follows the cover player over the right shoulder: in cover at the rail the rig stays
// on the player, the main camera 2.5 m behind the pivot and half a metre right of
// it; aiming brings it closer and zooms its lens; the view turns no farther than the port's limits.
TEST(ShipmentPort, TheCameraFollowsThePlayerOverTheShoulder) {
    engine::test::World world;
    enterPort(world);
    ASSERT_TRUE(InputControl::instance);
    engine::SceneObject& player = InputControl::instance->object();
    engine::SceneObject* rigObject = engine::findObject("CoverCameraRig");
    ASSERT_TRUE(rigObject);
    CameraRig& rig = *rigObject->find<CameraRig>();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(rig.mainCamera.get(), camera);
    EXPECT_EQ(&rig.target->object(), &player);

    engine::Input::source().keyDown(engine::Key::C);
    world.frame();
    engine::Input::source().keyUp(engine::Key::C);
    world.runFrames(120);  // slid to the rail
    ASSERT_TRUE(InputControl::instance->AS_Script->InCover);
    EXPECT_LT((rig.transform().position() - player.transform().position()).magnitude(), 0.01f);
    const engine::Vector3 fromPivot = rig.pivot->inverseTransformPoint(camera->transform().position());
    EXPECT_NEAR((fromPivot - engine::Vector3{0.5f, 0.0f, -2.5f}).magnitude(), 0.0f, 0.01f);
    EXPECT_NEAR(camera->fieldOfView, 70.0f, 0.01f);

    engine::Input::source().keyDown(engine::Key::Z);  // aim
    world.runFrames(180);
    const engine::Vector3 aimed = rig.pivot->inverseTransformPoint(camera->transform().position());
    EXPECT_NEAR((aimed - engine::Vector3{0.5f, 0.1f, -1.6f}).magnitude(), 0.0f, 0.01f);
    EXPECT_NEAR(camera->fieldOfView, 37.0f, 0.05f);
    engine::Input::source().keyUp(engine::Key::Z);

    engine::Prefs::setFloat("Sensitvity", 5.0f);
    rig.UpdateSensitivity();
    for (int i = 0; i < 120; ++i) {
        engine::Input::source().mouseDelta({10.0f, 0.0f});
        world.frame();
    }
    EXPECT_FLOAT_EQ(rig.newX, 60.0f);
}

TEST(ShipmentPort, StageOneFightAllocatesNothing) {
    engine::test::World world;
    enterPort(world);
    world.runFrames(600);  // both enemies released, at their points, firing; the pools filled
    std::vector<PlayerMovementController*> enemies;
    engine::findAllOfType(enemies);
    ASSERT_EQ(enemies.size(), 2u);
    engine::test::AllocationScope allocations;
    world.runFrames(300);
    EXPECT_EQ(allocations.count(), 0u);
}

// The port's player can die: the death fails the mission, whose lose panel opens 4 s later,
// greyed out and with its analytics line; leaving goes to the menu's campaign level list.
TEST(ShipmentPort, ThePlayersDeathOpensTheLosePanelWhoseLeaveButtonGoesToTheCampaignList) {
    engine::test::World world;
    engine::LogCapture log;
    enterPort(world);
    ASSERT_TRUE(InputControl::instance && InputControl::instance->Health_Script);
    Health& health = *InputControl::instance->Health_Script;
    EXPECT_FALSE(health.Invincible);
    EXPECT_TRUE(health.hurtSFX);
    ASSERT_TRUE(health.GrayScaleComponent);
    GamePlayUIController& hud = *GamePlayUIController::instance;
    ASSERT_TRUE(hud.loosePanel);

    health.Takedamage(60.0f);
    world.frame();
    EXPECT_FLOAT_EQ(health.GrayScaleComponent->fade(), 0.0f);  // 40 is above a third
    health.Takedamage(45.0f);
    world.frame();
    EXPECT_FALSE(health.alive);
    EXPECT_FLOAT_EQ(health.GrayScaleComponent->fade(), 1.0f);
    world.runFrames(230);  // 3.8 s
    EXPECT_FALSE(hud.loosePanel->activeSelf());
    world.runFrames(20);
    EXPECT_TRUE(hud.loosePanel->activeSelf());
    EXPECT_TRUE(engine::test::hasLine(log, "Ep1_Misson1_Failed"));
    EXPECT_EQ(linesWith(log, engine::LogLevel::Info, "_Failed"), 1);  // one death, one failure

    engine::Transform* leave = hud.loosePanel->transform().find("LeaveBtn");
    ASSERT_TRUE(leave);
    GameUtils::openSpecialScreenRequest = false;
    leave->object().find<engine::Button>()->onClick.raise();
    world.runFrames(200);  // the leave waits 3 s behind the loading screen
    EXPECT_TRUE(engine::test::sceneLoaded("MainMenue"));
    EXPECT_EQ(GameUtils::specialScreeToOpen, MenueScreenType::LevelSelectionScreenCampaign);
}

// The lose panel's restart plays the mission again: 3 s later the port is loaded afresh, with a
// living player and the panel closed.
TEST(ShipmentPort, TheLosePanelsRestartLoadsThePortAfresh) {
    engine::test::World world;
    enterPort(world);
    InputControl::instance->Health_Script->Takedamage(500.0f);
    world.runFrames(250);
    const engine::Ref<GamePlayUIController> hud = GamePlayUIController::instance.get();
    ASSERT_TRUE(hud && hud->loosePanel->activeSelf());
    engine::Transform* restart = hud->loosePanel->transform().find("RestartBtn");
    ASSERT_TRUE(restart);
    restart->object().find<engine::Button>()->onClick.raise();
    world.runFrames(170);
    EXPECT_TRUE(hud);  // still waiting behind the loading screen
    world.runFrames(30);
    EXPECT_FALSE(hud);  // gone with the old port
    ASSERT_TRUE(engine::test::sceneLoaded("ShipmentPort"));
    ASSERT_TRUE(InputControl::instance && GamePlayUIController::instance);
    const Health& again = *InputControl::instance->Health_Script;
    EXPECT_TRUE(again.alive);
    EXPECT_FLOAT_EQ(again.health, 100.0f);
    EXPECT_FALSE(again.deadTriggered);
    EXPECT_FALSE(GamePlayUIController::instance->loosePanel->activeSelf());
}

// The port's one medic kit: its hint shows below 40, a tap heals 100 (past the maximum too) and
// spends the kit; a second tap only offers the video. A dead player's kit is taken away with the
// button, so the lose panel cannot be healed away.
TEST(ShipmentPort, TheMedicKitAnswersTheHintOnceAndGoesWithTheDeath) {
    engine::test::World world;
    enterPort(world);
    Health& health = *InputControl::instance->Health_Script;
    MedicButton* medic = engine::findFirstOfType<MedicButton>();
    ASSERT_TRUE(medic && health.MedicNotification);
    EXPECT_EQ(medic->currentQuanity, 1);

    health.Takedamage(55.0f);
    EXPECT_FALSE(health.MedicNotification->activeSelf());  // 45
    health.Takedamage(10.0f);
    EXPECT_TRUE(health.MedicNotification->activeSelf());  // 35
    medic->object().find<engine::Button>()->onClick.raise();
    EXPECT_FLOAT_EQ(health.health, 135.0f);
    EXPECT_FALSE(health.MedicNotification->activeSelf());
    EXPECT_EQ(medic->currentQuanity, 0);
    medic->object().find<engine::Button>()->onClick.raise();
    EXPECT_FLOAT_EQ(health.health, 135.0f);
    EXPECT_TRUE(medic->WatchVideoToGetMedic->activeSelf());

    health.Takedamage(140.0f);
    world.frame();
    EXPECT_FALSE(health.alive);
    EXPECT_FALSE(medic->object().activeSelf());
}

// The medic hint goes with the kit: once the player is dead it shows neither before the lose
// panel opens nor after the hits that still land on the body.
TEST(ShipmentPort, TheMedicHintGoesWithTheDeath) {
    engine::test::World world;
    enterPort(world);
    Health& health = *InputControl::instance->Health_Script;
    ASSERT_TRUE(health.MedicNotification);
    health.Takedamage(65.0f);
    ASSERT_TRUE(health.MedicNotification->activeInHierarchy());
    health.Takedamage(50.0f);
    world.frame();
    ASSERT_FALSE(health.alive);
    EXPECT_FALSE(health.MedicNotification->activeInHierarchy());
    health.Takedamage(10.0f);
    world.runFrames(250);
    ASSERT_TRUE(GamePlayUIController::instance->loosePanel->activeSelf());
    EXPECT_FALSE(health.MedicNotification->activeInHierarchy());
}

// The kit's watch-video offer, open when the player dies, goes with the kit: a dead player is
// offered no kits, and the lose panel's leave button under it takes the tap.
TEST(ShipmentPort, TheMedicOfferGoesWithTheDeathAndLeavesTheLosePanelFree) {
    engine::test::World world;
    enterPort(world);
    Health& health = *InputControl::instance->Health_Script;
    MedicButton* medic = engine::findFirstOfType<MedicButton>();
    ASSERT_TRUE(medic && medic->WatchVideoToGetMedic);
    engine::Button& kit = *medic->object().find<engine::Button>();
    kit.onClick.raise();  // the one kit
    kit.onClick.raise();  // none left: the offer
    ASSERT_TRUE(medic->WatchVideoToGetMedic->activeSelf());

    health.Takedamage(500.0f);
    world.runFrames(250);
    GamePlayUIController& hud = *GamePlayUIController::instance;
    ASSERT_TRUE(hud.loosePanel->activeSelf());
    EXPECT_FALSE(medic->WatchVideoToGetMedic->activeInHierarchy());

    engine::Transform* leave = hud.loosePanel->transform().find("LeaveBtn");
    ASSERT_TRUE(leave);
    const engine::Vector2 at = leave->object().find<engine::UiRect>()->worldCentre();
    engine::Input::source().touch(5, at, engine::TouchPhase::Began);
    world.frame();
    engine::Input::source().touch(5, at, engine::TouchPhase::Ended);
    world.runFrames(200);  // the leave waits 3 s behind the loading screen
    EXPECT_TRUE(engine::test::sceneLoaded("MainMenue"));
}

using ShipmentPortContent = cover_test::CoverContentRoot;

TEST_F(ShipmentPortContent, AnUnknownGunPlaysTheRifle) {
    copyContentWith("data/LevelDataFile/CoverL1.json",
                    R"({"weaponType": 7, "environment": 1, "modeType": 3, "levelNo": 1, "totalKills": 4})");
    engine::test::World world;
    engine::LogCapture log;
    enterPort(world);
    world.runFrames(10);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, "CoverL1"), 1);
    ASSERT_TRUE(WeaponControl::instance);
    EXPECT_TRUE(WeaponControl::instance->Rifle->object().activeInHierarchy());
}

}  // namespace
