// The director's side of the wave's end and of the player's death: the report with its count-up,
// coins and XP, the next wave or the match's end, the revive, pause, restart and the way out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "services/ads/testing/ads_call_recorder.h"
#include "services/util/CoinsManager.h"

// Plays a wave director's report, death, pause and leave-taking frame by frame and checks what it
// leaves in the widgets, the wallet, the stored values, the time scale and the log. ReportRig
// builds the world and wires the director, report_ sets the wave's figures and starts the report
// routine, and runUntil or the rig's frames then move time on. Wallet, ranks, lobby and level
// selection are assets loaded by name or shared, so tests compare differences or set a starting
// value first. This override gives the team's result scene a single object, by which the
// final-wave test recognises that it was loaded.
ENGINE_SCENE_OVERRIDE(TDMWinZombie) { engine::SceneObject::create("TDMWinZombieStandIn"); }

namespace zombie_report_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A director whose own wave routine never gets past its set-up (the tests drive the report and
// the death by hand), with the report's panel, rows, XP bar, wallet and a coin counter that pays
// each coin at once.
struct ReportRig {
    // The last of the `waves` entries is the final one. The default of 2 leaves a wave to go on to
    // after wave 0, while ReportRig(1) makes wave 0 itself end the match.
    explicit ReportRig(int waves = 2) {
        // A key of 1 marks the wave info panel as already seen, so it does not open after a report
        // and slow time to 0.1. The test about that panel sets the key again once the rig is
        // built.
        engine::Prefs::setInt("WaveInfoPanel", 1);
        Ref<SceneObject> coinsObj = rig.world.spawnObject("Coins");
        // The object is off while its component is added and wired, and goes on only with the
        // wallet in place, so nothing that runs on activation meets an empty link. The director
        // below is built in the same way.
        coinsObj->setActive(false);
        coins = coinsObj->add<CoinsManager>().self();
        coins->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        coinsObj->setActive(true);

        Ref<SceneObject> o = rig.world.spawnObject("Director");
        o->setActive(false);
        director = o->add<ZombieWaveManager>().self();
        // A delay far longer than a test runs keeps zombies from being launched, so the kill
        // counters change only through report_ and the report itself.
        director->activationDelay = 1e6f;
        director->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        director->StatsProfileInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
        director->RankProfilesInfo = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        director->playerWeaponsController = rig.weapons;
        for (int i = 0; i < waves; ++i) {
            WaveConfig w;
            w.maxAllowedNpcs = 4;
            w.waveCompletionReward = 200;
            w.isFinalWave = i == waves - 1;
            director->waveConfig.push_back(w);
        }
        report = rig.world.spawnObject("Report");
        report->add<engine::UiRect>();
        // Starts closed, so an active panel later on proves that the report routine opened it.
        report->setActive(false);
        director->progressReport = report;
        director->flarePng = report->add<engine::UiGroup>().self();
        // Pairs of pointers to the director's own links, so the loop below fills them in place.
        // The total's row has a single text, hence the null. The order counts too: rowObjects[0]
        // is the wave number's row, the one whose slide is measured.
        std::vector<std::pair<Ref<engine::Text>*, Ref<engine::Text>*>> rows = {
            {&director->waveNoTxt, &director->waveRewardTxt},
            {&director->waveCompletionTimeTxt, &director->waveCompletionRewardTxt},
            {&director->totalKillTxt, &director->totalKillRewardTxt},
            {&director->HeadShotKillTxt, &director->HeadShotKillRewardTxt},
            {&director->accuracyTxt, &director->accuracyRewardTxt},
            {&director->totalRewardTxt, nullptr}};
        int n = 0;
        for (auto& [first, second] : rows) {
            // Both texts hang under one row object because the director shows and slides the
            // parent of a text. The row therefore needs the UiRect, and it starts hidden like the
            // panel.
            Ref<SceneObject> row = SceneObject::create("Row " + std::to_string(++n), *report);
            row->add<engine::UiRect>();
            *first = SceneObject::create("Figure", *row)->add<engine::Text>().self();
            if (second) *second = SceneObject::create("Reward", *row)->add<engine::Text>().self();
            row->setActive(false);
            rowObjects.push_back(row);
        }
        director->FillBarXp = report->add<engine::Image>().self();
        director->CurrentTotalXp = SceneObject::create("Xp", *report)->add<engine::Text>().self();
        director->NextRankNo = SceneObject::create("NextRankNo", *report)->add<engine::Text>().self();
        o->setActive(true);
        // Two frames let the director's start-up run before a test sets its own figures.
        rig.frames(2);
    }

    // Runs the report of the current wave with these kill figures; the frame loop goes on until
    // `until` holds or `seconds` have passed.
    void report_(int kills, int headShots, int killReward, int headReward) {
        // The figures are written straight into the director in place of real deaths. Values other
        // than 0 in the launch counters and the clock also make the later reset visible.
        director->waveKills = kills;
        director->headShotKills = headShots;
        director->totalKillsReward = killReward;
        director->totalHeadShotReward = headReward;
        director->elapsedTimePer = 12.345f;
        director->launchedWavedNPCs = kills;
        director->currentWaveNPC = kills;
        // This only starts the routine, which runs as far as its first wait; the caller has to
        // move the frames on.
        director->startRoutine(director->ShowCombatPerformance());
    }
    // Tests the condition before each frame and once more after the time is up, so a condition met
    // by the very last frame still counts. The return value tells success from running out of
    // time.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine::time() + seconds;
        while (engine::time() < end) {
            if (done()) return true;
            rig.frames(1);
        }
        return done();
    }

    // Declared first, so it is built before the references below and destroyed after them; they
    // never outlive the world they point into.
    npc_test::NpcRig rig;
    Ref<CoinsManager> coins;
    Ref<ZombieWaveManager> director;
    Ref<SceneObject> report;
    std::vector<Ref<SceneObject>> rowObjects;
};

}  // namespace zombie_report_test

using zombie_report_test::ReportRig;

TEST(ZombieWaveReport, RowsCountUpByTheWaveNumberPayEightEqualCoinsAndResetTheWave) {
    struct Case {
        int wave;
        int step;
    };
    // The step is 70 times the wave number counted from 1: wave 0 gives 70, wave 2 gives 3 x 70 =
    // 210. With four waves only index 3 is final, so another wave follows in both cases.
    for (const Case& c : {Case{0, 70}, Case{2, 210}}) {
        SCOPED_TRACE(c.wave);
        ReportRig r(4);
        r.director->currentWave = c.wave;
        const int coinsBefore = r.director->playerWallet->GetCoins();
        engine::test::LogCapture log;
        r.report_(4, 2, 600, 90);
        // No frame has run since the routine was started, so the panel must open before the
        // routine's first wait.
        EXPECT_TRUE(r.report->activeSelf());
        // The first row slides in from (-30, 0).
        ASSERT_TRUE(r.runUntil([&] { return r.rowObjects[0]->activeSelf(); }, 1.0));
        // The bound is -25 and not -30 because the slide may already have moved a little in the
        // frame in which the row is first seen.
        EXPECT_LT(r.rowObjects[0]->find<engine::UiRect>()->pos.x, -25.0f) << "from (-30, 0)";
        r.rig.seconds(0.3);
        EXPECT_FLOAT_EQ(r.rowObjects[0]->find<engine::UiRect>()->pos.x, 0.0f);

        // The total counts up in the wave's steps, passes the total once, then rests on it.
        std::vector<std::string> shown;
        // The text is sampled once a frame and kept only when it differs from the last sample,
        // which leaves the sequence of distinct values. The sequence ends with the "0" shown after
        // the total has been paid out.
        ASSERT_TRUE(r.runUntil(
            [&] {
                const std::string& t = r.director->totalRewardTxt->text;
                if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
                return t == "0";
            },
            10.0));
        // Read before the report closes, while the rewards it is compared with still hold; the
        // closing sets them back to 0.
        const int total = r.director->totalWaveReward;
        // The fixed parts make 890. With 30 to 69 for time and 56 to 105 for accuracy, the total
        // lies between 976 and 1064.
        EXPECT_EQ(total, 600 + 90 + 200 + r.director->timeReward + r.director->accuracyReward);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.back(), "0");
        EXPECT_EQ(shown[shown.size() - 2], std::to_string(total));
        // The first multiple of the step above the total. A total of 1000 gives (1000 / 70 + 1) x
        // 70 = 15 x 70 = 1050 on wave 0 and (4 + 1) x 210 = 1050 on wave 2. A total that is itself
        // a multiple still goes one step further: 980 gives 1050.
        const int passes = (total / c.step + 1) * c.step;
        EXPECT_EQ(shown[shown.size() - 3], std::to_string(passes)) << "one step past the total";
        // Every entry but the last two must be the next multiple of the step, starting at one step
        // and not at 0. Writing the bound as i + 2 < size keeps the unsigned size from wrapping.
        for (size_t i = 0; i + 2 < shown.size(); ++i) EXPECT_EQ(shown[i], std::to_string(c.step * static_cast<int>(i + 1)));

        EXPECT_EQ(r.director->waveNoTxt->text, "+" + std::to_string(c.wave + 1));
        EXPECT_EQ(r.director->waveRewardTxt->text, "+200");
        // As a float, 12.345 is stored slightly above its decimal value, so rounding to two places
        // gives 12.35.
        EXPECT_EQ(r.director->waveCompletionTimeTxt->text, "+12.35s");
        EXPECT_GE(r.director->timeReward, 30);
        EXPECT_LE(r.director->timeReward, 69);
        EXPECT_EQ(r.director->totalKillTxt->text, "+4");
        EXPECT_EQ(r.director->totalKillRewardTxt->text, "+600");
        EXPECT_EQ(r.director->HeadShotKillTxt->text, "+2");
        EXPECT_EQ(r.director->HeadShotKillRewardTxt->text, "+90");
        // The sign stands before the number, so "%83" is read from its second character as 83.
        const int p = std::stoi(r.director->accuracyTxt->text.substr(1));
        EXPECT_EQ(r.director->accuracyTxt->text[0], '%');
        EXPECT_GE(p, 70);
        EXPECT_LE(p, 89);
        // The reward is the percentage times a factor from 0.80 to 1.19, in whole numbers rounded
        // down: 70 allows 56 to 83, 89 allows 71 to 105.
        EXPECT_GE(r.director->accuracyReward, p * 80 / 100);
        EXPECT_LE(r.director->accuracyReward, p * 119 / 100);
        // Eight coins of an eighth each: the remainder is not paid.
        EXPECT_EQ(r.director->playerWallet->GetCoins() - coinsBefore, 8 * (total / 8));

        // Closed: the wave's values back to 0, the rows hidden, the next wave under way.
        ASSERT_TRUE(r.runUntil([&] { return !r.report->activeSelf(); }, 10.0));
        EXPECT_EQ(r.director->totalKillsReward, 0);
        EXPECT_EQ(r.director->totalHeadShotReward, 0);
        EXPECT_EQ(r.director->currentWaveNPC, 0);
        EXPECT_EQ(r.director->elapsedTimePer, 0.0f);
        EXPECT_EQ(r.director->launchedWavedNPCs, 0);
        EXPECT_EQ(r.director->waveKills, 0);
        EXPECT_EQ(r.director->headShotKills, 0);
        for (const auto& row : r.rowObjects) EXPECT_FALSE(row->activeSelf()) << row->name();
        EXPECT_EQ(r.director->totalSurvivalKills, 4) << "the match totals take the quota";
        EXPECT_EQ(r.director->totalSurvialHeadShotKills, 2);
        EXPECT_EQ(r.director->currentWave, c.wave + 1);
        EXPECT_EQ(engine::test::linesExactly(log, "Starting New Wave"), 1);
    }
}

TEST(ZombieWaveReport, XpCountsEveryCompletedWavesKillsAndThisWavesHeadShots) {
    struct Case {
        const char* name;
        float multiplier;
        int storedBefore;
        int stored;
    };
    // 10 kills before, a wave of 15 with 3 head shots: 25 x 10 + 3 x 5 = 265.
    for (const Case& c : {Case{"plain", 1.0f, 0, 265}, Case{"multiplied", 1.5f, 0, 397}}) {
        SCOPED_TRACE(c.name);
        ReportRig r;
        // The multiplier is global, so it is set back to 1 at the end of the case for the tests
        // that follow.
        GameUtils::PlayerXpMultiplier = c.multiplier;
        // The report adds the wave's quota to the match's kills before it works out the XP. The
        // quota is therefore raised to 15 to get 10 + 15 = 25 kills.
        r.director->waveConfig[0].maxAllowedNpcs = 15;
        r.director->totalSurvivalKills = 10;
        engine::test::LogCapture log;
        r.report_(15, 3, 0, 0);
        ASSERT_TRUE(r.runUntil([&] { return r.director->StatsProfileInfo->GetPlayerXp() > 0; }, 10.0));
        // The multiplier applies to the whole sum and the fraction is dropped: 265 x 1.5 = 397.5
        // is stored as 397. The log line below shows 265 in both cases, as it is written with the
        // plain sum.
        EXPECT_EQ(r.director->StatsProfileInfo->GetPlayerXp(), c.stored);
        EXPECT_EQ(engine::test::linesExactly(log, "TOtal XP : 265"), 1);
        // The bar runs over 3 s with the XP before the multiplier, into the first rank (100).
        ASSERT_TRUE(r.runUntil([&] { return r.director->CurrentTotalXp->text == "<color=white>100</color>/100 Xp"; }, 5.0));
        GameUtils::PlayerXpMultiplier = 1.0f;
    }
}

TEST(ZombieWaveReport, TheRankUpPanelHoldsTheReportWhileItIsOpen) {
    ReportRig r;
    Ref<SceneObject> panelObj = r.rig.world.spawnObject("RankUp");
    panelObj->setActive(false);
    auto& rankUp = panelObj->add<RankShiftcontroller>();
    rankUp.RankProfiles = r.director->RankProfilesInfo;
    // The link has to be set before the report starts, because the report opens this panel itself
    // when the XP passes the target.
    r.director->RanksDisplayController = rankUp.self();
    r.director->totalSurvivalKills = 16;  // + 4: 200 XP, past the first rank's 100
    r.report_(4, 0, 0, 0);
    ASSERT_TRUE(r.runUntil([&] { return panelObj->activeSelf(); }, 15.0));
    EXPECT_GE(rankUp.previousRankXpGained, 100.0f);
    // The panel gets the running count at the moment the target is passed and what is left of the
    // sum. If the count stands at 104, the two values are 104 and 96. Their sum is fixed, while
    // the first depends on the frame.
    EXPECT_FLOAT_EQ(rankUp.previousRankXpGained + rankUp.previousRankXpBalance, 200.0f) << "v and target - v";
    // Longer than the 15 s within which the other tests expect a report to close, so a report that
    // is still open can only be waiting for this panel.
    r.rig.seconds(20.0);
    EXPECT_TRUE(r.report->activeSelf()) << "waiting for the panel";
    EXPECT_EQ(r.director->currentWave, 0);
    rankUp.CloseAndShowRewardPanel();
    ASSERT_TRUE(r.runUntil([&] { return !r.report->activeSelf(); }, 3.0));
    EXPECT_EQ(r.director->currentWave, 1);
}

TEST(ZombieWaveReport, TheXpPartEndsAfterASecondAtTheTopRankOrWithoutATarget) {
    struct Case {
        const char* name;
        int rank;
        int firstTarget;
        const char* line;
        bool error;
    };
    // Rank 49 stops the XP part although a target is set, and is logged as an ordinary line. At
    // rank 0 the target of 0 stops it, and that is logged as an error.
    for (const Case& c : {Case{"rank 49", 49, 100, " Maximum Rank Reached", false},
                          Case{"no target", 0, 0, "has no XP target", true}}) {
        SCOPED_TRACE(c.name);
        ReportRig r;
        engine::Prefs::setInt("PLAYER_RANK", c.rank);
        auto ranks = engine::AssetRef<RanksProfiles>::load("RanksTest");
        // All rows get the same target, so the result does not depend on which row the current
        // rank selects.
        for (RankAssets& row : ranks->RankXpModels) row.TargetXp = c.firstTarget;
        r.director->RankProfilesInfo = ranks;
        // PopulateStatsRankStats is run on its own here, without the report that would add the
        // quota first. The 4 kills set here are thus the whole sum: 4 x 10 = 40 XP.
        r.director->totalSurvivalKills = 4;
        engine::test::LogCapture log;
        const double start = engine::time();
        engine::RoutineHandle xp = r.director->startRoutine(r.director->PopulateStatsRankStats());
        ASSERT_TRUE(r.runUntil([&] { return xp.done(); }, 5.0));
        EXPECT_NEAR(engine::time() - start, 1.0, 0.05);
        if (c.error) {
            EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.line), 1);
            // Without a target there is no ratio to show, and the bar rests full.
            EXPECT_FLOAT_EQ(r.director->FillBarXp->fillAmount(), 1.0f);
        } else {
            EXPECT_EQ(engine::test::linesExactly(log, c.line), 1);
        }
        EXPECT_EQ(r.director->StatsProfileInfo->GetPlayerXp(), 40) << "the XP is stored all the same";
    }
}

TEST(ZombieWaveReport, TheFirstReportOpensTheWaveInfoPanelOnceTwoSecondsAfterItCloses) {
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        ReportRig r;
        // Set after the rig is built, since its constructor stores 1 under this key.
        engine::Prefs::setInt("WaveInfoPanel", key);
        Ref<SceneObject> info = r.rig.world.spawnObject("WaveInfo");
        info->setActive(false);
        r.director->waveIntroPanel = info;
        engine::test::LogCapture log;
        r.report_(4, 0, 0, 0);
        ASSERT_TRUE(r.runUntil([&] { return !r.report->activeSelf(); }, 15.0));
        const double closed = engine::time();
        // The result is left unused on purpose: with key 1 the panel must stay closed and the
        // whole 3 s run out. The next check decides both cases.
        r.runUntil([&] { return info->activeSelf(); }, 3.0);
        EXPECT_EQ(info->activeSelf(), key == 0);
        if (key == 0) {
            EXPECT_NEAR(engine::time() - closed, 1.7, 0.05) << "2 s after the closing began (it takes 0.3 s)";
            EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        }
        EXPECT_EQ(engine::test::linesExactly(log, "Starting New Wave"), 1) << "the next wave starts beneath it";
    }
}

TEST(ZombieWaveReport, TheFinalWaveEndsTheMatchInTheEndPanelOrTheTeamsResultScene) {
    for (bool team : {false, true}) {
        SCOPED_TRACE(team);
        ReportRig r(1);
        r.director->IsTDM = team;
        Ref<SceneObject> end = r.rig.world.spawnObject("EndPanel");
        end->setActive(false);
        r.director->victoryPanel = end;
        r.director->playersLobby = engine::AssetRef<MultiplayerPlayersLobby>::load("MultiplayerPlayersLobby");
        // Set to false first, so that true afterwards proves the director wrote the result.
        r.director->playersLobby->isMyTeamWinner = false;
        engine::test::LogCapture log;
        r.report_(4, 0, 0, 0);
        ASSERT_TRUE(r.runUntil([&] { return !r.report->activeSelf(); }, 15.0));
        // The closing began 0.3 s before the panel went off; the match ends 1.5 s after it began.
        r.rig.seconds(1.1);
        EXPECT_FALSE(r.director->isWaveSurvived);
        r.rig.seconds(0.2);
        r.rig.frames(2);
        EXPECT_EQ(engine::test::linesExactly(log, "All wave Completed"), 1);
        EXPECT_EQ(engine::test::linesExactly(log, team ? "ZombieMode_TDM_completed" : "ZombieMode_completed"), 1);
        EXPECT_EQ(engine::test::linesExactly(log, "Starting New Wave"), 0);
        if (team) {
            // Read through the asset and not through the director's link, because the director
            // goes away with its scene when the result scene loads.
            EXPECT_TRUE(engine::AssetRef<MultiplayerPlayersLobby>::load("MultiplayerPlayersLobby")->isMyTeamWinner);
            r.rig.frames(2);
            EXPECT_TRUE(engine::findObject("TDMWinZombieStandIn")) << "the result scene";
            EXPECT_FALSE(r.director) << "loaded as the only scene";
        } else {
            EXPECT_TRUE(r.director->isWaveSurvived);
            EXPECT_TRUE(end->activeSelf());
        }
    }
}

namespace zombie_report_test {

// The player's placement with one free spawn point 8 m east of the start.
Ref<PlayerPositinUpdater> placement(ReportRig& r, bool asDirectorLink) {
    Ref<SceneObject> point = r.rig.world.spawnObject("RevivePoint");
    point->transform().setPosition({8, 1, 0});
    point->add<SpawnPoint>();
    Ref<SceneObject> o = r.rig.world.spawnObject("Placement");
    o->setActive(false);
    auto& updater = o->add<PlayerPositinUpdater>();
    // Keeps the player at the start until the director moves him, so the change of position comes
    // from the relocation alone.
    updater.updateOnStart = false;
    updater.useYTransform = true;
    updater.fpsPlayer = r.rig.playerObj->transform();
    // With a single point in the list the choice is certain, and the tests can expect the player
    // at (8, 1, 0).
    updater.randomSpawnPoints = {point->transform()};
    o->setActive(true);
    // Without the link the director has to find the placement through
    // PlayerPositinUpdater::instance, which the test of the unlinked case relies on.
    if (asDirectorLink) r.director->positinUpdater = updater.self();
    return updater.self();
}

}  // namespace zombie_report_test

TEST(ZombieWaveDeath, TheRevivePanelComesAtAHundredthOfTheTimeAndThePlayerIsMovedToAFreePoint) {
    struct Case {
        const char* name;
        bool loadingScreen;
        float scale;
    };
    for (const Case& c : {Case{"in the match", false, 0.01f}, Case{"under the loading screen", true, 1.0f}}) {
        SCOPED_TRACE(c.name);
        ReportRig r;
        zombie_report_test::placement(r, true);
        Ref<SceneObject> revive = r.rig.world.spawnObject("RevivePanel");
        revive->setActive(false);
        r.director->revivePanel = revive;
        Ref<SceneObject> loading = r.rig.world.spawnObject("Loading");
        loading->setActive(c.loadingScreen);
        r.director->loadingScreen = loading;
        // The log line uses the index as it is, so 2 stays 2, while the report shows the same wave
        // as 3.
        r.director->currentWave = 2;
        engine::test::LogCapture log;
        r.director->ShowRevivePanel();
        EXPECT_EQ(engine::test::linesExactly(log, "ZombieSurvival_UserDied_WaveNo2"), 1) << "waves from 0 here";
        // 1.6 s is past the relocation at 1.5 s but before the panel at 3 s; the 1.5 s that follow
        // reach 3.1 s. The player is thus already moved when the panel appears.
        r.rig.seconds(1.6);  // real and scaled alike until the panel
        EXPECT_NEAR(engine::Vector3::distance(r.rig.playerObj->transform().position(), {8, 1, 0}), 0.0f, 0.01f);
        EXPECT_FALSE(revive->activeSelf());
        r.rig.seconds(1.5);
        EXPECT_TRUE(revive->activeSelf());
        // Under the loading screen the panel still opens but time keeps its normal scale, so the
        // slow motion cannot hold up the leaving.
        EXPECT_FLOAT_EQ(engine::timeScale(), c.scale);
        if (!c.loadingScreen) {
            // The physics step shrinks with the time scale, 0.01 x 0.022 = 0.00022, so the number
            // of steps per real second stays the same.
            EXPECT_FLOAT_EQ(engine::fixedStep(), 0.01f * 0.022f);
        }
    }
}

TEST(ZombieWaveDeath, ARevivePaysThePriceUnlessByVideoAndRefillsTheWeapon) {
    struct Case {
        const char* name;
        bool video;
        int coins;
        int after;
    };
    // The price is the default 3500: 5000 leaves 1500, and exactly 3500 is enough and leaves 0. A
    // revive by video leaves the wallet alone.
    for (const Case& c : {Case{"gold", false, 5000, 1500}, Case{"video", true, 5000, 5000},
                          Case{"gold at exactly the price", false, 3500, 0}}) {
        SCOPED_TRACE(c.name);
        ReportRig r;
        Ref<SceneObject> revive = r.rig.world.spawnObject("RevivePanel");
        r.director->revivePanel = revive;
        engine::Prefs::setInt("Coins", c.coins);
        r.rig.frames(30);  // the pistol drawn
        WeaponBehavior* held = r.rig.weapons->CurrentWeaponBehaviorComponent.get();
        ASSERT_TRUE(held);
        held->defaultAmmo = 90;  // the reserve it started with
        // Nearly empty, so that a count of 90 afterwards can only come from the refill.
        held->ammo = 1;
        engine::setTimeScale(0.01f);
        r.director->OnPlayerRevive(c.video);
        EXPECT_EQ(r.director->playerWallet->GetCoins(), c.after);
        EXPECT_FALSE(revive->activeSelf());
        EXPECT_EQ(engine::timeScale(), 1.0f);
        // A revive goes back to the 0.022 step of play, whereas Restart, GoToMainMenu and GameEnd
        // set 0.02.
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.022f);
        EXPECT_EQ(held->ammo, 90) << "refilled";
    }
}

TEST(ZombieWaveDeath, TheGoldReviveIsOfferedOnlyWithThePriceInTheWallet) {
    // One coin short, the exact price and well above it: the offer counts the price itself as
    // enough.
    for (int coins : {3499, 3500, 9000}) {
        SCOPED_TRACE(coins);
        ReportRig r;
        Ref<SceneObject> revive = r.rig.world.spawnObject("RevivePanel");
        revive->setActive(false);
        r.director->revivePanel = revive;
        r.director->reviveButtonGold = r.rig.world.spawnObject("Gold")->add<engine::Button>().self();
        r.director->reviveTxtAmount = r.rig.world.spawnObject("Price")->add<engine::Text>().self();
        engine::Prefs::setInt("Coins", coins);
        r.director->OnPlayerDeath();
        EXPECT_EQ(r.director->reviveButtonGold->interactable, coins >= 3500);
        EXPECT_EQ(r.director->reviveTxtAmount->text, "3500");
    }
}

TEST(ZombieWaveDeath, WithoutAPlacementThePlayerStaysAndOneLineSaysWhy) {
    ReportRig r;
    // The second half of the test depends on this: the only placement found must be the one
    // created there.
    ASSERT_FALSE(PlayerPositinUpdater::instance);
    const Vector3 before = r.rig.playerObj->transform().position();
    engine::test::LogCapture log;
    r.director->RelocatePlayer();
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no player placement"), 1);
    EXPECT_EQ(r.rig.playerObj->transform().position(), before);
    // Without a link of its own the director takes the scene's placement.
    zombie_report_test::placement(r, false);
    r.director->RelocatePlayer();
    EXPECT_NEAR(engine::Vector3::distance(r.rig.playerObj->transform().position(), {8, 1, 0}), 0.0f, 0.01f);
}

TEST(ZombieWaveDeath, MissingStatisticsSkipTheXpAndAMissingCoinCounterPaysNothing) {
    ReportRig r;
    r.director->StatsProfileInfo = {};
    // Removed at once and not at the end of the frame, so the report cannot find the counter when
    // it comes to pay.
    engine::destroyNow(r.coins->object());
    const int before = r.director->playerWallet->GetCoins();
    engine::test::LogCapture log;
    r.report_(4, 0, 400, 0);
    // Reaching wave 1 shows that neither gap stops the report: it logs one error for each, skips
    // that part and goes on.
    ASSERT_TRUE(r.runUntil([&] { return r.director->currentWave == 1; }, 20.0));
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no player statistics"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no coin counter"), 1);
    EXPECT_EQ(r.director->playerWallet->GetCoins(), before);
}

TEST(ZombieWavePause, PauseHoldsTimeAndAsksForAnInterstitial) {
    ReportRig r;
    engine::create("AppServices");
    r.rig.frames(2);
    // The recorder goes in after the services object has had two frames to start and before the
    // pause, so the request made by ShowPausePanel reaches it.
    Ref<AdsCallRecorder> ads = standInForAdsCore<AdsCallRecorder>();
    ASSERT_TRUE(ads);
    Ref<SceneObject> settings = r.rig.world.spawnObject("Settings");
    settings->setActive(false);
    r.director->SettingPanel = settings;
    // Gives the step a known value, so the last check can tell that neither pausing nor resuming
    // changed it.
    engine::setFixedStep(0.022f);
    r.director->ShowPausePanel(true);
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_EQ(engine::timeScale(), 0.0f);
    EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "Show_InterstitialAd"), 1);
    r.director->ShowPausePanel(false);
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.022f) << "the pause leaves the step";
}

TEST(ZombieWavePause, RestartAndMenuLeaveBehindTheLoadingScreenSixSecondsLater) {
    struct Case {
        const char* name;
        bool restart;
        const char* level;  // the selection's level; null: none selected
        const char* loads;  // the scene loaded; null: mend, nothing loaded
    };
    for (const Case& c : {Case{"restart", true, "ZombieL1", "ZombieTown"}, Case{"menu", false, "ZombieL1", "MainMenue"},
                          Case{"restart with no level", true, nullptr, nullptr}}) {
        SCOPED_TRACE(c.name);
        ReportRig r;
        auto selection = MenueSelectionStats::Shared();
        selection->selectedLevel = c.level ? engine::AssetRef<LevelDataFile>::load(c.level) : engine::AssetRef<LevelDataFile>();
        r.director->menuAssetFile = selection;
        Ref<SceneObject> loading = r.rig.world.spawnObject("Loading");
        loading->setActive(false);
        r.director->loadingScreen = loading;
        Ref<AIMotorController> enemy = r.rig.npc("Enemy", {0, 0, 10});
        // The leaving switches off the enemies that are registered, so the enemy needs time to get
        // on that list first.
        r.rig.frames(60);  // registered
        engine::setTimeScale(0.01f);
        engine::test::LogCapture log;
        if (c.restart)
            r.director->Restart();
        else
            r.director->GoToMainMenu();
        EXPECT_TRUE(loading->activeSelf());
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        EXPECT_FALSE(enemy->object().activeSelf()) << "enemies off";
        r.rig.seconds(2.9);
        // This falls at 2.9 s, and the 0.2 s after it pass the 3 s mark, where the time scale is
        // put back to 1 a second time.
        engine::setTimeScale(0.5f);  // whatever happens meanwhile, 3 s of real time restore it
        r.rig.seconds(0.2);
        EXPECT_EQ(engine::timeScale(), 1.0f);
        // 2.9 + 0.2 + 2.6 = 5.7 s, when the old scene must still be there; 0.4 s more makes 6.1 s,
        // past the load.
        r.rig.seconds(2.6);
        EXPECT_TRUE(engine::findObject("Director")) << "not before 6 s";
        r.rig.seconds(0.4);
        r.rig.frames(2);
        if (c.loads) {
            ASSERT_TRUE(engine::Scenes::active());
            EXPECT_EQ(engine::Scenes::active()->name(), c.loads);
        } else {
            // With no level there is no scene to load, so the director logs one error and takes
            // the loading screen away again, leaving the match playable.
            EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no level selected"), 1);
            EXPECT_FALSE(loading->activeSelf()) << "not left under the cover";
            EXPECT_EQ(engine::timeScale(), 1.0f);
        }
        // The selection is one shared object, so the level is cleared to keep it out of the
        // following cases and tests.
        MenueSelectionStats::Shared()->selectedLevel = {};
    }
}

TEST(ZombieWavePause, GivingUpOpensTheEndPanelAtNormalTime) {
    ReportRig r;
    Ref<SceneObject> end = r.rig.world.spawnObject("EndPanel");
    end->setActive(false);
    r.director->victoryPanel = end;
    // Time as the revive panel leaves it, scale 0.01 and step 0.00022, since giving up is chosen
    // from there. GameEnd has to restore both.
    engine::setTimeScale(0.01f);
    engine::setFixedStep(0.00022f);
    r.director->GameEnd();
    EXPECT_TRUE(end->activeSelf());
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
}

TEST(ZombieWavePause, TheAmmoGiftAddsThreeMagazinesToTheDefaultWeapon) {
    ReportRig r;
    // The weapon must be drawn before it counts as the current one, and that takes some frames.
    r.rig.frames(30);
    WeaponBehavior* held = r.rig.weapons->CurrentWeaponBehaviorComponent.get();
    ASSERT_TRUE(held);
    const int before = held->ammo;
    r.director->AddSomeAmmoToPlayer();
    // The gift is added to what is left and does not replace it: with 20 rounds and clips of 12
    // the count becomes 20 + 36 = 56.
    EXPECT_EQ(held->ammo, before + 3 * held->bulletsPerClip);
}
