/*
 * Prepares a level as it wakes: the player is moved to the spawn point and the shared kill
 * counters start afresh. The counters are static, so the level that woke last determines them.
 */
#include "frontend/selection/Level.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "missions/coverplayer/CamReposition.h"

ENGINE_METHODS(Level, SetUpPlayerPlacement)
ENGINE_FIELDS(Level, camRespositionComponent, zDefault, playerSource, playerPosition)

int Level::enemyRemains = 0;
int Level::headShots = 0;
int Level::totalKills = 0;
ON_ENGINE_RESET([] {
    Level::enemyRemains = 0;
    Level::headShots = 0;
    Level::totalKills = 0;
})

void Level::onWake() {
    SetUpPlayerPlacement();
    // Without a data file the remaining count keeps its former value, while the two counters below
    // are cleared anyway.
    if (levelDataFile) enemyRemains = levelDataFile->totalKills;
    headShots = 0;
    totalKills = 0;
}

void Level::onStart() {
    if (camRespositionComponent) camRespositionComponent->Zdefault = zDefault;
}

// Needs both the player and the spawn point; with either unset the player stays where it is.
void Level::SetUpPlayerPlacement() {
    if (!playerSource || !playerPosition) return;
    playerSource->transform().setPositionAndRotation(playerPosition->position(), playerPosition->rotation());
}
