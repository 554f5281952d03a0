/*
 * Checks which level objects are on after the selector's first frame, and what a waking level
 * passes on or leaves behind. The selector tests build a Fixture, adjust it and then run one
 * frame, in which the selector's start does its work. The other two tests drive a Level directly,
 * without a selector.
 */
#include "frontend/selection/LevelSelectionController.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/Level.h"
#include "missions/coverplayer/CamReposition.h"

namespace {
// The world is declared first, so it is built before the references into it and destroyed after
// them.
struct Fixture {
    engine::test::World world;
    engine::Ref<LevelSelectionController> selector;
    std::vector<engine::Ref<engine::SceneObject>> levels;

    // Levels numbered 1..3 (through the campaign assets), each authored active or not.
    explicit Fixture(std::vector<bool> authoredActive, std::vector<const char*> assets = {"CampaignL1", "CampaignL2",
                                                                                          "CampaignL3"}) {
        // Every fixture selects level 2; tests vary the assets and the authored states around that
        // number.
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL2");
        selector = world.spawn<LevelSelectionController>("Levels");
        selector->menuestats = MenueSelectionStats::Shared();
        for (size_t i = 0; i < authoredActive.size(); ++i) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Level", selector->object());
            // The authored state is set before the Level is added, and the list is filled before
            // any frame runs, because the selector reads it at start.
            o->setActive(authoredActive[i]);
            auto& level = o->add<Level>();
            level.levelDataFile = engine::AssetRef<LevelDataFile>::load(assets[i]);
            selector->levelsList.push_back(level);
            levels.push_back(o);
        }
    }
};
}  // namespace

// Level 1 is switched off and level 2 on; the loop ends at that match, so level 3 stays on as
// authored.
TEST(LevelSelectionController, EntriesAfterTheMatchKeepTheirAuthoredState) {
    Fixture f({true, false, true});
    f.world.frame();
    EXPECT_FALSE(f.levels[0]->activeSelf());
    EXPECT_TRUE(f.levels[1]->activeSelf());
    EXPECT_TRUE(f.levels[2]->activeSelf());
    EXPECT_EQ(f.selector->currentSelectedlevel.get(), f.levels[1]->find<Level>());
}

TEST(LevelSelectionController, MissingDifficultyServiceOnlySkipsTheLevelWrite) {
    Fixture f({false, false, false});
    // Guards the premise: a scaler left over from elsewhere would make this test prove nothing.
    ASSERT_FALSE(DifficultyScaler::Instance);
    f.world.frame();
    EXPECT_TRUE(f.levels[1]->activeSelf());
}

TEST(LevelSelectionController, LevelHandsItsDepthToTheCoverCamera) {
    engine::test::World world;
    auto camera = world.spawn<CamReposition>("CoverCamera");
    engine::Ref<engine::SceneObject> o = world.spawnObject("Level 1");
    // The object stays off until the camera is assigned, so that the level wakes with the
    // reference in place.
    o->setActive(false);
    auto& level = o->add<Level>();
    level.camRespositionComponent = camera;
    o->setActive(true);
    world.frame();
    // The expected depth is the default of Level's zDefault.
    EXPECT_FLOAT_EQ(camera->Zdefault, -2.65f);
}

TEST(LevelSelectionController, LevelStaticsKeepTheirValuesUntilTheNextLevelWakes) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Level 1");
    o->setActive(false);
    o->add<Level>().levelDataFile = engine::AssetRef<LevelDataFile>::load("CampaignL1");
    o->setActive(true);
    // Two counters get values of the test's own, while enemyRemains is left alone, so a reset on
    // destruction would show in the checks below.
    Level::totalKills = 4;
    Level::headShots = 2;
    engine::destroy(*o);
    world.frame();
    EXPECT_EQ(Level::totalKills, 4);
    EXPECT_EQ(Level::headShots, 2);
    EXPECT_EQ(Level::enemyRemains, 5);
}

TEST(LevelSelectionController, UnmatchedNumberSwitchesEveryLevelOffAndKeepsTheDifficulty) {
    // The selected number 2 is missing from the list, so the loop runs to its end without a match.
    Fixture f({true, true}, {"CampaignL1", "CampaignL3"});
    engine::Ref<DifficultyScaler> difficulty = f.world.spawn<DifficultyScaler>("Difficulty");
    // 7 differs from the selected 2, so an unwanted write would be seen.
    difficulty->currentLevel = 7;
    f.world.frame();
    EXPECT_FALSE(f.levels[0]->activeSelf());
    EXPECT_FALSE(f.levels[1]->activeSelf());
    EXPECT_FALSE(f.selector->currentSelectedlevel);
    EXPECT_EQ(difficulty->currentLevel, 7);
}
