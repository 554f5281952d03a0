/*
 * Directs a bot match from activating its maps to loading the result scene. InitiateMatch runs the
 * countdown between the start and end events of the intro; score and token calls then write the
 * labels, and each token call also tests for the end. GameEnded and ExecuteRespawnSequence each
 * start a routine behind a flag, so repeated calls do not overlap. Slow motion, pause and leaving
 * all change the global time scale and physics step, which have to be set together.
 */
#include "modes/botmatch/MultiplayerPoolManager.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/NPCRegistry.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "services/ads/AdsHandler.h"

// RespawnPlayerToNewPosition, DelayedRestartMission and DelayedGoToMainMenue are also reached
// through callLater by name, so renaming one means changing its string too.
ENGINE_METHODS(MultiplayerPoolManager, ActivateAllPools, InitiateMatch, ExecuteRespawnSequence,
               RespawnPlayerToNewPosition, GameEnded, SetTeamAKills, SetTeamBKills, SetUpTargetKillsText,
               UpdatePlayerKills, UpdatePlayerRank, EnemyCollectedToken, CompanionsCollectedToken,
               UpdateTokenInterface, IsAllTockensCollected, ShowPausePanel, PausedRestart, PausedHome, GotoMainMenue,
               RestartMission, DelayedNextMission, DelayedRestartMission, DelayedGoToMainMenue)
ENGINE_FIELDS(MultiplayerPoolManager, isBattleRoyl, deathrewardPanel, mode, onMultiplayerSequenceStart,
              onMultiplayerSequenceEnd, playerComponent, MatchStartIntroTime, doFadeHudOnStart, multiplayerMapPools,
              respawnPoint, respawnTxt, matchStartTime, teamAKIlls, teamBKills, TargetKillsTxt, EnemyTokensTxt,
              CompanionTokensTxt, playerkillsTxt, AdLoadingMsg, TotalCollectableTokens, FillTokenBarEnemy,
              FillTokenBarCompanion, playerRankTxt, matchStarting, victoryTxt, defeatTxt, respawnPanel, victoryPanel,
              onRespawnSequence, audioSource, LoadingScreen, SettingPanel, gameEnded, TokensCollectedCompanions,
              TokensCollectedEnemies, SequenceExecuted, currentDeaths)

namespace {
// A missing label is skipped, so a scene may leave out any of the texts shown through this helper.
void multiplayerDirectorShow(engine::Text* label, int number) {
    if (label) label->text = std::to_string(number);
}
void multiplayerDirectorShow(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object) object->setActive(shown);
}
// The physics step follows the time scale: the pause holds it at 0 steps, the end's slow motion
// at a tenth of the match's 0.022 s.
constexpr float multiplayerMatchStep = 0.022f;
constexpr float multiplayerMenuStep = 0.02f;
}  // namespace

// ---------------------------------------------------------------- start

void MultiplayerPoolManager::onStart() {
    ActivateAllPools();
    if (MultiplayerPlayersLobby* lobby = multiplayerPoolLobby.get()) {
        lobby->ResetAll();
        // A match restarted from its pause panel or its result scene skips the lobby: the flag of
        // the match before must not decide a head hunt that ends level, nor a free-for-all.
        lobby->isMyTeamWinner = false;
    }
}

void MultiplayerPoolManager::ActivateAllPools() {
    // The player's rank goes into the difficulty scaler before any map is activated, so whatever
    // reads the level on activation finds the new value. Without either object the level stays as
    // it was.
    if (const RanksProfiles* ranks = playerRank.get())
        if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get())
            difficulty->currentLevel = ranks->GetCurrentRank();
    for (const engine::Ref<MultiplayerMap>& map : multiplayerMapPools)
        if (map) map->ActivatePool();
}

engine::Routine MultiplayerPoolManager::InitiateMatch() {
    if (doFadeHudOnStart)
        if (GamePlayUIController* hud = GamePlayUIController::instance.get()) hud->DoFadeInHud(1.0f);
    onMultiplayerSequenceStart.raise();
    co_await engine::waitSeconds(0.5f);
    multiplayerDirectorShow(matchStarting, true);
    // Real seconds: the countdown keeps its length whatever the time scale.
    for (int t = MatchStartIntroTime; t > 0;) {
        // Counted down before it is shown: a start time of 5 displays 4, 3, 2, 1, 0, one real
        // second each. Zero or less skips the countdown.
        --t;
        multiplayerDirectorShow(matchStartTime.get(), t);
        if (audioSource && counterSfx) audioSource->playOnce(counterSfx);
        co_await engine::waitRealSeconds(1.0f);
    }
    co_await engine::nextFrame();
    onMultiplayerSequenceEnd.raise();
    multiplayerDirectorShow(matchStarting, false);
    engine::logError("Multiplayer sequence ended");
}

// ---------------------------------------------------------------- scores and tokens

void MultiplayerPoolManager::SetTeamAKills(int kills) { multiplayerDirectorShow(teamAKIlls.get(), kills); }
void MultiplayerPoolManager::SetTeamBKills(int kills) { multiplayerDirectorShow(teamBKills.get(), kills); }

void MultiplayerPoolManager::SetUpTargetKillsText(int targetKills) {
    if (TargetKillsTxt) TargetKillsTxt->text = "TARGTET : <color=yellow>" + std::to_string(targetKills) + "</color>";
}

void MultiplayerPoolManager::UpdatePlayerKills(int kills) { multiplayerDirectorShow(playerkillsTxt.get(), kills); }

void MultiplayerPoolManager::UpdatePlayerRank(int rank) {
    engine::Text* label = playerRankTxt.get();
    if (!label) return;
    label->text = std::to_string(rank);
    // The tween restarts on every call, even when the rank is the same as before.
    if (engine::TweenComponent* tween = label->object().find<engine::TweenComponent>()) tween->restart();
}

void MultiplayerPoolManager::EnemyCollectedToken(bool alternateCollected) {
    // The flag turns the call into a loss of one token, held at 0: 3 becomes 2, and 0 stays 0. The
    // upper bound of 200 applies only on this branch, not when a token is gained.
    TokensCollectedEnemies = alternateCollected ? std::clamp(TokensCollectedEnemies - 1, 0, 200)
                                                : TokensCollectedEnemies + 1;
    UpdateTokenInterface();
    // Has to follow the count change, since it compares the new totals with the target.
    IsAllTockensCollected();
}

void MultiplayerPoolManager::CompanionsCollectedToken(bool alternateCollected) {
    TokensCollectedCompanions = alternateCollected ? std::clamp(TokensCollectedCompanions - 1, 0, 200)
                                                   : TokensCollectedCompanions + 1;
    UpdateTokenInterface();
    IsAllTockensCollected();
}

void MultiplayerPoolManager::UpdateTokenInterface() {
    multiplayerDirectorShow(EnemyTokensTxt.get(), TokensCollectedEnemies);
    multiplayerDirectorShow(CompanionTokensTxt.get(), TokensCollectedCompanions);
    if (TotalCollectableTokens <= 0) return;  // a bar of nothing to collect stays as it is
    const float total = static_cast<float>(TotalCollectableTokens);
    // The total is a float, so this is a true fraction: 5 of 20 tokens fill a quarter of the bar.
    if (FillTokenBarEnemy) FillTokenBarEnemy->setFillAmount(static_cast<float>(TokensCollectedEnemies) / total);
    if (FillTokenBarCompanion)
        FillTokenBarCompanion->setFillAmount(static_cast<float>(TokensCollectedCompanions) / total);
}

void MultiplayerPoolManager::IsAllTockensCollected() {
    // Equality is enough because the two methods above move a count by one and come here after
    // each change, so a rising count cannot step over the target.
    if (TokensCollectedCompanions != TotalCollectableTokens && TokensCollectedEnemies != TotalCollectableTokens)
        return;
    engine::logError("All Tokens Collected");
    // True when the companions are behind, as with 12 against 20. The head-hunt ending compares
    // the counts again and does not use this flag.
    GameEnded(TokensCollectedCompanions < TokensCollectedEnemies);
}

// ---------------------------------------------------------------- the end

void MultiplayerPoolManager::GameEnded(bool teamA) {
    // Further kills or tokens during the slow motion can ask for the end again; only the first
    // call starts the routine.
    if (gameEnded) return;
    startRoutine(OnGameEnded(teamA));  // sets the flag before it first waits
}

// Runs in three stages: 4 real seconds of slow motion, the result panel for 5 scaled seconds, then
// the mode's result scene. Neither the winner nor the loser is shown before the second stage.
engine::Routine MultiplayerPoolManager::OnGameEnded(bool teamA) {
    gameEnded = true;
    // Marks the stretch in which onDisable has to put time back if the scene goes away.
    endSlowMotion_ = true;
    engine::setTimeScale(0.1f);
    engine::setFixedStep(0.1f * multiplayerMatchStep);
    // Measured in real time: at a scale of 0.1, four scaled seconds would last 40.
    co_await engine::waitRealSeconds(4.0f);

    endSlowMotion_ = false;
    engine::setTimeScale(1.0f);
    engine::setFixedStep(multiplayerMatchStep);
    // Shown for a win and a loss alike; the victory or defeat text chosen below tells them apart.
    multiplayerDirectorShow(victoryPanel, true);
    if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->DisabelAll();
    onMultiplayerSequenceComplete.raise();

    MultiplayerPlayersLobby* lobby = multiplayerPoolLobby.get();
    switch (mode) {
    case MultiplayerModeType::HeadHunt:
        // The counts are read only now, so a token picked up during the slow motion still matters.
        // When they are level, neither text appears and the winner flag keeps its earlier value.
        if (TokensCollectedEnemies < TokensCollectedCompanions) {
            if (lobby) lobby->isMyTeamWinner = true;
            multiplayerDirectorShow(victoryTxt, true);
        } else if (TokensCollectedCompanions < TokensCollectedEnemies) {
            multiplayerDirectorShow(defeatTxt, true);
            if (lobby) lobby->isMyTeamWinner = false;
        }
        // The score labels end on the token counts, whoever won.
        multiplayerDirectorShow(teamAKIlls.get(), TokensCollectedEnemies);
        multiplayerDirectorShow(teamBKills.get(), TokensCollectedCompanions);
        break;
    case MultiplayerModeType::TeamDeathMatch:
        // True means that the player's side has lost: it brings the defeat text and logs team B as
        // the winner.
        if (teamA) {
            multiplayerDirectorShow(defeatTxt, true);
            if (lobby) lobby->isMyTeamWinner = false;
            engine::logInfo("Team B wins");
        } else {
            multiplayerDirectorShow(victoryTxt, true);
            engine::logInfo("Team A wins");
            if (lobby) lobby->isMyTeamWinner = true;
        }
        break;
    // Free-for-all comes through here, with the panel but no victory or defeat text and no change
    // to the winner flag.
    default:
        break;
    }

    // Scaled time again, so opening the pause panel now holds back the result scene.
    co_await engine::waitSeconds(5.0f);
    const std::string completed = GameUtils::ModeSelectedName + "_Completed";
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(completed);
    engine::logInfo(completed);

    switch (mode) {
    case MultiplayerModeType::HeadHunt: loadOrStay("HeadHuntWin"); break;
    case MultiplayerModeType::FreeForAll: loadOrStay("FFAWin"); break;
    case MultiplayerModeType::TeamDeathMatch: loadOrStay("TDMWin"); break;
    default: break;
    }
}

void MultiplayerPoolManager::onDisable() {
    // The time scale and step belong to the whole game and outlive this scene, so leaving during
    // the slow motion would carry a tenth of normal speed into the next one. Outside that stretch
    // they are left alone, as a pause or an exit may have set them.
    if (!endSlowMotion_) return;
    endSlowMotion_ = false;
    engine::setTimeScale(1.0f);
    engine::setFixedStep(multiplayerMatchStep);
}

// ---------------------------------------------------------------- death and respawn

void MultiplayerPoolManager::ExecuteRespawnSequence() {
    // Battle royale has no respawn here, and a death reported while a respawn is running is
    // ignored, so it is not counted for the ads either.
    if (isBattleRoyl || SequenceExecuted) return;
    SequenceExecuted = true;
    startRoutine(RespawnSequence());
}

void MultiplayerPoolManager::RespawnPlayerToNewPosition() {
    if (PlayerPositinUpdater* updater = PlayerPositinUpdater::instance.get()) {
        updater->UpdatePosition();
        return;
    }
    engine::logError(
        "MultiplayerPoolManager: the scene has no PlayerPositinUpdater; the player respawns where he died");
}

// Counts this death and tells whether its interstitial wait applies: every death, every second
// or every third one by the remote setting, and only while the network is reachable.
bool MultiplayerPoolManager::interstitialDue() {
    // Counted before the test and even when offline, so the first death is number 1: a setting of
    // 2 is due on deaths 2, 4 and 6, a setting of 3 on 3, 6 and 9.
    ++currentDeaths;
    bool due = false;
    switch (GameUtils::Latest_MP_ShowAdAfterDeathCount) {
    case 1:
        engine::logInfo("Showing ad on 1st Death");
        due = true;
        break;
    case 2:
        engine::logInfo("Showing ad on 2nd Death");
        due = currentDeaths % 2 == 0;
        break;
    case 3:
        due = currentDeaths % 3 == 0;
        if (due) engine::logInfo("Showing ad on 3rd Death");
        break;
    default:
        engine::logInfo("No ad on Death");
        break;
    }
    // The network is asked only when a wait is due.
    return due && GameUtils::isInternetAvailble();
}

// Takes the player from death back to play. Without an ad wait and with respawnPoint at 2, he is
// moved at 0.25 s, the panel opens at 2 s and the respawn event comes at 6 s; an ad wait puts 4 s
// in front of all that.
engine::Routine MultiplayerPoolManager::RespawnSequence() {
    if (interstitialDue()) {
        multiplayerDirectorShow(AdLoadingMsg, true);
        engine::logError("Requesting Ad");
        co_await engine::waitSeconds(4.0f);
        multiplayerDirectorShow(AdLoadingMsg, false);
        if (deathrewardPanel) deathrewardPanel->setActive(true);
        else engine::logInfo("No Death reward panel");
    }
    // Runs beside the waits below. A respawnPoint above 0.25 s lets the move happen before the
    // panel opens.
    callLater("RespawnPlayerToNewPosition", 0.25f);
    // Despite its name, respawnPoint is used as a number of seconds.
    co_await engine::waitSeconds(respawnPoint);
    multiplayerDirectorShow(respawnPanel, true);
    // Zero is shown for a full second too, so the countdown from 3 takes four seconds.
    for (int c = 3; c >= 0; --c) {
        multiplayerDirectorShow(respawnTxt.get(), c);
        co_await engine::waitSeconds(1.0f);
    }
    if (playerComponent && playerComponent->CameraControlComponent)
        playerComponent->CameraControlComponent->thirdPersonActive = true;
    multiplayerDirectorShow(respawnPanel, false);
    onRespawnSequence.raise();
    // Cleared after the event, so a respawn request made by one of its listeners is still ignored.
    SequenceExecuted = false;
}

// ---------------------------------------------------------------- pause and leaving

void MultiplayerPoolManager::ShowPausePanel(bool status) {
    multiplayerDirectorShow(SettingPanel, status);
    engine::setTimeScale(status ? 0.0f : 1.0f);
    // Reads back the scale set just above, so the order matters: paused gives 0 x 0.02 = 0,
    // resumed 1 x 0.02 = 0.02.
    engine::setFixedStep(engine::timeScale() * multiplayerMenuStep);
    if (status)
        if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();
}

void MultiplayerPoolManager::PausedRestart() {
    // The delayed call below counts scaled time; at the pause's scale of 0 it would never come.
    engine::setTimeScale(1.0f);
    multiplayerDirectorShow(LoadingScreen, true);
    engine::setFixedStep(multiplayerMenuStep);
    // Time runs again for the 5 s until the scene loads, so the bots are switched off to keep the
    // fight from going on behind the loading screen.
    if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->DisabelAll();
    callLater("DelayedRestartMission", 5.0f);
}

void MultiplayerPoolManager::PausedHome() {
    multiplayerDirectorShow(LoadingScreen, true);
    engine::setTimeScale(1.0f);
    // Left from the pause panel, whose step was 0: the menu and every later match need steps.
    engine::setFixedStep(multiplayerMenuStep);
    if (NPCRegistry* registry = NPCRegistry::instance.get()) registry->DisabelAll();
    callLater("DelayedGoToMainMenue", 3.0f);
}

// Leaves like PausedHome, with the same 3 s delay, but does not switch off the registered bots.
void MultiplayerPoolManager::GotoMainMenue() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(multiplayerMenuStep);
    multiplayerDirectorShow(LoadingScreen, true);
    callLater("DelayedGoToMainMenue", 3.0f);
}

// Goes to the menu scene; the match's own environment is reloaded by DelayedRestartMission.
void MultiplayerPoolManager::RestartMission() { loadOrStay("MainMenue"); }

void MultiplayerPoolManager::DelayedNextMission() {
    // The request has to be stored before the load, which replaces this scene and the director
    // with it.
    GameUtils::openSpecialScreenRequest = true;
    GameUtils::specialScreeToOpen = MenueScreenType::LevelSelectionScreenCampaign;
    loadOrStay("MainMenue");
}

void MultiplayerPoolManager::DelayedRestartMission() { loadOrStay(selectedEnvironmentScene()); }

void MultiplayerPoolManager::DelayedGoToMainMenue() { loadOrStay("MainMenue"); }

std::string MultiplayerPoolManager::selectedEnvironmentScene() const {
    const MenueSelectionStats* stats = menueSelectionStats.get();
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    // The environment's enumerator name is used as the scene name, so the two must be spelled
    // alike. Without stats or a selected level the result is empty, which loadOrStay reports as no
    // level selected.
    return level ? std::string(engine::enumName(level->environment)) : std::string();
}

// A scene this build does not have leaves the player in the match with a clear line, instead of
// an engine error and a black screen.
void MultiplayerPoolManager::loadOrStay(const std::string& scene) {
    if (scene.empty() || !engine::Scenes::exists(scene)) {
        engine::logError(object().path() +
                         (scene.empty() ? std::string(": no level selected to load")
                                        : ": no scene named \"" + scene + "\" to load") +
                         " (the match scene stays)");
        // PausedRestart, PausedHome and GotoMainMenue have already put the loading screen up; left
        // there, it would cover the match that stays.
        multiplayerDirectorShow(LoadingScreen, false);
        return;
    }
    engine::Scenes::load(scene);
}
