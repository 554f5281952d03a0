/*
 * Runs ControlLoader on its own in a test world and checks when the level's controller scene is
 * added. A helper selects a level and wakes a loader with its references set; the tests then run
 * frames so the background load can finish, and look at the loaded scenes.
 */
#include "frontend/selection/ControlLoader.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

namespace {
// The object is switched off while the component is added and filled, because onWake reads both
// references. Woken at once, the loader would find no level and return.
engine::Ref<ControlLoader> spawnLoader(engine::test::World& world, engine::Ref<engine::SceneObject> intro) {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL1");
    engine::Ref<engine::SceneObject> o = world.spawnObject("Loader");
    o->setActive(false);
    auto& loader = o->add<ControlLoader>();
    loader.menueStats = MenueSelectionStats::Shared();
    loader.introScene = intro;
    o->setActive(true);
    return loader;
}
}  // namespace

// Without a sequencer nothing would announce the intro's end, so the loader reports one error and
// loads the controls itself. The intro's key is already stored by then.
TEST(ControlLoader, IntroWithoutSequencerLoadsTheControlsAtOnce) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> intro = world.spawnObject("BareIntro");
    intro->setActive(false);
    engine::LogCapture log;
    spawnLoader(world, intro);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(engine::Prefs::getInt("BareIntro"), 1);
    world.runFrames(5);
    EXPECT_TRUE(engine::test::sceneLoaded("ControllerSceneMiddleEast"));
}

// Two different guards are tried: the first repeat meets an unfinished load, the second a scene
// that is already there. If either failed, the scene would be counted twice.
TEST(ControlLoader, NoIntroLoadsAtOnceAndRepeatedRequestsLoadOnce) {
    engine::test::World world;
    auto loader = spawnLoader(world, nullptr);
    EXPECT_EQ(loader->sceneName, "ControllerSceneMiddleEast");
    loader->LoadLevel();  // while the first load is still on its way
    world.runFrames(5);
    loader->LoadLevel();  // once it is loaded
    world.runFrames(5);
    int count = 0;
    for (size_t i = 0; i < engine::Scenes::count(); ++i)
        if (engine::Scenes::at(i).name() == "ControllerSceneMiddleEast") ++count;
    EXPECT_EQ(count, 1);
}

TEST(ControlLoader, DelayedLoadWaitsTwoScaledSeconds) {
    engine::test::World world;
    auto loader = spawnLoader(world, nullptr);
    world.runFrames(5);
    // Unload nothing; a loader with a fresh scene name shows the delay on its own.
    loader->sceneName = "ZombieSurvival";
    loader->DelayedLoadLevel();
    // Stops just short of the two seconds. The later check at 2.3 leaves some frames for the
    // background load once the delayed call has fired.
    world.runUntil(1.9);
    EXPECT_FALSE(engine::test::sceneLoaded("ZombieSurvival"));
    world.runUntil(2.3);
    EXPECT_TRUE(engine::test::sceneLoaded("ZombieSurvival"));
}
