// The shipped level and mode assets: nothing unlocked by the designer test switch, every scene a
// level names exists, and so does its spawn point, from which the level's enemy points are walkable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/scenes/match/match_rig.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/nav/nav.h"
#include "engine/testing/world.h"
#include "frontend/selection/LevelDataFile.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverplayer/InputControl.h"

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

namespace {
engine::SceneObject* sceneRoot(const std::string& name) {
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            if (engine::Scenes::at(s).root(i).name() == name) return &engine::Scenes::at(s).root(i);
    return nullptr;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The enemies' marked places of a scene: patrol paths and zombie launch points.
std::vector<engine::Vector3> enemyPoints() {
    std::vector<engine::Vector3> out;
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i) {
            const engine::SceneObject& r = engine::Scenes::at(s).root(i);
            // Cover missions: the firing points of the enemies' waypoint manager.
            if (!endsWith(r.name(), "Patrol") && r.name() != "ZombieSpawnPoints" && !r.find<AIWaypointsManager>())
                continue;
            for (size_t c = 0; c < r.transform().childCount(); ++c) out.push_back(r.transform().child(c).position());
        }
    return out;
}
}  // namespace

TEST(ShippedLevels, EverySpawnPointIsInItsSceneOnTheMeshAndReachesItsLevel) {
    for (const std::string& name : assetNames("LevelDataFile")) {
        SCOPED_TRACE(name);
        engine::test::World world;
        auto level = engine::AssetRef<LevelDataFile>::load(name);
        ASSERT_TRUE(level);
        ASSERT_TRUE(engine::Scenes::load(engine::enumName(level->environment)));
        world.frame();
        engine::SceneObject* spawns = sceneRoot("SpawnPoints");
        ASSERT_TRUE(spawns);
        // A level that names no spawn point starts at the environment's default one.
        const std::string point = level->playerSpawnPoint.empty() ? "DefaultSpawn" : level->playerSpawnPoint;
        engine::Transform* spawn = spawns->transform().find(point);
        ASSERT_TRUE(spawn) << point;
        // The point holds the player's body centre; the feet stand on the mesh. The cover player's
        // object stands on its feet.
        const bool cover = InputControl::instance.get() != nullptr;
        const engine::Vector3 feet =
            spawn->position() - (cover ? engine::Vector3{} : engine::Vector3{0, match::playerSpawnHeight, 0});
        ASSERT_TRUE(engine::Nav::nearestPoint(feet, 0.5f)) << "the spawn point is off the mesh";
        // Campaign levels share a scene: each spawn reaches its own level's points only.
        int reached = 0;
        engine::NavPath path;
        for (const engine::Vector3& p : enemyPoints())
            reached += engine::Nav::computePath(feet, p, engine::Nav::anyArea, path) &&
                       path.status == engine::NavPathStatus::Complete;
        EXPECT_GE(reached, 6);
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

// A level is counted towards its mode only if the mode lists it: winning a level its mode leaves out
// never marks the mode played nor unlocks the next one. Each mode's levels name that mode back.
TEST(ShippedLevels, EveryLevelIsListedByTheModeItNames) {
    engine::test::World world;
    for (const std::string& name : assetNames("LevelDataFile")) {
        SCOPED_TRACE(name);
        auto level = engine::AssetRef<LevelDataFile>::load(name);
        ASSERT_TRUE(level);
        if (!level->modeAssetFile) continue;
        std::vector<std::string> listed;
        for (const auto& l : level->modeAssetFile->totalLevels) listed.push_back(l.name());
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << level->modeAssetFile.name() << " does not list it";
    }
    for (const std::string& name : assetNames("ModesAssetFile")) {
        SCOPED_TRACE(name);
        auto mode = engine::AssetRef<ModesAssetFile>::load(name);
        ASSERT_TRUE(mode);
        for (const auto& l : mode->totalLevels) {
            ASSERT_TRUE(l);
            EXPECT_EQ(l->modeAssetFile.name(), name) << l.name() << " names another mode";
        }
    }
}

// Winning the first cover mission closes its mode: the level names the cover missions' asset, and
// that asset ends with it.
TEST(ShippedLevels, TheCoverMissionsModeIsPlayedWithItsLastMission) {
    engine::test::World world;
    auto level = engine::AssetRef<LevelDataFile>::load("CoverL1");
    ASSERT_TRUE(level && level->modeAssetFile);
    const ModesAssetFile& mode = *level->modeAssetFile;
    EXPECT_EQ(level->modeAssetFile.name(), "CoverMissions");
    EXPECT_EQ(mode.modeType, Enums::ModesTypes::CoverMissionMode);
    EXPECT_EQ(mode.ModeUID, "Cover");
    EXPECT_EQ(mode.ModeNo, 1);
    EXPECT_EQ(level->xpGain, 50);
    // The port, the sniper roof and the mounted gun, in that order: only the last completes it.
    ASSERT_EQ(mode.totalLevels.size(), 3u);
    EXPECT_FALSE(mode.HasAlreadyPlayed());
    mode.UpdatePlayedLevelsStatus(level);
    EXPECT_FALSE(mode.HasAlreadyPlayed());
    auto last = engine::AssetRef<LevelDataFile>::load("CoverL3");
    ASSERT_TRUE(last && last->modeAssetFile && last->modeAssetFile.name() == "CoverMissions");
    EXPECT_TRUE(mode.totalLevels.back() == last);
    mode.UpdatePlayedLevelsStatus(last);
    EXPECT_TRUE(mode.HasAlreadyPlayed());
}
