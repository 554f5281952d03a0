#include "hud/results/WinGamePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_core_stand_in.h"
#include "services/ads/testing/analytics_journal.h"

namespace {

using engine::Prefs;
using engine::test::linesWith;
using Level_ = engine::AssetRef<LevelDataFile>;

// Records interstitials and holds the reward callback of each rewarded show until the test says
// the user earned it; the SDK reports that on its own thread.
class WinAdsCore : public AdsCoreStandIn {
    ENGINE_COMPONENT(WinAdsCore, AdsCoreStandIn)

public:
    bool ready = true;
    int rewardedShows = 0;
    std::vector<double> interstitialTimes;   // game time of each ask
    std::function<void()> held;

    void Show_InterstitialAd() override { interstitialTimes.push_back(engine::time()); }
    void ShowRewarded(std::function<void()> callback) override {
        ++rewardedShows;
        if (ready) held = std::move(callback);
    }
    void EarnReward() {
        std::thread sdk([callback = held] { GrantOnMainThread(callback); });
        sdk.join();
    }
};

// Every scene load asked for, by name.
std::vector<std::string>& sceneLoads() {
    static std::vector<std::string> loads;
    return loads;
}
void recordSceneChange(const std::string& change) {
    const std::string prefix = "loaded ";
    if (change.rfind(prefix, 0) == 0) sceneLoads().push_back(change.substr(prefix.size()));
}

// The HUD from its template over a selected level: CampaignL1 paying 500, 12 kills of which 3 by
// head shot, 10 coins per kill and 20 per head shot. With `withAds` the ads and analytics facade
// runs with a recording core behind it.
struct Win {
    engine::test::World world;
    engine::test::TempFolder folder;
    GamePlayUIController* hub = nullptr;
    engine::Ref<WinGamePanel> panel;
    Level_ level;
    engine::AssetRef<PlayerWallet> wallet;
    engine::Ref<WinAdsCore> ads;
    double openedAt = 0.0;

    explicit Win(bool withAds = false) {
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        if (withAds) {
            engine::create("AppServices");
            world.frame();
            ads = standInForAdsCore<WinAdsCore>();
        }
        level = Level_::load("CampaignL1");
        level->levelEndReward = 500;
        MenueSelectionStats::Shared()->selectedLevel = level;
        wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        wallet->killReward = 10;
        wallet->headShotReward = 20;
        Level::totalKills = 12;
        Level::headShots = 3;
        engine::create("HudHub");
        world.frame();
        hub = GamePlayUIController::instance.get();
        panel = *hub->winGamePanel->find<WinGamePanel>();
        sceneLoads().clear();
        engine::Scenes::setChangeListener(&recordSceneChange);
    }
    ~Win() { engine::Scenes::setChangeListener(nullptr); }

    void open() {
        hub->winGamePanel->setActive(true);
        openedAt = engine::time();
    }
    // The last frame at or before `sinceOpen` game seconds after the opening (at time scale 1).
    void runUntil(double sinceOpen) {
        while (engine::time() + 1.0 / 60.0 <= openedAt + sinceOpen + 1e-4) world.frame();
    }
    // The reward label after each frame until it has held still for 5 frames, each value once.
    std::vector<std::string> rewardLabels() {
        std::vector<std::string> seen;
        int still = 0;
        while (still < 5) {
            world.frame();
            const std::string& now = reward();
            if (seen.empty() || seen.back() != now) {
                seen.push_back(now);
                still = 0;
            } else {
                ++still;
            }
        }
        return seen;
    }
    // Opens the panel and runs it past its routine.
    void win() {
        open();
        runUntil(0.29);
        rewardLabels();
    }
    const std::string& reward() const { return panel->userRewardTxt->text; }
    int coins() const { return wallet->GetCoins(); }
    bool loading() const { return panel->LoadingScreen->activeSelf(); }
};

std::vector<std::string> labels(std::initializer_list<int> values) {
    std::vector<std::string> out;
    for (int v : values) out.push_back(std::to_string(v));
    return out;
}

}  // namespace

// The coins of a win: the level part when the routine starts at 0.3 s, counted up by 100 a frame
// while at most the level part, then the total; the kill and head-shot parts at the end.
TEST(WinGamePanel, TheRewardCountsUpAndPaysInTwoParts) {
    struct Case {
        const char* name;
        bool replay;
        int levelEndReward;
        std::vector<std::string> labels;
        int levelPart;
    };
    for (const Case& c : {
             Case{"first win", false, 500, labels({100, 200, 300, 400, 500, 600, 680}), 500},
             Case{"replay: an eightieth", true, 500, labels({100, 186}), 6},
             Case{"replay below 80 pays no level part", true, 50, labels({100, 180}), 0},
         }) {
        SCOPED_TRACE(c.name);
        Win w;
        w.level->levelEndReward = c.levelEndReward;
        if (c.replay) w.level->SetLevelHasPlayed();
        w.open();
        w.runUntil(0.29);
        EXPECT_EQ(w.coins(), 0);
        EXPECT_EQ(w.reward(), "0");
        w.runUntil(0.3);
        EXPECT_EQ(w.coins(), c.levelPart);
        EXPECT_EQ(w.panel->LeveReward, c.levelPart);
        std::vector<std::string> seen{w.reward()};
        for (const std::string& label : w.rewardLabels()) seen.push_back(label);
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen, c.labels);
        EXPECT_EQ(w.coins(), c.levelPart + 180);
        EXPECT_EQ(w.panel->killRewardTxt->text, "120");
        EXPECT_EQ(w.panel->headShotRewardTxt->text, "60");
        EXPECT_EQ(w.panel->TotalKillsReward, 120);
        EXPECT_EQ(w.panel->TotalHeadShotReward, 60);
    }
}

// The level's counts reach the lobby in the opening frame, before the breakdown reads it.
TEST(WinGamePanel, OpeningHandsTheMissionsKillsToTheBreakdown) {
    Win w;
    auto lobby = MultiplayerPlayersLobby::Shared();
    lobby->PlayerKills = 40;
    lobby->PlayerDeaths = 5;
    lobby->PlayerHeadShots = 9;
    w.open();
    EXPECT_EQ(lobby->PlayerKills, 12);
    EXPECT_EQ(lobby->PlayerDeaths, 0);
    EXPECT_EQ(lobby->PlayerHeadShots, 3);
    EXPECT_EQ(Prefs::getInt("HasPlayedGameplay"), 1);
    w.world.frame();
    GeneralMultiplayerStats& breakdown = *w.panel->GeneralStatsDisplayPanel;
    EXPECT_EQ(breakdown.killsXp, 120);      // 12 × KillXp 10
    EXPECT_EQ(breakdown.headShotsXp, 30);
}

TEST(WinGamePanel, AWinMarksProgressAndReportsTheCompletion) {
    for (const bool withAds : {true, false}) {
        SCOPED_TRACE(withAds ? "with the ads facade" : "without it");
        Win w(withAds);
        GameUtils::SelectedEpisodeNum = 2;
        GameUtils::SelectedMissionNum = 3;
        const Level_ next = Level_::load("CampaignL2");
        ASSERT_FALSE(Prefs::getInt(next->UnlockKey()) == 1);
        engine::LogCapture log;
        w.open();
        w.runUntil(0.3);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "reward win"), 1);
        EXPECT_EQ(Prefs::getInt("mission_Completed"), 1);
        EXPECT_EQ(Prefs::getInt(next->UnlockKey()), 1);
        EXPECT_FALSE(w.level->HasAlreadyPlayed()) << "marked only after the count-up";
        w.rewardLabels();
        EXPECT_TRUE(w.level->HasAlreadyPlayed());
        EXPECT_EQ(linesWith(log, "Level Played Before"), 0);
        w.runUntil(3.45);
        if (withAds) {
            EXPECT_EQ(w.ads->interstitialTimes.size(), 0u);
            w.runUntil(3.55);
            ASSERT_EQ(w.ads->interstitialTimes.size(), 1u);
            EXPECT_NEAR(w.ads->interstitialTimes[0] - w.openedAt, 3.5, 0.02);
        }
        const std::vector<std::string> events = analyticsEventNames(w.folder);
        EXPECT_EQ(std::count(events.begin(), events.end(), "EP2_Mission_3_Completed"), withAds ? 1 : 0);

        // The same level again: a replay, said once.
        engine::LogCapture again;
        w.hub->winGamePanel->setActive(false);
        w.win();
        EXPECT_EQ(linesWith(again, engine::LogLevel::Error, "Level Played Before"), 1);
        EXPECT_EQ(Prefs::getInt("mission_Completed"), 2);
        GameUtils::SelectedEpisodeNum = 1;
        GameUtils::SelectedMissionNum = 1;
    }
}

// A played mark that is not the stored 1 (text in its place) is no mark: the win pays in full.
TEST(WinGamePanel, AnUnreadablePlayedMarkCountsAsAFirstWin) {
    Win w;
    Prefs::setString(w.level->PlayedKey(), "1");
    w.win();
    EXPECT_EQ(w.coins(), 680);
    EXPECT_EQ(w.reward(), "680");
}

TEST(WinGamePanel, LeavingButtonsRestoreTimeShowTheOverlayAndLoadLater) {
    struct Case {
        const char* name;
        void (WinGamePanel::*press)();
        double delay;
        const char* scene;
    };
    for (const Case& c : {
             Case{"next mission", &WinGamePanel::NextMission, 3.0, "MainMenue"},
             Case{"restart", &WinGamePanel::RestartMission, 3.0, "MiddleEast"},
             Case{"paused restart", &WinGamePanel::PausedRestart, 3.0, "MiddleEast"},
             Case{"home", &WinGamePanel::GotoMainMenue, 5.0, "MainMenue"},
             Case{"paused home", &WinGamePanel::PausedHome, 0.0, "MainMenue"},
         }) {
        SCOPED_TRACE(c.name);
        Win w;
        GameUtils::openSpecialScreenRequest = false;
        GameUtils::specialScreeToOpen = MenueScreenType::UnKnown;
        engine::setTimeScale(0.1f);
        engine::setFixedStep(0.002f);
        w.openedAt = engine::time();
        (*w.panel.*c.press)();
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        EXPECT_TRUE(w.loading());
        if (c.delay > 0.0) {
            w.runUntil(c.delay - 0.05);
            EXPECT_TRUE(sceneLoads().empty());
        }
        w.runUntil(c.delay + 0.05);
        ASSERT_FALSE(sceneLoads().empty());
        EXPECT_EQ(sceneLoads().front(), c.scene);
        if (c.press == &WinGamePanel::NextMission) {
            // The menu took the request and opened the campaign's level list.
            ASSERT_TRUE(MenueScreensController::instance);
            EXPECT_EQ(MenueScreensController::instance->currentScreen, MenueScreenType::LevelSelectionScreenCampaign);
        }
        GameUtils::openSpecialScreenRequest = false;
        GameUtils::specialScreeToOpen = MenueScreenType::UnKnown;
    }
}

// A restart with nowhere to go: the line saying why, no load, the overlay off, time running.
TEST(WinGamePanel, ARestartWithoutASceneStaysWithAnErrorLine) {
    struct Case {
        const char* name;
        void (*breakIt)(Win&);
        const char* line;
    };
    for (const Case& c : {
             Case{"an environment without a scene",
                  [](Win& w) { w.level->environment = static_cast<Enums::EnvironmenName>(77); },
                  "environment scene \"77\" does not exist"},
             Case{"no selected level", [](Win&) { MenueSelectionStats::Shared()->selectedLevel = {}; },
                  "Please Select Level"},
         }) {
        SCOPED_TRACE(c.name);
        Win w;
        c.breakIt(w);
        engine::setTimeScale(0.1f);
        engine::LogCapture log;
        w.openedAt = engine::time();
        w.panel->RestartMission();
        EXPECT_FALSE(w.loading());
        EXPECT_EQ(engine::timeScale(), 1.0f);
        w.runUntil(3.5);
        EXPECT_TRUE(sceneLoads().empty());
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, c.line), 1);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    }
}

// Started without the menu: one error line; the level pays nothing and no progress is written,
// the kill coins still count.
TEST(WinGamePanel, WithoutASelectedLevelOnlyTheKillsPay) {
    Win w(true);
    MenueSelectionStats::Shared()->selectedLevel = {};
    engine::LogCapture log;
    w.win();
    w.runUntil(8.0);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "Please Select Level"), 1);
    EXPECT_EQ(w.coins(), 180);
    EXPECT_EQ(w.reward(), "180");
    EXPECT_EQ(w.panel->LeveReward, 0);
    EXPECT_FALSE(w.level->HasAlreadyPlayed());
    EXPECT_FALSE(Prefs::getInt(Level_::load("CampaignL2")->UnlockKey()) == 1);
    const std::vector<std::string> events = analyticsEventNames(w.folder);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.find("_Completed") != std::string::npos; }),
              0);
    EXPECT_EQ(w.panel->GeneralStatsDisplayPanel->matchPlayXp, 0);
}

TEST(WinGamePanel, UnsetLinksSkipTheirStepsOnly) {
    {
        SCOPED_TRACE("no wallet: one line, the labels still count");
        Win w;
        w.panel->playerWallet = {};
        engine::LogCapture log;
        w.open();
        w.runUntil(0.29);
        const std::vector<std::string> seen = w.rewardLabels();
        EXPECT_EQ(seen.back(), "500");
        EXPECT_EQ(seen.size(), 7u);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "playerWallet is not set"), 1);
        EXPECT_EQ(w.coins(), 0);
    }
    {
        SCOPED_TRACE("the last level of its mode completes the mode; without a mode asset nothing does");
        for (const bool withMode : {true, false}) {
            Win w;
            const Level_ last = Level_::load("CampaignL3");
            MenueSelectionStats::Shared()->selectedLevel = last;
            if (!withMode) last->modeAssetFile = {};
            const auto mode = engine::AssetRef<ModesAssetFile>::load("EpisodeOneMode");
            w.win();
            EXPECT_EQ(mode->HasAlreadyPlayed(), withMode);
            EXPECT_TRUE(last->HasAlreadyPlayed());
        }
    }
    {
        SCOPED_TRACE("no breakdown: the lobby is left alone");
        Win w;
        auto lobby = MultiplayerPlayersLobby::Shared();
        lobby->PlayerKills = 40;
        w.panel->GeneralStatsDisplayPanel = {};
        w.win();
        EXPECT_EQ(lobby->PlayerKills, 40);
        EXPECT_EQ(w.coins(), 680);
    }
}

// The double reward pays only from an earned video, and only once every part of the win is known.
TEST(WinGamePanel, TheDoubleRewardPaysPerEarnedVideoOnceTheRoutineEnded) {
    {
        SCOPED_TRACE("pressed while the reward still counts");
        Win w(true);
        w.open();
        w.runUntil(0.35);
        EXPECT_FALSE(w.panel->doubleRewardButton->interactable);
        w.panel->WatchVideoForDoubleReward();
        EXPECT_EQ(w.ads->rewardedShows, 0);
        w.rewardLabels();
        EXPECT_TRUE(w.panel->doubleRewardButton->interactable);
        EXPECT_EQ(w.coins(), 680);
    }
    {
        SCOPED_TRACE("one earned video: twice the win more, the label from 680 to 2040 over 1 s");
        Win w(true);
        w.win();
        w.panel->WatchVideoForDoubleReward();
        EXPECT_EQ(w.ads->rewardedShows, 1);
        w.world.runFrames(3);
        EXPECT_EQ(w.coins(), 680) << "asking for the video pays nothing";
        w.ads->EarnReward();
        w.world.frame();
        EXPECT_EQ(w.coins(), 680 + 1360);
        const double paidAt = engine::time();
        while (engine::time() < paidAt + 0.5) w.world.frame();
        const int half = std::stoi(w.reward());
        EXPECT_GT(half, 1300);
        EXPECT_LT(half, 1420);
        while (engine::time() < paidAt + 1.1) w.world.frame();
        EXPECT_EQ(w.reward(), "2040");
        EXPECT_EQ(w.coins(), 2040);

        SCOPED_TRACE("a second earned video pays again");
        w.panel->WatchVideoForDoubleReward();
        w.ads->EarnReward();
        w.world.runFrames(2);
        EXPECT_EQ(w.coins(), 2040 + 1360);
    }
    {
        SCOPED_TRACE("no ad ready, or the reward never earned");
        Win w(true);
        w.win();
        w.ads->ready = false;
        w.panel->WatchVideoForDoubleReward();
        w.world.runFrames(60);
        EXPECT_EQ(w.coins(), 680);
        w.ads->ready = true;
        w.panel->WatchVideoForDoubleReward();
        w.world.runFrames(60);
        EXPECT_EQ(w.coins(), 680);
    }
    {
        SCOPED_TRACE("no facade: a line and nothing paid");
        Win w;
        w.win();
        engine::LogCapture log;
        w.panel->WatchVideoForDoubleReward();
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "no ads core"), 1);
        EXPECT_EQ(w.coins(), 680);
    }
}

TEST(WinGamePanel, TheCountingRoutinesEndExactlyOnTheirLastValue) {
    struct Case {
        int start, end;
        float duration;
        int frames;   // after the routine's first step
        const char* shown;
    };
    // At time scale 15/16 a frame lasts exactly 1/64 s: the first step and 31 frames make t = 0.5
    // of 1 s, where 100.5 shows the even 100 and 101.5 the even 102.
    for (const Case& c : {
             Case{100, 101, 1.0f, 31, "100"},
             Case{101, 102, 1.0f, 31, "102"},
             Case{0, 2040, 1.0f, 31, "1020"},
             Case{680, 2040, 0.0f, 0, "2040"},
         }) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        Win w;
        w.hub->winGamePanel->setActive(true);
        w.panel->cancelCalls();
        engine::setTimeScale(0.9375f);
        w.world.frame();
        ASSERT_EQ(engine::frameTime(), 0.015625f);
        w.panel->startRoutine(w.panel->AnimateCoins(c.start, c.end, c.duration));
        w.world.runFrames(c.frames);
        EXPECT_EQ(w.reward(), c.shown);
        w.world.runFrames(40);
        EXPECT_EQ(w.reward(), std::to_string(c.end));
    }
    {
        Win w;
        w.hub->winGamePanel->setActive(true);
        w.panel->cancelCalls();
        w.world.frame();
        const int before = w.coins();
        w.panel->ShowDoubleReward(300);
        w.world.runFrames(70);
        EXPECT_EQ(w.reward(), "900");
        EXPECT_EQ(w.coins(), before) << "showing pays nothing";
    }
}

// From the end of the count-up through the bar and the button row, and 300 frames after, the
// frames allocate nothing.
TEST(WinGamePanel, ThePanelAfterTheCountUpAllocatesNothingPerFrame) {
    Win w;
    engine::Log::setEnabled(false);
    GeneralMultiplayerStats& breakdown = *w.panel->GeneralStatsDisplayPanel;
    w.win();   // the routine has ended; the rows are still being revealed
    while (!breakdown.XpFillBar->fillAmount() && engine::time() < w.openedAt + 5.0) w.world.frame();
    w.world.runFrames(2);
    // Frame by frame while the bar runs; the frame that hands over to the rank-up panel starts
    // that panel and is its own.
    int allocatingFrames = 0;
    while (breakdown.object().activeSelf() && !breakdown.ContinueButton->activeSelf() &&
           engine::time() < w.openedAt + 10.0) {
        engine::test::AllocationScope frame;
        w.world.frame();
        if (frame.count() > 0 && breakdown.object().activeSelf()) ++allocatingFrames;
    }
    EXPECT_EQ(allocatingFrames, 0) << "the bar";
    // A fresh store reaches rank 2 (first target 100): the rank-up panel opens, then its continue
    // leads to the button row.
    RankShiftcontroller& rankUp = *breakdown.RanksDisplayController;
    ASSERT_TRUE(rankUp.object().activeSelf());
    while (!rankUp.ContinueButton->activeSelf() && engine::time() < w.openedAt + 20.0) w.world.frame();
    rankUp.CloseAndShowRewardPanel();
    w.world.frame();
    ASSERT_TRUE(breakdown.RewardPanel->activeSelf());
    w.world.runFrames(2);
    engine::test::AllocationScope scope;
    w.world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u) << "the button row";
    engine::Log::setEnabled(true);
}
