#include "modes/botmatch/MultiplayerPoolManager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"

ENGINE_METHODS(MultiplayerPoolManager, ExecuteRespawnSequence, RespawnPlayerToNewPosition)
ENGINE_FIELDS(MultiplayerPoolManager, isBattleRoyl, mode, multiplayerMapPools, onMultiplayerSequenceStart,
              onMultiplayerSequenceEnd, playerComponent, respawnPoint, respawnTxt, respawnPanel, teamAKIlls,
              teamBKills, TargetKillsTxt, playerkillsTxt, playerRankTxt, deathrewardPanel, AdLoadingMsg,
              onRespawnSequence)

namespace {
void multiplayerDirectorShow(engine::Text* label, int number) {
    if (label) label->text = std::to_string(number);
}
}  // namespace

// The end sequence (slow motion, banners, result scene) is not built yet: only the flag.
void MultiplayerPoolManager::GameEnded(bool /*teamA*/) { gameEnded = true; }

void MultiplayerPoolManager::SetTeamAKills(int kills) { multiplayerDirectorShow(teamAKIlls.get(), kills); }
void MultiplayerPoolManager::SetTeamBKills(int kills) { multiplayerDirectorShow(teamBKills.get(), kills); }

void MultiplayerPoolManager::SetUpTargetKillsText(int targetKills) {
    if (TargetKillsTxt) TargetKillsTxt->text = "TARGTET : <color=yellow>" + std::to_string(targetKills) + "</color>";
}

void MultiplayerPoolManager::UpdatePlayerKills(int kills) { multiplayerDirectorShow(playerkillsTxt.get(), kills); }
void MultiplayerPoolManager::UpdatePlayerRank(int rank) { multiplayerDirectorShow(playerRankTxt.get(), rank); }

// The token display and the head hunt's end are not built yet: only the counts.
void MultiplayerPoolManager::EnemyCollectedToken(bool alternateCollected) {
    TokensCollectedEnemies = alternateCollected ? std::clamp(TokensCollectedEnemies - 1, 0, 200)
                                                : TokensCollectedEnemies + 1;
}
void MultiplayerPoolManager::CompanionsCollectedToken(bool alternateCollected) {
    TokensCollectedCompanions = alternateCollected ? std::clamp(TokensCollectedCompanions - 1, 0, 200)
                                                   : TokensCollectedCompanions + 1;
}

void MultiplayerPoolManager::ExecuteRespawnSequence() {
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
    return due && GameUtils::isInternetAvailble();
}

engine::Routine MultiplayerPoolManager::RespawnSequence() {
    if (interstitialDue()) {
        if (AdLoadingMsg) AdLoadingMsg->setActive(true);
        engine::logError("Requesting Ad");
        co_await engine::waitSeconds(4.0f);
        if (AdLoadingMsg) AdLoadingMsg->setActive(false);
        if (deathrewardPanel) deathrewardPanel->setActive(true);
        else engine::logInfo("No Death reward panel");
    }
    callLater("RespawnPlayerToNewPosition", 0.25f);
    co_await engine::waitSeconds(respawnPoint);
    if (respawnPanel) respawnPanel->setActive(true);
    for (int c = 3; c >= 0; --c) {
        if (respawnTxt) respawnTxt->text = std::to_string(c);
        co_await engine::waitSeconds(1.0f);
    }
    if (playerComponent && playerComponent->CameraControlComponent)
        playerComponent->CameraControlComponent->thirdPersonActive = true;
    if (respawnPanel) respawnPanel->setActive(false);
    onRespawnSequence.raise();
    SequenceExecuted = false;
}
