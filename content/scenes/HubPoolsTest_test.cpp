// The HubPoolsTest scenes: the gameplay services as a scene wakes them (the hub before its
// difficulty service), their pools, the banners hidden through the ads facade, a second hub loaded
// on top, and the impact storm that creates nothing and allocates nothing once the pools are full.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
#include "player/GameManagerController.h"
#include "player/ImpactsPoolManager.h"
#include "player/ZirObjectPool.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_core_stand_in.h"

ENGINE_SCENE(HubPoolsTestWithoutHub) {}

namespace {

using engine::Scenes;
using engine::test::linesWith;

// Loads a HubPoolsTest scene and runs until both pools are filled.
void load(engine::test::World& world, const char* scene) {
    ASSERT_TRUE(Scenes::load(scene));
    world.runFrames(20);
}

// The error lines beside those the player's camera writes every frame and the weapon draw's.
std::vector<std::string> errorsBesideThePlayers(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const engine::LogLine& l : log.lines())
        if (l.level == engine::LogLevel::Error && l.text.rfind("user defined ", 0) != 0 &&
            l.text.rfind("Non Streak Weapon Selected", 0) != 0 && l.text.find("no level is selected") == std::string::npos)
            out.push_back(l.text);
    return out;
}

TEST(HubPoolsTestScene, TheHubWakesBeforeItsServiceAndStillSetsTheRank) {
    struct Case {
        const char* scene;
        int expectedLevel;
    };
    for (const Case& c : {Case{"HubPoolsTest", 49}, Case{"HubPoolsTestNoRank", 1}}) {
        SCOPED_TRACE(c.scene);
        engine::test::World world;
        engine::LogCapture log;
        engine::Prefs::setInt("PLAYER_RANK", 55);
        load(world, c.scene);
        ASSERT_TRUE(GameManagerController::instance);
        ASSERT_TRUE(DifficultyScaler::Instance);
        EXPECT_EQ(DifficultyScaler::Instance->currentLevel, c.expectedLevel);
        EXPECT_EQ(DifficultyScaler::Instance->object().find<GameManagerController>(), GameManagerController::instance.get())
            << "the service sits after the hub on one object";
        const GameManagerController& hub = *GameManagerController::instance;
        EXPECT_FLOAT_EQ(hub.mainCameraDefaultFar, 1000.0f);
        EXPECT_FLOAT_EQ(hub.weaponCameraDefaultFar, 100.0f);
        EXPECT_EQ(errorsBesideThePlayers(log), std::vector<std::string>{});
    }
}

TEST(HubPoolsTestScene, ThePoolsHoldEveryEntryOfTheContent) {
    struct Case {
        const char* scene;
        int audioObjects;
    };
    for (const Case& c : {Case{"HubPoolsTest", 4}, Case{"HubPoolsTestOneObjectAudio", 1}}) {
        SCOPED_TRACE(c.scene);
        engine::test::World world;
        load(world, c.scene);
        ImpactsPoolManager* impacts = ImpactsPoolManager::instance.get();
        ZirObjectPool* player = ZirObjectPool::instance.get();
        ASSERT_TRUE(impacts && player);
        const std::vector<size_t> impactSizes{3, 4, 4, 4, 4, 4, 1, 1, static_cast<size_t>(c.audioObjects),
                                              4, 3, 2, 1, 1, 1, 2, 2};
        ASSERT_EQ(impacts->objRegistry.size(), impactSizes.size());
        for (size_t i = 0; i < impactSizes.size(); ++i)
            EXPECT_EQ(impacts->objRegistry[i].pooledObjs.size(), impactSizes[i]) << "impact entry " << i;
        const std::vector<size_t> playerSizes{static_cast<size_t>(c.audioObjects), 2, 5, 3, 0};
        ASSERT_EQ(player->objRegistry.size(), playerSizes.size());
        for (size_t i = 0; i < playerSizes.size(); ++i)
            EXPECT_EQ(player->objRegistry[i].pooledObjs.size(), playerSizes[i]) << "player entry " << i;
        EXPECT_EQ(impacts->bulletImpactSounds.size(), 2u);
        for (const auto& source : impacts->bulletImpactSounds) {
            ASSERT_TRUE(source);
            EXPECT_EQ(&source->transform().root(), &impacts->transform()) << "the copy's own sources";
        }
        // Impacts hold an effect with one active and one inactive child effect.
        engine::SceneObject& dirt = *impacts->objRegistry[1].pooledObjs[0];
        EXPECT_EQ(dirt.transform().childCount(), 2u);
    }
}

TEST(HubPoolsTestScene, WithoutADifficultyServiceTheHubWritesOneErrorLine) {
    engine::test::World world;
    engine::LogCapture log;
    load(world, "HubPoolsTestNoDifficulty");
    EXPECT_TRUE(GameManagerController::instance);
    EXPECT_EQ(errorsBesideThePlayers(log),
              std::vector<std::string>{"GameManagerController: no difficulty service for the rank table"});
}

// Records the banner calls the facade passes on.
class HubSceneAdsCore : public AdsCoreStandIn {
    ENGINE_COMPONENT(HubSceneAdsCore, AdsCoreStandIn)

public:
    std::vector<std::string> calls;
    void HideBanner() override { calls.emplace_back("HideBanner"); }
    void HideRectBanner() override { calls.emplace_back("HideRectBanner"); }
};

TEST(HubPoolsTestScene, AHubEnabledUnderTheFacadeHidesBothBannersEachTime) {
    engine::test::World world;
    load(world, "HubPoolsTestWithAds");  // the facade stays for the run
    ASSERT_TRUE(AdsHandler::instance);
    HubSceneAdsCore& core = *standInForAdsCore<HubSceneAdsCore>();

    load(world, "HubPoolsTestWithAds");  // a match entered with the facade already there
    EXPECT_EQ(core.calls, (std::vector<std::string>{"HideBanner", "HideRectBanner"}));
    GameManagerController& hub = *GameManagerController::instance;
    hub.setEnabled(false);
    hub.setEnabled(true);
    EXPECT_EQ(core.calls,
              (std::vector<std::string>{"HideBanner", "HideRectBanner", "HideBanner", "HideRectBanner"}));
}

TEST(HubPoolsTestScene, ASecondHubLoadedOnTopTakesOverAndAppliesTheRankAgain) {
    engine::test::World world;
    engine::Prefs::setInt("PLAYER_RANK", 55);
    load(world, "HubPoolsTest");
    engine::Ref<GameManagerController> first = GameManagerController::instance.get();
    ASSERT_TRUE(first);
    DifficultyScaler& difficulty = *DifficultyScaler::Instance;
    difficulty.currentLevel = 3;

    ASSERT_TRUE(Scenes::load("HubPoolsTestSecondHub", engine::LoadMode::Add));
    world.frame();
    EXPECT_FALSE(first) << "the earlier hub component is gone in that frame";
    ASSERT_TRUE(GameManagerController::instance);
    EXPECT_EQ(GameManagerController::instance->object().name(), "SecondHub");
    EXPECT_EQ(difficulty.currentLevel, 49);
    EXPECT_TRUE(ImpactsPoolManager::instance) << "only the hub component goes";
}

TEST(HubPoolsTestScene, ASceneWithoutAHubLeavesTheHandleEmpty) {
    engine::test::World world;
    load(world, "HubPoolsTest");
    ASSERT_TRUE(GameManagerController::instance);
    ASSERT_TRUE(Scenes::load("HubPoolsTestWithoutHub"));
    world.frame();
    EXPECT_FALSE(GameManagerController::instance);
}

// The impact storm once the pools are full: the scene keeps its objects, and its frames allocate
// nothing (the sound timers of the first two seconds have reached their steady number by then).
TEST(HubPoolsTestScene, TheImpactStormCreatesNothingAndAllocatesNothing) {
    engine::test::World world;
    std::unique_ptr<engine::Autopilot> storm = engine::Autopilots::create("ImpactStorm");
    ASSERT_TRUE(storm);
    engine::Engine::setAutopilot(storm.get());
    size_t before = 0;
    {
        engine::LogCapture log;  // captured lines are allocations of their own: only up to here
        load(world, "HubPoolsTest");
        world.runFrames(180);
        std::vector<engine::SceneObject*> objects;
        engine::allObjects(objects);
        before = objects.size();
        EXPECT_EQ(linesWith(log, "[ImpactStorm] after the fill: " + std::to_string(before) + " objects"), 1);
    }
    {
        engine::test::AllocationScope allocations;
        world.runFrames(300);
        EXPECT_EQ(allocations.count(), 0u);
    }
    std::vector<engine::SceneObject*> objects;
    engine::allObjects(objects);
    EXPECT_EQ(objects.size(), before);
    engine::Engine::setAutopilot(nullptr);
}

}  // namespace
