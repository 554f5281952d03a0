/*
 * Loads the shared menu selection by its asset name and hands out the chosen level, with one error
 * line covering both missing stats and a missing level.
 */
#include "frontend/selection/MenueSelectionStats.h"

#include "engine/core/log.h"

engine::AssetRef<MenueSelectionStats> MenueSelectionStats::Shared() {
    return engine::AssetRef<MenueSelectionStats>::load("MenueSelectionStats");
}

const LevelDataFile* MenueSelectionStats::SelectedLevelOrReport(const MenueSelectionStats* stats) {
    if (stats && stats->selectedLevel) return stats->selectedLevel.get();
    engine::logError("Null  Reference !!!! Please Select Level In Menue Stats File");
    return nullptr;
}
