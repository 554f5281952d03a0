#include "modes/botmatch/MultiplayerPoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"

// Stands in for the player's reset: notes the time the sequence ended and what the panels showed.
class RespawnWatcher : public engine::Behaviour {
    ENGINE_COMPONENT(RespawnWatcher, engine::Behaviour)

public:
    void Respawned() { ends.push_back(engine::time()); }
    std::vector<float> ends;
};
ENGINE_METHODS(RespawnWatcher, Respawned)

namespace {

using engine::Ref;
using engine::SceneObject;

struct DirectorRig {
    engine::test::World world;
    Ref<MultiplayerPoolManager> director;
    Ref<RespawnWatcher> watcher;
    Ref<SceneObject> panel, adMessage, rewardPanel;
    Ref<engine::Text> digits;

    DirectorRig() {
        director = world.spawn<MultiplayerPoolManager>("Director");
        watcher = world.spawn<RespawnWatcher>("Player");
        director->onRespawnSequence.bind(*watcher, "Respawned");
        panel = world.spawnObject("RespawnPanel");
        digits = panel->add<engine::Text>();
        panel->setActive(false);
        director->respawnPanel = panel;
        director->respawnTxt = digits;
        adMessage = world.spawnObject("AdLoading");
        adMessage->setActive(false);
        director->AdLoadingMsg = adMessage;
        rewardPanel = world.spawnObject("DeathReward");
        rewardPanel->setActive(false);
        director->deathrewardPanel = rewardPanel;
        world.frame();
    }

    // Starts one sequence and runs until its end event (or 20 s); the seconds it took.
    float respawnSeconds() {
        const std::size_t before = watcher->ends.size();
        const float start = engine::time();
        director->ExecuteRespawnSequence();
        while (watcher->ends.size() == before && engine::time() < start + 20.0f) world.frame();
        return watcher->ends.size() == before ? -1.0f : watcher->ends.back() - start;
    }
};

// Without an interstitial: 2 s, then the countdown 3-2-1-0 of one second each.
constexpr float plainRespawn = 6.0f;
constexpr float withInterstitial = 10.0f;

TEST(MultiplayerPoolManager, InterstitialWaitFollowsTheDeathCountSetting) {
    struct Case { int everyNth; std::vector<bool> waits; };
    for (const Case& c : {Case{1, {true, true, true}}, Case{2, {false, true, false, true}},
                          Case{3, {false, false, true, false, false, true}}, Case{0, {false, false}},
                          Case{4, {false, false, false, false}}}) {
        SCOPED_TRACE(c.everyNth);
        DirectorRig rig;
        GameUtils::Latest_MP_ShowAdAfterDeathCount = c.everyNth;
        for (std::size_t death = 0; death < c.waits.size(); ++death) {
            SCOPED_TRACE(death + 1);
            EXPECT_NEAR(rig.respawnSeconds(), c.waits[death] ? withInterstitial : plainRespawn, 0.05f);
        }
        EXPECT_EQ(rig.director->currentDeaths, static_cast<int>(c.waits.size()));
    }
}

TEST(MultiplayerPoolManager, RespawnShowsTheCountdownAndTheRewardPanelAfterTheAdWait) {
    DirectorRig rig;
    engine::LogCapture log;
    rig.director->ExecuteRespawnSequence();
    rig.world.frame();
    EXPECT_TRUE(rig.adMessage->activeSelf());
    EXPECT_TRUE(log.contains("Requesting Ad"));
    EXPECT_TRUE(log.contains("Showing ad on 1st Death"));
    rig.world.runUntil(engine::unscaledTime() + 4.1);
    EXPECT_FALSE(rig.adMessage->activeSelf());
    EXPECT_TRUE(rig.rewardPanel->activeSelf());
    std::string shown;  // each digit once, as the countdown changes it
    const double giveUp = engine::unscaledTime() + 10.0;
    while (rig.watcher->ends.empty() && engine::unscaledTime() < giveUp) {
        rig.world.frame();
        if (rig.panel->activeSelf() && (shown.empty() || shown.back() != rig.digits->text.back())) shown += rig.digits->text;
    }
    EXPECT_EQ(shown, "3210");
    EXPECT_FALSE(rig.panel->activeSelf());
    EXPECT_FALSE(rig.director->SequenceExecuted);
}

TEST(MultiplayerPoolManager, OneSequenceAtATimeAndNoneInABattleRoyale) {
    DirectorRig rig;
    GameUtils::Latest_MP_ShowAdAfterDeathCount = 0;
    rig.director->ExecuteRespawnSequence();
    rig.world.runFrames(60);
    rig.director->ExecuteRespawnSequence();  // a second death while the first sequence runs
    rig.world.runUntil(engine::unscaledTime() + 12.0);
    EXPECT_EQ(rig.watcher->ends.size(), 1u);
    EXPECT_EQ(rig.director->currentDeaths, 1);

    rig.director->isBattleRoyl = true;
    rig.director->ExecuteRespawnSequence();
    rig.world.runUntil(engine::unscaledTime() + 12.0);
    EXPECT_EQ(rig.watcher->ends.size(), 1u);
    EXPECT_EQ(rig.director->currentDeaths, 1);
}

TEST(MultiplayerPoolManager, NoNetworkSkipsTheAdWaitAndMissingPanelsAreSkipped) {
    DirectorRig rig;
    engine::test::TempFolder folder;
    engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    platform.setReachability(engine::Reachability::NotReachable);
    EXPECT_NEAR(rig.respawnSeconds(), plainRespawn, 0.05f);
    EXPECT_FALSE(rig.rewardPanel->activeSelf());

    platform.setReachability(engine::Reachability::LocalNetwork);
    rig.director->AdLoadingMsg = nullptr;
    rig.director->deathrewardPanel = nullptr;
    rig.director->respawnPanel = nullptr;
    rig.director->respawnTxt = nullptr;
    engine::LogCapture log;
    EXPECT_NEAR(rig.respawnSeconds(), withInterstitial, 0.05f);
    EXPECT_TRUE(log.contains("No Death reward panel"));
}

}  // namespace
