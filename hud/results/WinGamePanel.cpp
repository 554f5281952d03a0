/*
 * Pays out a won mission and leads the player out of it. Enabling the panel resets the lobby
 * counts and schedules the payout routine and an ad. The routine credits the level part, unlocks
 * progress, counts the label up, then credits the kill and headshot coins. Its three stored parts
 * feed the double reward, which stays closed until the routine has finished. The leave buttons
 * restore normal time and show the loading screen; except for the paused home button, they load
 * the next scene after a delay.
 */
#include "hud/results/WinGamePanel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "services/ads/AdsHandler.h"

// DoubleReward is left out on purpose: it pays only from an earned rewarded video.
ENGINE_METHODS(WinGamePanel, StartSequence, ShowAdd, WatchVideoForDoubleReward, ShowDoubleReward, NextMission,
               RestartMission, PausedRestart, GotoMainMenue, PausedHome, DelayedNextMission, DelayedRestartMission,
               DelayedGoToMainMenue)
ENGINE_FIELDS(WinGamePanel, userRewardTxt, killRewardTxt, headShotRewardTxt, GeneralStatsDisplayPanel, LoadingScreen,
              doubleRewardButton, TotalHeadShotReward, TotalKillsReward, LeveReward)

namespace {

// Set together with time scale 1 when the panel is left.
constexpr float physicsStepAtFullSpeed = 0.02f;
constexpr float nextMissionDelay = 3.0f;
constexpr float restartDelay = 3.0f;
constexpr float homeDelay = 5.0f;
const char* const menuScene = "MainMenue";

// Coin sums are worked out in long long and narrowed only here, so a sum of 3,000,000,000 becomes
// 2,147,483,647 and does not wrap to a negative amount.
int clampToInt(long long v) {
    return static_cast<int>(std::clamp(v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// Nearest whole number, exact halves to the even neighbour.
long long roundHalfEven(double v) {
    // floor keeps rest between 0 and 1 for negative values too: 2.5 gives 2, 3.5 gives 4, and -2.5
    // has down -3 and rest 0.5, so the odd -3 moves up to -2.
    const double down = std::floor(v);
    const double rest = v - down;
    long long r = static_cast<long long>(down);
    if (rest > 0.5 || (rest == 0.5 && (r % 2 != 0))) ++r;
    return r;
}

}  // namespace

// Runs on each enable and closes the double reward again until the new payout is complete.
void WinGamePanel::onEnable() {
    // The breakdown starts after this enable and reads the lobby: this mission's counts first.
    GeneralMultiplayerStats* breakdown = GeneralStatsDisplayPanel.get();
    if (MultiplayerPlayersLobby* lobby = breakdown ? breakdown->Lobby.get() : nullptr) {
        lobby->ResetAll();
        lobby->AddPlayerKills(Level::totalKills);
        lobby->AddPlayerHeadShots(Level::headShots);
    }
    rewardCounted = false;
    if (engine::Button* button = doubleRewardButton.get()) button->interactable = false;
    // The method is passed by name, so renaming it means changing this string and the
    // ENGINE_METHODS list as well.
    callLater("StartSequence", startDelay);
    callLater("ShowAdd", adDelay);
    engine::Prefs::setInt("HasPlayedGameplay", 1);
}

void WinGamePanel::StartSequence() { startRoutine(WinPanelRoutine()); }

void WinGamePanel::ShowAdd() {
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
}

// The one way coins reach the wallet from this panel. Without a wallet the amount is dropped.
void WinGamePanel::Credit(long long coins) {
    PlayerWallet* wallet = playerWallet.get();
    if (!wallet) return;   // said once, when the routine began
    wallet->AddCoins(clampToInt(coins));
}

void WinGamePanel::ShowReward(long long value) {
    if (engine::Text* label = userRewardTxt.get()) label->text = std::to_string(value);
}

// A coroutine spread over many frames, so other code runs between its steps. The level part is
// credited before the count-up and the rest after it; a routine stopped in between has paid the
// level part alone.
engine::Routine WinGamePanel::WinPanelRoutine() {
    engine::logError("reward win");
    AchievementTracker::TrackMissionComplete();
    if (!playerWallet) engine::logError("WinGamePanel: playerWallet is not set; no coins credited");

    // Without a selected level (a level scene started without the menu) the level pays nothing and
    // no progress is written; the kill coins still count.
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueStats.get());
    currentLevel = level ? menueStats->selectedLevel : engine::AssetRef<LevelDataFile>();
    const bool replay = level && level->HasAlreadyPlayed();   // before this win marks it
    int levelPart = 0;
    if (level) {
        // Integer division, so a replay drops the remainder.
        levelPart = replay ? level->levelEndReward / replayDivisor : level->levelEndReward;
        if (replay) engine::logError("Level Played Before");
    }
    Credit(levelPart);
    LeveReward = levelPart;

    const PlayerWallet* wallet = playerWallet.get();
    // The cast comes before the multiplication, so the product is formed in 64 bits and can't
    // overflow int. Without a wallet there are no rates and the part is 0.
    const long long killCoins = wallet ? static_cast<long long>(wallet->killReward) * Level::totalKills : 0;
    const long long headShotCoins = wallet ? static_cast<long long>(wallet->headShotReward) * Level::headShots : 0;
    if (engine::Text* label = headShotRewardTxt.get()) label->text = std::to_string(headShotCoins);
    if (engine::Text* label = killRewardTxt.get()) label->text = std::to_string(killCoins);

    if (level) {
        if (const LevelDataFile* next = level->nextLevel.get()) next->UnlockLevel();
        if (const ModesAssetFile* mode = level->modeAssetFile.get()) mode->UpdatePlayedLevelsStatus(currentLevel);
    }

    // The count-up overshoots the level part by up to one step, for one frame.
    long long shown = 0;
    ShowReward(shown);
    // Advances one step per frame, so countUpStep must be positive for the loop to end. With a
    // level part of 500 and a step of 100 the label runs from 100 to 600 before the total replaces
    // it; a level part of 0 still shows one step.
    while (shown <= levelPart) {
        shown += countUpStep;
        ShowReward(shown);
        co_await engine::nextFrame();
    }
    ShowReward(levelPart + killCoins + headShotCoins);

    if (level) {
        if (AdsHandler* ads = AdsHandler::instance.get())
            ads->LogEvent("EP" + std::to_string(GameUtils::SelectedEpisodeNum) + "_Mission_" +
                          std::to_string(GameUtils::SelectedMissionNum) + "_Completed");
        // Marks the level only now, after replay was read above; marking it earlier would turn a
        // first win into a replay.
        level->SetLevelHasPlayed();
    }
    // The stored parts are clamped first and the credit is built from them, so DoubleReward later
    // works with the same amounts that were paid.
    TotalHeadShotReward = clampToInt(headShotCoins);
    TotalKillsReward = clampToInt(killCoins);
    Credit(static_cast<long long>(TotalHeadShotReward) + TotalKillsReward);
    co_await engine::nextFrame();

    // Only now are all three parts known: an earlier double reward would pay the level part alone.
    rewardCounted = true;
    if (engine::Button* button = doubleRewardButton.get()) button->interactable = true;
}

// ------------------------------------------------------------------------------------ double reward

void WinGamePanel::WatchVideoForDoubleReward() {
    if (!rewardCounted) {
        engine::logError("WinGamePanel: the reward is still being counted; no double reward yet");
        return;
    }
    AdsHandler::ShowRewardedThenGrant("WinGamePanel", *this, &WinGamePanel::DoubleReward);
}

// Adds twice the sum to what the routine already paid, so the mission yields three times its
// reward in all: for a sum of 700 it credits 1400 and the label runs from 700 to 2100.
void WinGamePanel::DoubleReward() {
    const long long sum = static_cast<long long>(TotalKillsReward) + LeveReward + TotalHeadShotReward;
    Credit(2 * sum);
    // Only the animation depends on the object being active; the coins are credited before this
    // check.
    if (object().activeInHierarchy())
        startRoutine(AnimateCoins(clampToInt(sum), clampToInt(3 * sum), doubleRewardSeconds));
}

// Runs the label animation alone and credits nothing.
void WinGamePanel::ShowDoubleReward(int startValue) {
    startRoutine(AnimateCoins(startValue, clampToInt(3LL * startValue), doubleRewardSeconds));
}

engine::Routine WinGamePanel::AnimateCoins(int start, int end, float duration) {
    double elapsed = 0.0;
    // A duration of zero or less skips the loop, so the division below never sees it, and the
    // label goes straight to the end value.
    while (elapsed < duration) {
        elapsed += engine::frameTime();
        const double t = std::clamp(elapsed / duration, 0.0, 1.0);
        // The difference is taken in double, where two far-apart int values can't overflow.
        ShowReward(roundHalfEven(start + (static_cast<double>(end) - start) * t));
        co_await engine::nextFrame();
    }
    ShowReward(end);
}

// ------------------------------------------------------------------------------------ buttons

void WinGamePanel::PrepareLeaving() {
    // Time scale and physics step are engine-wide, so a slowed or paused value would otherwise
    // outlast this panel.
    engine::setTimeScale(1.0f);
    engine::setFixedStep(physicsStepAtFullSpeed);
    if (engine::SceneObject* loading = LoadingScreen.get()) loading->setActive(true);
}

void WinGamePanel::NextMission() {
    PrepareLeaving();
    callLater("DelayedNextMission", nextMissionDelay);
}

void WinGamePanel::DelayedNextMission() {
    // The request is stored in GameUtils before the load, so it is already set when the menu scene
    // comes up.
    GameUtils::openSpecialScreenRequest = true;
    GameUtils::specialScreeToOpen = MenueScreenType::LevelSelectionScreenCampaign;
    engine::Scenes::load(menuScene);
}

void WinGamePanel::RestartMission() { Restart(); }
void WinGamePanel::PausedRestart() { Restart(); }

// With no scene to restart, the loading screen that PrepareLeaving opened is closed again and
// nothing is scheduled, so the player stays on the panel.
void WinGamePanel::Restart() {
    PrepareLeaving();
    if (RestartScene().empty()) {
        if (engine::SceneObject* loading = LoadingScreen.get()) loading->setActive(false);
        return;
    }
    callLater("DelayedRestartMission", restartDelay);
}

// The name of the level's environment value doubles as the scene name. An empty result means no
// selected level or no such scene.
std::string WinGamePanel::RestartScene() const {
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueStats.get());
    if (!level) return {};
    std::string scene = engine::enumName(level->environment);
    if (!engine::Scenes::exists(scene)) {
        engine::logError("WinGamePanel: the level's environment scene \"" + scene + "\" does not exist; no restart");
        return {};
    }
    return scene;
}

void WinGamePanel::DelayedRestartMission() {
    // Looked up again rather than remembered, since the selection could have changed during the 3
    // s delay.
    const std::string scene = RestartScene();
    if (scene.empty()) {
        if (engine::SceneObject* loading = LoadingScreen.get()) loading->setActive(false);
        return;
    }
    engine::Scenes::load(scene);
}

void WinGamePanel::GotoMainMenue() {
    PrepareLeaving();
    callLater("DelayedGoToMainMenue", homeDelay);
}

void WinGamePanel::DelayedGoToMainMenue() { engine::Scenes::load(menuScene); }

// Unlike GotoMainMenue, it loads the menu at once, without the 5 s wait.
void WinGamePanel::PausedHome() {
    PrepareLeaving();
    engine::Scenes::load(menuScene);
}
