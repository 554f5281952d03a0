/*
 * Writes a name and a number into two text elements; enabling the label fills in the number from
 * the current wave, while the name waits for a call to UpdatePlayerName.
 */
#include "modes/botmatch/PlayerNameTxt.h"

#include <string>

#include "engine/core/methods.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/ui/graphics.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/GameManagerController.h"

ENGINE_METHODS(PlayerNameTxt, UpdatePlayerName, UpdatePlayerRank)
ENGINE_FIELDS(PlayerNameTxt, playerNameTxt, playerRank, hudMarker)

void PlayerNameTxt::onEnable() {
    // Without a hub or a wave manager the rank text keeps whatever it showed before.
    const GameManagerController* hub = GameManagerController::instance.get();
    if (const ZombieWaveManager* waves = hub ? hub->zombieWaveManager.get() : nullptr) UpdatePlayerRank(waves->currentWave);
}

void PlayerNameTxt::UpdatePlayerName(const std::string& playerName) {
    if (playerNameTxt) playerNameTxt->text = playerName;
}

void PlayerNameTxt::UpdatePlayerRank(int rank) {
    if (playerRank) playerRank->text = std::to_string(rank);
}
