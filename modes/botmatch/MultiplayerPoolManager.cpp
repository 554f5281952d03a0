#include "modes/botmatch/MultiplayerPoolManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"

ENGINE_METHODS(MultiplayerPoolManager, ExecuteRespawnSequence, RespawnPlayerToNewPosition)
ENGINE_FIELDS(MultiplayerPoolManager, isBattleRoyl, playerComponent, respawnPoint, respawnTxt, respawnPanel,
              deathrewardPanel, AdLoadingMsg, onRespawnSequence)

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
