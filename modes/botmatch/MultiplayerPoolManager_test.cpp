/*
 * Plays bot matches in a simulated world and checks what the director does to panels, labels, time
 * scale, shared lobby and scenes. DirectorRig covers the death-to-respawn path and measures it by
 * the moment the watcher is called back; EndRig covers the match end, tokens and pause, and reads
 * scene requests from a listener and the log. Fields are filled before the first world.frame(),
 * because that frame runs the director's start work. Several results live outside the rigs:
 * GameUtils statics, the shared lobby, the time scale and the scene-change list outlast a single
 * rig, so a test that depends on one should set it itself.
 */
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
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/tween/ui_tweens.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerFreeForAll.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"

// Stands in for the player's reset: notes the time the sequence ended and what the panels showed.
class RespawnWatcher : public engine::Behaviour {
    ENGINE_COMPONENT(RespawnWatcher, engine::Behaviour)

public:
    // Uses the scaled game clock, the same one respawnSeconds() takes its start from, so the two
    // can be subtracted.
    void Respawned() { ends.push_back(engine::time()); }
    std::vector<float> ends;
};
// The rig binds this method by the string "Respawned", so a rename has to be made here and in the
// bind call together.
ENGINE_METHODS(RespawnWatcher, Respawned)

namespace {

using engine::Ref;
using engine::SceneObject;

// A director wired for the respawn sequence alone. The world is declared first, so it is destroyed
// last, after the references into it.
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
        // The digits sit on the panel object itself, so they are on screen just while the panel is
        // active; the countdown test relies on this when it samples them.
        digits = panel->add<engine::Text>();
        panel->setActive(false);
        director->respawnPanel = panel;
        director->respawnTxt = digits;
        adMessage = world.spawnObject("AdLoading");
        adMessage->setActive(false);
        director->AdLoadingMsg = adMessage;
        rewardPanel = world.spawnObject("DeathReward");
        // The panels start hidden, so finding one active later proves that the sequence switched
        // it on.
        rewardPanel->setActive(false);
        director->deathrewardPanel = rewardPanel;
        world.frame();
    }

    // Starts one sequence and runs until its end event (or 20 s); the seconds it took.
    float respawnSeconds() {
        // Compares against the earlier count instead of clearing the list, so one rig can measure
        // several deaths in a row.
        const std::size_t before = watcher->ends.size();
        const float start = engine::time();
        director->ExecuteRespawnSequence();
        while (watcher->ends.size() == before && engine::time() < start + 20.0f) world.frame();
        // A sequence that never ends gives -1, which is far from both 6 and 10 and so fails the
        // caller's comparison instead of hanging the test.
        return watcher->ends.size() == before ? -1.0f : watcher->ends.back() - start;
    }
};

// Without an interstitial: 2 s, then the countdown 3-2-1-0 of one second each.
constexpr float plainRespawn = 6.0f;
// Four seconds of interstitial wait on top of the plain 6 s.
constexpr float withInterstitial = 10.0f;

// Runs several deaths per setting and tells from the duration whether the wait took place. With 3,
// deaths 3 and 6 take 10 s and the others 6 s; with 0 no death waits. The row for 4 expects no
// wait even on the fourth death, so the setting must not be read as a plain divisor for any value.
TEST(MultiplayerPoolManager, InterstitialWaitFollowsTheDeathCountSetting) {
    struct Case { int everyNth; std::vector<bool> waits; };
    for (const Case& c : {Case{1, {true, true, true}}, Case{2, {false, true, false, true}},
                          Case{3, {false, false, true, false, false, true}}, Case{0, {false, false}},
                          Case{4, {false, false, false, false}}}) {
        SCOPED_TRACE(c.everyNth);
        // A new rig per setting starts the death count at 0 again; a count carried over would
        // shift which deaths wait.
        DirectorRig rig;
        GameUtils::Latest_MP_ShowAdAfterDeathCount = c.everyNth;
        for (std::size_t death = 0; death < c.waits.size(); ++death) {
            SCOPED_TRACE(death + 1);
            // The end is noticed on a frame, not at the exact second, hence the tolerance of 0.05
            // s.
            EXPECT_NEAR(rig.respawnSeconds(), c.waits[death] ? withInterstitial : plainRespawn, 0.05f);
        }
        // Deaths without a wait are counted too, otherwise a setting of 2 or 3 could never come
        // due.
        EXPECT_EQ(rig.director->currentDeaths, static_cast<int>(c.waits.size()));
    }
}

// Follows one death through its visible stages: ad message, reward panel, digits, then everything
// closed again.
TEST(MultiplayerPoolManager, RespawnShowsTheCountdownAndTheRewardPanelAfterTheAdWait) {
    DirectorRig rig;
    engine::LogCapture log;
    rig.director->ExecuteRespawnSequence();
    rig.world.frame();
    EXPECT_TRUE(rig.adMessage->activeSelf());
    EXPECT_TRUE(log.contains("Requesting Ad"));
    EXPECT_TRUE(log.contains("Showing ad on 1st Death"));
    // Just past the 4 s wait and still inside the 2 s pause before the countdown, so no digit has
    // been missed when the sampling below begins.
    rig.world.runUntil(engine::unscaledTime() + 4.1);
    EXPECT_FALSE(rig.adMessage->activeSelf());
    EXPECT_TRUE(rig.rewardPanel->activeSelf());
    std::string shown;  // each digit once, as the countdown changes it
    // Bounds the loop in case the end event never comes; about 6 s are left at this point.
    const double giveUp = engine::unscaledTime() + 10.0;
    while (rig.watcher->ends.empty() && engine::unscaledTime() < giveUp) {
        rig.world.frame();
        // Adds a digit when it differs from the last one noted, so many frames showing 3 count
        // once and the result reads 3210. The panel check keeps out text left on the hidden label.
        // The label must hold at least one character while the panel is active, since back() needs
        // one.
        if (rig.panel->activeSelf() && (shown.empty() || shown.back() != rig.digits->text.back())) shown += rig.digits->text;
    }
    EXPECT_EQ(shown, "3210");
    EXPECT_FALSE(rig.panel->activeSelf());
    // This flag must drop at the end, because a sequence still marked as running would turn the
    // next death away.
    EXPECT_FALSE(rig.director->SequenceExecuted);
}

TEST(MultiplayerPoolManager, OneSequenceAtATimeAndNoneInABattleRoyale) {
    DirectorRig rig;
    // Without the interstitial a sequence lasts 6 s, so the 12 s waits below would also reveal one
    // that was started late.
    GameUtils::Latest_MP_ShowAdAfterDeathCount = 0;
    rig.director->ExecuteRespawnSequence();
    rig.world.runFrames(60);
    rig.director->ExecuteRespawnSequence();  // a second death while the first sequence runs
    rig.world.runUntil(engine::unscaledTime() + 12.0);
    EXPECT_EQ(rig.watcher->ends.size(), 1u);
    // The refused call must not count as a death either, or it would move the next interstitial
    // forward.
    EXPECT_EQ(rig.director->currentDeaths, 1);

    // The first sequence is over by now, so the mode flag is the reason that this call does
    // nothing: neither the end count nor the death count moves.
    rig.director->isBattleRoyl = true;
    rig.director->ExecuteRespawnSequence();
    rig.world.runUntil(engine::unscaledTime() + 12.0);
    EXPECT_EQ(rig.watcher->ends.size(), 1u);
    EXPECT_EQ(rig.director->currentDeaths, 1);
}

// Covers two deaths on one rig: one offline with the panels in place, one online with the optional
// objects missing.
TEST(MultiplayerPoolManager, NoNetworkSkipsTheAdWaitAndMissingPanelsAreSkipped) {
    DirectorRig rig;
    engine::test::TempFolder folder;
    engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    platform.setReachability(engine::Reachability::NotReachable);
    // Offline, the death takes the short path and the reward panel stays hidden, as that panel
    // belongs to the interstitial wait.
    EXPECT_NEAR(rig.respawnSeconds(), plainRespawn, 0.05f);
    EXPECT_FALSE(rig.rewardPanel->activeSelf());

    // A local network counts as reachable, so the second death waits again and takes 10 s.
    platform.setReachability(engine::Reachability::LocalNetwork);
    rig.director->AdLoadingMsg = nullptr;
    rig.director->deathrewardPanel = nullptr;
    // With no panel and no label to write to, the sequence must still keep its full timing and
    // reach its end event.
    rig.director->respawnPanel = nullptr;
    rig.director->respawnTxt = nullptr;
    engine::LogCapture log;
    EXPECT_NEAR(rig.respawnSeconds(), withInterstitial, 0.05f);
    EXPECT_TRUE(log.contains("No Death reward panel"));
}

// ---------------------------------------------------------------- start, end, tokens, pause

// Counts the requests of the result scenes and the menu: loads that happened, and the lines of a
// build that does not have the scene (the director then stays in the match).
std::vector<std::string> directorSceneChanges;
// Installed by address and so has no rig to write to; that is why the list is at namespace scope
// and EndRig empties it.
void directorNoteSceneChange(const std::string& change) { directorSceneChanges.push_back(change); }

// A director with the panels, labels and bars that the match end and the token count write to.
// Tests may read the public references directly, as they point to the same objects the director
// holds.
struct EndRig {
    engine::test::World world;
    Ref<MultiplayerPoolManager> director;
    Ref<SceneObject> victoryPanel, victoryBanner, defeatBanner, loading, settings;
    Ref<engine::Text> scoreA, scoreB, enemyTokens, companionTokens;
    Ref<engine::Image> enemyBar, companionBar;
    engine::AssetRef<MultiplayerPlayersLobby> lobby = MultiplayerPlayersLobby::Shared();
    int completions = 0;

    explicit EndRig(MultiplayerModeType mode) {
        // The list outlives the rigs, and a load noted by an earlier test would otherwise be
        // counted here.
        directorSceneChanges.clear();
        engine::Scenes::setChangeListener(&directorNoteSceneChange);
        director = world.spawn<MultiplayerPoolManager>("Director");
        director->mode = mode;
        director->multiplayerPoolLobby = lobby;
        // Captures the rig's own address, so the rig has to stay where it was built. The count
        // shows whether the bots would be told to remove themselves once or twice.
        director->onMultiplayerSequenceComplete.add([this] { ++completions; });
        auto hidden = [this](const char* name) {
            Ref<SceneObject> o = world.spawnObject(name);
            o->setActive(false);
            return o;
        };
        victoryPanel = hidden("VictoryPanel");
        victoryBanner = hidden("Victory");
        defeatBanner = hidden("Defeat");
        loading = hidden("Loading");
        settings = hidden("Settings");
        director->victoryPanel = victoryPanel;
        director->victoryTxt = victoryBanner;
        director->defeatTxt = defeatBanner;
        director->LoadingScreen = loading;
        director->SettingPanel = settings;
        Ref<SceneObject> labels = world.spawnObject("Labels");
        scoreA = director->teamAKIlls = labels->add<engine::Text>().self();
        scoreB = director->teamBKills = world.spawnObject("ScoreB")->add<engine::Text>().self();
        enemyTokens = director->EnemyTokensTxt = world.spawnObject("EnemyTokens")->add<engine::Text>().self();
        companionTokens = director->CompanionTokensTxt = world.spawnObject("CompanionTokens")->add<engine::Text>().self();
        enemyBar = director->FillTokenBarEnemy = world.spawnObject("EnemyBar")->add<engine::Image>().self();
        companionBar = director->FillTokenBarCompanion = world.spawnObject("CompanionBar")->add<engine::Image>().self();
        // The lobby is a shared asset, so a win from the previous rig would still be in it and
        // could make a missing result look right.
        lobby->isMyTeamWinner = false;
        // Keeps the selected mode's name in step with the director's mode; the tests expect the
        // completion line to begin with this enum name.
        GameUtils::ModeSelectedName = std::string(engine::enumName(mode));
        // The result scenes exist: the rig stays when the director loads one.
        std::vector<SceneObject*> rigObjects;
        // Collected after the last spawn above. An object that a test spawns later is not in this
        // list and would not be kept when the director loads a scene.
        engine::allObjects(rigObjects);
        for (SceneObject* o : rigObjects) engine::keepAcrossLoads(*o);
        world.frame();
    }
    // The listener is global. It is removed before the members are destroyed, so taking the world
    // down adds nothing to the list.
    ~EndRig() { engine::Scenes::setChangeListener(nullptr); }

    // The requests of `scene`: a load, or the line of a build without it.
    int sceneRequests(const engine::LogCapture& log, const std::string& scene) const {
        int n = 0;
        // First source: loads that took place, matched by the scene's name anywhere in the change
        // text.
        for (const std::string& change : directorSceneChanges)
            if (change.find(scene) != std::string::npos) ++n;
        // Second source: the log line for a scene the build does not have. Adding both lets the
        // same expectation hold whether or not the result scenes are in the build.
        for (const engine::LogLine& line : log.lines())
            if (line.text.find("no scene named \"" + scene + "\"") != std::string::npos) ++n;
        return n;
    }
};

// Counts lines equal to the whole text, where contains() could tell that a line is there but not
// that it was written twice.
int directorLines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.text == text) ++n;
    return n;
}

// Timeline in real seconds: 0 to 4 slow motion, at 4 the panel, banner and completion call, at 9
// the completion line and the result scene. The checks stand just before and just after each
// border, at 3.9 and 4.1, then 8.9 and 9.2.
TEST(MultiplayerPoolManager, TeamMatchEndSlowsForFourRealSecondsThenLoadsTheResultFiveSecondsLater) {
    // The first field goes straight into GameEnded(), where true means that the player's team
    // lost; the second is the result expected in the lobby and on the banners.
    struct Case { bool teamALost; bool winner; const char* line; };
    for (const Case& c : {Case{true, false, "Team B wins"}, Case{false, true, "Team A wins"}}) {
        SCOPED_TRACE(c.line);
        EndRig rig(MultiplayerModeType::TeamDeathMatch);
        engine::LogCapture log;
        // Measured on the unscaled clock; at a scale of 0.1, four real seconds are just 0.4 s of
        // game time.
        const double start = engine::unscaledTime();
        rig.director->GameEnded(c.teamALost);
        EXPECT_TRUE(rig.director->gameEnded);
        rig.world.runUntil(start + 3.9);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        // The physics step shrinks with the time scale: 0.022 x 0.1 = 0.0022.
        EXPECT_NEAR(engine::fixedStep(), 0.0022f, 1e-6f);
        EXPECT_FALSE(rig.victoryPanel->activeSelf());
        rig.world.runUntil(start + 4.1);
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        // The end restores a step of 0.022, while leaving the pause gives 0.02; the two paths do
        // not share a value.
        EXPECT_NEAR(engine::fixedStep(), 0.022f, 1e-6f);
        EXPECT_TRUE(rig.victoryPanel->activeSelf());
        EXPECT_EQ(rig.completions, 1);
        EXPECT_EQ(rig.victoryBanner->activeSelf(), c.winner);
        EXPECT_EQ(rig.defeatBanner->activeSelf(), !c.winner);
        EXPECT_EQ(rig.lobby->isMyTeamWinner, c.winner);
        EXPECT_TRUE(log.contains(c.line));
        rig.world.runUntil(start + 8.9);
        EXPECT_FALSE(log.contains("TeamDeathMatch_Completed"));
        EXPECT_EQ(rig.sceneRequests(log, "TDMWin"), 0);
        rig.world.runUntil(start + 9.2);
        EXPECT_EQ(directorLines(log, "TeamDeathMatch_Completed"), 1);
        EXPECT_EQ(rig.sceneRequests(log, "TDMWin"), 1);
    }
}

// A pool may report its limit while the end sequence is already running; the later report must
// change neither the winner nor the number of events.
TEST(MultiplayerPoolManager, TwoEndTriggersInOneSlowMotionWindowEndTheMatchOnce) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    engine::LogCapture log;
    const double start = engine::unscaledTime();
    rig.director->GameEnded(false);  // the enemy side reaches its limit...
    rig.world.runUntil(start + 2.0);
    rig.director->GameEnded(true);  // ...and the player's side too, while time still crawls
    // Late enough to catch a second run: one started at 2 s would finish at 2 + 9 = 11 s.
    rig.world.runUntil(start + 12.0);
    EXPECT_EQ(directorLines(log, "TeamDeathMatch_Completed"), 1);
    EXPECT_EQ(rig.sceneRequests(log, "TDMWin"), 1);
    EXPECT_EQ(rig.completions, 1);
    EXPECT_TRUE(rig.lobby->isMyTeamWinner);  // the first trigger decided
    EXPECT_FALSE(rig.defeatBanner->activeSelf());
}

// The end's slow motion is undone by its own routine; a match left while time still crawls (its
// scene unloaded, or the director switched off) must not hand a tenth of the speed to what follows.
TEST(MultiplayerPoolManager, AMatchLeftDuringTheEndsSlowMotionGivesNormalTimeBack) {
    // Destroying and switching off are tried separately, since the end routine stops in both cases
    // and cannot restore time itself.
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "director destroyed" : "director switched off");
        EndRig rig(MultiplayerModeType::TeamDeathMatch);
        const double start = engine::unscaledTime();
        rig.director->GameEnded(false);
        rig.world.runUntil(start + 1.0);
        // An assertion that stops the test, because without slow motion in force the checks for
        // normal time below would pass and prove nothing.
        ASSERT_FLOAT_EQ(engine::timeScale(), 0.1f);
        if (destroyed)
            engine::destroyNow(rig.director->object());
        else
            rig.director->object().setActive(false);
        rig.world.frame();
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        EXPECT_NEAR(engine::fixedStep(), 0.022f, 1e-6f);
    }
}

// Switched off before its match ends, a director leaves the time scale to whoever set it.
TEST(MultiplayerPoolManager, ADirectorLeftOutsideTheEndKeepsThePausesTimeScale) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    rig.director->ShowPausePanel(true);
    // No end has begun, so the director has no slow motion of its own to undo; resetting the scale
    // here would cancel the pause.
    rig.director->object().setActive(false);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0f);
}

// In a head hunt the token counts decide, not the argument of GameEnded(). All three cases pass
// false, yet 3 to 1 wins, 1 to 3 loses and 2 to 2 shows neither banner and leaves the lobby
// without a win.
TEST(MultiplayerPoolManager, HeadHuntEndsWhenASideHoldsEveryTokenAndEqualCountsNameNoWinner) {
    struct Case { int companions, enemies; bool victory, defeat, winner; };
    for (const Case& c : {Case{3, 1, true, false, true}, Case{1, 3, false, true, false}, Case{2, 2, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.companions) + " : " + std::to_string(c.enemies));
        EndRig rig(MultiplayerModeType::HeadHunt);
        engine::LogCapture log;
        // Above the highest count used here, 3, so that picking up tokens does not end the match
        // before the explicit call.
        rig.director->TotalCollectableTokens = 4;
        for (int i = 0; i < c.companions; ++i) rig.director->CompanionsCollectedToken(false);
        for (int i = 0; i < c.enemies; ++i) rig.director->EnemyCollectedToken(false);
        EXPECT_FALSE(rig.director->gameEnded);  // nobody holds the four tokens
        rig.director->GameEnded(false);        // a side's death limit ends it instead
        rig.world.runUntil(engine::unscaledTime() + 10.0);
        EXPECT_EQ(rig.victoryBanner->activeSelf(), c.victory);
        EXPECT_EQ(rig.defeatBanner->activeSelf(), c.defeat);
        EXPECT_EQ(rig.lobby->isMyTeamWinner, c.winner);
        // The team A label carries the enemies' count and the team B label the companions' count.
        EXPECT_EQ(rig.scoreA->text, std::to_string(c.enemies));
        EXPECT_EQ(rig.scoreB->text, std::to_string(c.companions));
        EXPECT_EQ(directorLines(log, "HeadHunt_Completed"), 1);
        EXPECT_EQ(rig.sceneRequests(log, "HeadHuntWin"), 1);
    }
}

// With a total of 4, a bar shows count / total: 1 enemy token gives 0.25 and 3 companion tokens
// give 0.75.
TEST(MultiplayerPoolManager, TokensShowTheirCountsAndBarsAndTheExactTotalEndsTheHunt) {
    EndRig rig(MultiplayerModeType::HeadHunt);
    engine::LogCapture log;
    rig.director->TotalCollectableTokens = 4;
    rig.director->EnemyCollectedToken(true);  // taking back from nothing stays at 0
    EXPECT_EQ(rig.director->TokensCollectedEnemies, 0);
    EXPECT_EQ(rig.enemyTokens->text, "0");
    rig.director->EnemyCollectedToken(false);
    for (int i = 0; i < 3; ++i) rig.director->CompanionsCollectedToken(false);
    EXPECT_EQ(rig.enemyTokens->text, "1");
    EXPECT_EQ(rig.companionTokens->text, "3");
    EXPECT_FLOAT_EQ(rig.enemyBar->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(rig.companionBar->fillAmount(), 0.75f);
    EXPECT_FALSE(rig.director->gameEnded);
    // Brings the companions to exactly 4. The end starts inside this call, so the next check needs
    // no frame in between.
    rig.director->CompanionsCollectedToken(false);  // the fourth
    EXPECT_TRUE(rig.director->gameEnded);
    EXPECT_TRUE(log.contains("All Tokens Collected"));
    // The counts are now 4 to 2. The winner must remain the companions' side, and no second end
    // may start.
    rig.director->EnemyCollectedToken(false);  // a late pick-up changes the counts only
    rig.world.runUntil(engine::unscaledTime() + 10.0);
    EXPECT_TRUE(rig.lobby->isMyTeamWinner);
    EXPECT_TRUE(rig.victoryBanner->activeSelf());
    EXPECT_EQ(directorLines(log, "HeadHunt_Completed"), 1);
    EXPECT_EQ(rig.sceneRequests(log, "HeadHuntWin"), 1);
}

// GameEnded(false) would be a win in a team match; here the lobby and both banners must stay
// without a result, although the victory panel still opens.
TEST(MultiplayerPoolManager, FreeForAllEndNamesNoWinnerAndOtherModesLoadNothing) {
    struct Case { MultiplayerModeType mode; const char* scene; };
    for (const Case& c : {Case{MultiplayerModeType::FreeForAll, "FFAWin"}, Case{MultiplayerModeType::CaptureTheFlag, ""}}) {
        SCOPED_TRACE(engine::enumName(c.mode));
        EndRig rig(c.mode);
        engine::LogCapture log;
        rig.director->GameEnded(false);
        rig.world.runUntil(engine::unscaledTime() + 10.0);
        EXPECT_FALSE(rig.lobby->isMyTeamWinner);
        EXPECT_FALSE(rig.victoryBanner->activeSelf());
        EXPECT_FALSE(rig.defeatBanner->activeSelf());
        EXPECT_TRUE(rig.victoryPanel->activeSelf());
        EXPECT_EQ(directorLines(log, std::string(engine::enumName(c.mode)) + "_Completed"), 1);
        // Checks the three result scenes together, so that loading the wrong one fails as well as
        // not loading the right one.
        for (const char* scene : {"TDMWin", "FFAWin", "HeadHuntWin"}) {
            EXPECT_EQ(rig.sceneRequests(log, scene), std::string(scene) == c.scene ? 1 : 0) << scene;
        }
    }
}

// At a scale of 0.25, a countdown on the game clock would need 3 / 0.25 = 12 real seconds, so a
// result near 3 proves that it runs on real time.
TEST(MultiplayerPoolManager, StartCountdownTakesThreeRealSecondsUnderAReducedTimeScale) {
    engine::test::World world;
    Ref<MultiplayerPoolManager> director = world.spawn<MultiplayerPoolManager>("Director");
    Ref<SceneObject> starting = world.spawnObject("MatchStarting");
    starting->setActive(false);
    director->matchStarting = starting;
    director->matchStartTime = world.spawnObject("Digits")->add<engine::Text>().self();
    std::vector<double> ends;
    int starts = 0;
    director->onMultiplayerSequenceStart.add([&] { ++starts; });
    director->onMultiplayerSequenceEnd.add([&] { ends.push_back(engine::unscaledTime()); });
    world.frame();
    engine::LogCapture log;
    engine::setTimeScale(0.25f);
    director->startRoutine(director->InitiateMatch());
    // No frame has passed since startRoutine(), so the start event has to fire before the
    // routine's first wait.
    EXPECT_EQ(starts, 1);
    double shownAt = -1.0;
    std::string digits;
    while (ends.empty() && engine::unscaledTime() < 20.0) {
        world.frame();
        // Timing begins when the panel appears, not when the routine starts, which leaves out the
        // steps that come before the countdown.
        if (starting->activeSelf() && shownAt < 0) shownAt = engine::unscaledTime();
        if (starting->activeSelf() && (digits.empty() || digits.back() != director->matchStartTime->text.back()))
            digits += director->matchStartTime->text;
    }
    ASSERT_EQ(ends.size(), 1u);
    // Three steps of one second show 2, 1 and 0; the step count itself is not displayed.
    EXPECT_EQ(digits, "210");
    EXPECT_NEAR(ends[0] - shownAt, 3.0, 0.05);
    EXPECT_FALSE(starting->activeSelf());
    EXPECT_TRUE(log.contains("Multiplayer sequence ended"));
    // The time scale is global, so it is put back for whatever runs next.
    engine::setTimeScale(1.0f);
}

TEST(MultiplayerPoolManager, StartActivatesEveryMapsPoolsAtTheRanksDifficultyAndZeroesThePlayersCounts) {
    engine::test::World world;
    // The saved rank the director should pick up through its rank asset; the same 7 is expected as
    // the difficulty level below.
    engine::Prefs::setInt(std::string(engine::enumName(RANKS_KEYS::PLAYER_RANK)), 7);
    Ref<DifficultyScaler> difficulty = world.spawn<DifficultyScaler>("Difficulty");
    Ref<MultiplayerPool> companions = world.spawn<MultiplayerPool>("Companions");
    Ref<MultiplayerPool> enemies = world.spawn<MultiplayerPool>("Enemies");
    // Switched off beforehand, so that finding the pools active proves the start did it.
    companions->object().setActive(false);
    enemies->object().setActive(false);
    Ref<MultiplayerMap> map = world.spawn<MultiplayerMap>("Map");
    map->companionPool = companions;
    map->NpcPool = enemies;
    engine::AssetRef<MultiplayerPlayersLobby> lobby = MultiplayerPlayersLobby::Shared();
    // Counts other than 0, left as if by a previous match, make the reset visible.
    lobby->PlayerKills = 4;
    lobby->PlayerDeaths = 2;
    lobby->PlayerHeadShots = 1;
    lobby->isMyTeamWinner = true;  // a won match before, restarted without the lobby
    Ref<MultiplayerFreeForAll> director = world.spawn<MultiplayerFreeForAll>("Director");  // the variant starts alike
    // The empty entry checks that a missing map in the list is passed over without stopping the
    // start.
    director->multiplayerMapPools = {map, nullptr};
    director->playerRank = engine::AssetRef<RanksProfiles>::load("RanksTest");
    director->multiplayerPoolLobby = lobby;
    world.frame();
    EXPECT_TRUE(companions->object().activeSelf());
    EXPECT_TRUE(enemies->object().activeSelf());
    EXPECT_EQ(difficulty->currentLevel, 7);
    EXPECT_EQ(lobby->PlayerKills, 0);
    EXPECT_EQ(lobby->PlayerDeaths, 0);
    EXPECT_EQ(lobby->PlayerHeadShots, 0);
    EXPECT_FALSE(lobby->isMyTeamWinner) << "no winner before the match has ended";
    // The instance is declared on the base class, yet it has to point to the derived director that
    // woke here.
    EXPECT_EQ(MultiplayerPoolManager::instance.get(), director.get());
}

TEST(MultiplayerPoolManager, ScoreLabelsTargetAndThePlayersPlaceWithItsTween) {
    engine::test::World world;
    Ref<MultiplayerPoolManager> director = world.spawn<MultiplayerPoolManager>("Director");
    director->TargetKillsTxt = world.spawnObject("Target")->add<engine::Text>().self();
    director->playerRankTxt = world.spawnObject("Place")->add<engine::Text>().self();
    auto& pulse = director->playerRankTxt->object().add<engine::TweenComponent>();
    pulse.kind = engine::TweenComponent::Kind::Scale;
    pulse.endValue = {1.5f, 1.5f, 1.5f};
    pulse.duration = 0.5f;
    // With automatic play off, the tween can run only when something starts it, which is what the
    // two isPlaying() checks compare.
    pulse.autoPlay = false;
    world.frame();
    director->SetUpTargetKillsText(20);
    EXPECT_EQ(director->TargetKillsTxt->text, "TARGTET : <color=yellow>20</color>");
    // Writing the target must leave the tween alone; it belongs to the player's place.
    EXPECT_FALSE(pulse.isPlaying());
    director->UpdatePlayerRank(3);
    EXPECT_EQ(director->playerRankTxt->text, "3");
    EXPECT_TRUE(pulse.isPlaying());
    director->TargetKillsTxt = nullptr;  // optional: nothing to write
    director->SetUpTargetKillsText(5);
}

TEST(MultiplayerPoolManager, PauseHoldsTimeAndPhysicsAndResumeGivesThemBack) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    rig.director->ShowPausePanel(true);
    EXPECT_TRUE(rig.settings->activeSelf());
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0f);
    // The physics step is set to 0 along with the time scale, so code that leaves the pause has to
    // restore both.
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.0f);
    rig.director->ShowPausePanel(false);
    EXPECT_FALSE(rig.settings->activeSelf());
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
}

// Home from the pause panel: the physics step the pause set to 0 comes back, or the menu and the
// next match would run without physics.
TEST(MultiplayerPoolManager, HomeFromThePauseRestoresTimeAndPhysicsAndLoadsTheMenuThreeSecondsLater) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    engine::LogCapture log;
    rig.director->ShowPausePanel(true);
    const double start = engine::unscaledTime();
    rig.director->PausedHome();
    EXPECT_TRUE(rig.loading->activeSelf());
    // Time returns in the call itself, before the 3 s delay, not when the menu loads.
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    rig.world.runUntil(start + 2.9);
    EXPECT_EQ(rig.sceneRequests(log, "MainMenue"), 0);
    rig.world.runUntil(start + 3.1);
    EXPECT_EQ(rig.sceneRequests(log, "MainMenue"), 1);
}

TEST(MultiplayerPoolManager, RestartWithoutASelectedLevelStaysInTheMatchWithALine) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    engine::AssetRef<MenueSelectionStats> stats = MenueSelectionStats::Shared();
    // With no level selected there is no environment scene to name, which is the case this test
    // needs.
    stats->selectedLevel = {};
    rig.director->menueSelectionStats = stats;
    engine::LogCapture log;
    rig.director->ShowPausePanel(true);
    rig.director->PausedRestart();
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    EXPECT_TRUE(rig.loading->activeSelf());
    // The loading screen opens at once; by 5.2 s the delayed restart has found nothing to load and
    // must have closed it again, or it would cover the match that goes on.
    rig.world.runUntil(engine::unscaledTime() + 5.2);
    EXPECT_TRUE(log.contains("no level selected to load"));
    EXPECT_FALSE(rig.loading->activeSelf());
    // An empty list shows that no scene change of any kind took place.
    EXPECT_TRUE(directorSceneChanges.empty());
}

TEST(MultiplayerPoolManager, NextMissionAsksTheMenuForTheCampaignLevels) {
    EndRig rig(MultiplayerModeType::TeamDeathMatch);
    engine::LogCapture log;
    // Cleared first, so that finding it true comes from the call below.
    GameUtils::openSpecialScreenRequest = false;
    rig.director->DelayedNextMission();
    // The request is in place before the menu is loaded, so the menu can find it when it starts.
    EXPECT_TRUE(GameUtils::openSpecialScreenRequest);
    EXPECT_EQ(GameUtils::specialScreeToOpen, MenueScreenType::LevelSelectionScreenCampaign);
    rig.world.frame();
    EXPECT_EQ(rig.sceneRequests(log, "MainMenue"), 1);
    // The flag is static and would otherwise reach the next test that looks at it.
    GameUtils::openSpecialScreenRequest = false;
}

}  // namespace
