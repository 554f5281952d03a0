// The hand-over into a match, run on the shipped scenes: "MiddleEast" loaded alone with a level
// selected, then the mode and controller scenes joining it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/core/templates.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/FPSPlayer.h"

using engine::Scenes;

namespace {

// A count rather than a yes or no, so that a scene added twice shows up as 2.
int loadedCount(const std::string& name) {
    int n = 0;
    for (size_t i = 0; i < Scenes::count(); ++i)
        if (Scenes::at(i).name() == name) ++n;
    return n;
}

// The selection lives in the shared asset, which the loaders and the level selector read as the
// environment wakes, so it must be made before the scene is loaded. A null name clears it.
void select(const char* level) {
    MenueSelectionStats::Shared()->selectedLevel =
        level ? engine::AssetRef<LevelDataFile>::load(level) : engine::AssetRef<LevelDataFile>();
}

// Null when no selector exists, when the number is out of range or when the entry is unset. Number
// 0 turns into the largest size_t and so fails the range check as well.
engine::SceneObject* levelObject(int number) {
    auto* selector = LevelSelectionController::instance.get();
    if (!selector) return nullptr;
    // The scene lists its levels in number order.
    const size_t index = static_cast<size_t>(number - 1);
    if (index >= selector->levelsList.size() || !selector->levelsList[index]) return nullptr;
    return &selector->levelsList[index]->object();
}

// Loads the environment alone and runs `frames` frames.
void enter(engine::test::World& world, const char* environment, int frames) {
    Scenes::load(environment);
    world.runFrames(frames);
}

}  // namespace

// Follows one hand-over to its end: the mode scene is added, the chosen level is switched on, and
// that level's waking places the player and sets the counters.
TEST(HandOver, SelectedLevelEnablesItsLevelAndPlacesThePlayer) {
    engine::test::World world;
    select("CampaignL2");
    engine::LogCapture log;
    enter(world, "MiddleEast", 3);

    EXPECT_EQ(loadedCount("Episode1"), 1);
    ASSERT_NE(levelObject(1), nullptr);
    EXPECT_FALSE(levelObject(1)->activeSelf());
    EXPECT_TRUE(levelObject(2)->activeSelf());
    EXPECT_FALSE(levelObject(3)->activeSelf());  // as authored
    ASSERT_TRUE(DifficultyScaler::Instance);
    EXPECT_EQ(DifficultyScaler::Instance->currentLevel, 2);
    EXPECT_TRUE(engine::test::hasLine(log, "Level Selection GP 2"));
    EXPECT_TRUE(engine::test::hasLine(log, "Env Load 2"));
    // Mission 1 although level 2 is selected: the event name follows the chosen episode and
    // mission numbers, not the level.
    EXPECT_TRUE(engine::test::hasLine(log, "EP1_Mission1_Started"));

    ASSERT_TRUE(FPSPlayer::instance);
    ASSERT_TRUE(levelObject(2)->find<Level>()->playerPosition);
    const engine::Transform& spawn = *levelObject(2)->find<Level>()->playerPosition;
    EXPECT_EQ(spawn.object().name(), "CompoundGate");  // the spawn point the level asset names
    // Must match exactly, since the level copies the spawn point's position unchanged; the
    // rotation is allowed a tiny rounding difference.
    EXPECT_EQ(FPSPlayer::instance->transform().position(), spawn.position());
    EXPECT_NEAR(FPSPlayer::instance->transform().rotation().y, spawn.rotation().y, 1e-6f);
    // Taken from the level asset's kill total when the level wakes. The other two counters start
    // at zero.
    EXPECT_EQ(Level::enemyRemains, 5);
    EXPECT_EQ(Level::headShots, 0);
    EXPECT_EQ(Level::totalKills, 0);
    EXPECT_EQ(Level::instance.get(), levelObject(2)->find<Level>());
    EXPECT_EQ(engine::Prefs::getInt("HasPlayedFirstGame"), 1);
    // The key was absent before, so entering the match stored 1.
    EXPECT_EQ(engine::Prefs::getInt("canshowad"), 1);
}

// Covers both runs, with the stored key making the difference between them. The controls hang on
// the intro's disable events, so they must stay away for as long as the intro is active.
TEST(HandOver, TheIntroPlaysOnceBeforeTheControls) {
    engine::test::World world;
    select("CampaignL2");
    // First run: the intro's key is stored before it plays; the controls wait for its end.
    enter(world, "MiddleEast", 5);
    EXPECT_EQ(engine::Prefs::getInt("MiddleEastIntro"), 1);
    engine::SceneObject* intro = nullptr;
    // The environment was loaded alone first, so it is scene 0. The intro is looked up among its
    // roots by the same name that serves as its key.
    for (size_t i = 0; i < Scenes::at(0).rootCount(); ++i)
        if (Scenes::at(0).root(i).name() == "MiddleEastIntro") intro = &Scenes::at(0).root(i);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->activeSelf());
    EXPECT_EQ(loadedCount("ControllerSceneMiddleEast"), 0);
    intro->setActive(false);  // its disable events start the controls half a second later
    // The checks after 25 and after 40 frames in all lie on either side of the half-second delay.
    world.runFrames(25);
    EXPECT_EQ(loadedCount("ControllerSceneMiddleEast"), 0);
    world.runFrames(15);
    EXPECT_EQ(loadedCount("ControllerSceneMiddleEast"), 1);

    // Second run: straight to the controls, the intro stays off.
    Scenes::load("MiddleEast");
    world.runFrames(1);
    // Loading the environment alone removed the controls of the first run, so the one counted
    // below has been loaded anew.
    EXPECT_EQ(loadedCount("ControllerSceneMiddleEast"), 0);
    world.runFrames(5);
    EXPECT_EQ(loadedCount("ControllerSceneMiddleEast"), 1);
    EXPECT_EQ(loadedCount("Episode1"), 1);
}

// The environment is added last, because its loaders look for the mode and controller scenes when
// they run. With both present they must add nothing, so each count stays at 1.
TEST(HandOver, ScenesAlreadyLoadedAreNotAddedAgain) {
    engine::test::World world;
    select("ZombieL1");
    Scenes::load("ZombieMode");
    world.runFrames(1);
    Scenes::load("ZombieSurvival", engine::LoadMode::Add);
    Scenes::load("ZombieTown", engine::LoadMode::Add);
    world.runFrames(6);
    EXPECT_EQ(loadedCount("ZombieTown"), 1);
    EXPECT_EQ(loadedCount("ZombieMode"), 1);
    EXPECT_EQ(loadedCount("ZombieSurvival"), 1);
}

// With no intro to wait for, the controls are loaded straight away, and six frames are enough for
// all three scenes.
TEST(HandOver, ZombieLevelLoadsItsThreeScenesWithoutIntro) {
    engine::test::World world;
    select("ZombieL1");
    enter(world, "ZombieTown", 6);
    EXPECT_EQ(loadedCount("ZombieMode"), 1);
    EXPECT_EQ(loadedCount("ZombieSurvival"), 1);
    ASSERT_NE(levelObject(1), nullptr);
    EXPECT_TRUE(levelObject(1)->activeSelf());
    // This level asset asks for 10 kills.
    EXPECT_EQ(Level::enemyRemains, 10);
}

// A stored 0 has to be told apart from a missing key. Treating them alike would overwrite the 0
// with 1 on entering.
TEST(HandOver, CanShowAdIsWrittenOnlyWhenAbsent) {
    engine::test::World world;
    engine::Prefs::setInt("canshowad", 0);
    select("CampaignL1");
    enter(world, "MiddleEast", 3);
    EXPECT_EQ(engine::Prefs::getInt("canshowad"), 0);
}

// Mission 3 is the telling part, since episode 1 is also what an unchosen run uses. The numbers
// are set before the load because the event is logged while the scenes start.
TEST(HandOver, ChosenEpisodeAndMissionNameTheStartEvent) {
    engine::test::World world;
    GameUtils::SelectedEpisodeNum = 1;
    GameUtils::SelectedMissionNum = 3;
    select("CampaignL3");
    engine::LogCapture log;
    enter(world, "MiddleEast", 2);
    EXPECT_TRUE(engine::test::hasLine(log, "EP1_Mission3_Started"));
}

// Each of the three readers of the selection reports its absence once and then stops.
TEST(HandOver, WithoutSelectionNothingIsEnabledOrLoaded) {
    engine::test::World world;
    select(nullptr);
    engine::LogCapture log;
    enter(world, "MiddleEast", 6);
    EXPECT_EQ(engine::test::linesExactly(log, "Null  Reference !!!! Please Select Level In Menue Stats File"), 3);  // mode loader, controller loader and level selector
    // Only the environment itself is left: neither a mode nor a controller scene has joined it.
    EXPECT_EQ(Scenes::count(), 1u);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(levelObject(n), nullptr);
        EXPECT_FALSE(levelObject(n)->activeSelf());
    }
    // No level was switched on, so none has woken to register itself.
    EXPECT_FALSE(Level::instance);
}

// The platform runtime starts before the services are created, and two frames let them start up
// before the match is entered, so the event finds a receiver.
TEST(HandOver, TheStartEventReachesAnalyticsThroughTheAdsFacade) {
    engine::test::World world;
    engine::test::TempFolder folder;
    engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    engine::create("AppServices");
    world.runFrames(2);
    select("CampaignL1");
    enter(world, "MiddleEast", 3);
    // If the events file was never written, the stream yields no text and the search fails. The
    // message then prints whatever was read.
    std::ifstream in(folder.file("analytics_events.jsonl"));
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\"name\":\"EP1_Mission1_Started\""), std::string::npos) << all;
}
