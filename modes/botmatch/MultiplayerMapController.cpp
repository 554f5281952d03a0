/*
 * Compares each map's environment with the selected level's in one pass, so a single setActive
 * call both shows the matching map and hides the others.
 */
#include "modes/botmatch/MultiplayerMapController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerMap.h"

ENGINE_FIELDS(MultiplayerMapController, multiplayerMaps)

void MultiplayerMapController::onWake() {
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueStatsFile.get());
    // Without a selected level the maps keep their authored state.
    if (!level) return;
    level->SetLevelHasPlayed();
    for (const engine::Ref<MultiplayerMap>& map : multiplayerMaps)
        if (map) map->object().setActive(map->mapName == level->environment);
}
