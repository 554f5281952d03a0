// The shipped level and mode assets: nothing unlocked by the designer test switch, and every
// scene a level names exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/testing/world.h"
#include "frontend/selection/LevelDataFile.h"

namespace {
std::vector<std::string> assetNames(const char* folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(engine::Content::root() + "/data/" + folder))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(ShippedLevels, NoShippedAssetKeepsTheTestSwitchOn) {
    engine::test::World world;
    std::vector<std::string> testing;
    for (const std::string& name : assetNames("LevelDataFile")) {
        auto level = engine::AssetRef<LevelDataFile>::load(name);
        ASSERT_TRUE(level) << name;
        if (level->isTesting) testing.push_back("level " + name);
    }
    for (const std::string& name : assetNames("ModesAssetFile")) {
        auto mode = engine::AssetRef<ModesAssetFile>::load(name);
        ASSERT_TRUE(mode) << name;
        if (mode->isTesting) testing.push_back("mode " + name);
    }
    EXPECT_EQ(testing, std::vector<std::string>{});
}

TEST(ShippedLevels, EveryLevelNamesScenesThatExist) {
    engine::test::World world;
    for (const std::string& name : assetNames("LevelDataFile")) {
        SCOPED_TRACE(name);
        auto level = engine::AssetRef<LevelDataFile>::load(name);
        ASSERT_TRUE(level);
        EXPECT_TRUE(engine::Scenes::exists(engine::enumName(level->environment)));
        EXPECT_TRUE(engine::Scenes::exists(engine::enumName(level->modeType)));
        EXPECT_TRUE(engine::Scenes::exists(engine::enumName(level->controllerScene)));
    }
}

TEST(ShippedLevels, CampaignLevelsChainInOrder) {
    engine::test::World world;
    auto l1 = engine::AssetRef<LevelDataFile>::load("CampaignL1");
    ASSERT_TRUE(l1 && l1->nextLevel && l1->nextLevel->nextLevel);
    EXPECT_EQ(l1->nextLevel.name(), "CampaignL2");
    EXPECT_EQ(l1->nextLevel->nextLevel.name(), "CampaignL3");
    EXPECT_FALSE(l1->nextLevel->nextLevel->nextLevel);
    EXPECT_EQ(l1->UID, "ControllerSceneMiddleEast_MiddleEast");
}
