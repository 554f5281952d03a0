#pragma once
// The player's choice carried from the menu into a match. One shared asset: its values live in
// memory for the app run and nothing of it is ever stored.
#include "engine/data/assets.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "modes/battleroyale/SideKillMissionsAssetFile.h"

struct MenueSelectionStats {
    engine::AssetRef<LevelDataFile> selectedLevel;
    engine::AssetRef<CustomGunsDetail> selectedGun;
    engine::AssetRef<ModesAssetFile> modeSelected;
    engine::AssetRef<SideKillMissionsAssetFile> BattleRoyaleLevel;

    // The one shared instance ("MenueSelectionStats" in the content).
    static engine::AssetRef<MenueSelectionStats> Shared();

    // The level chosen in `stats`; null, after the hand-over's error line, when the stats or the
    // level is missing.
    static const LevelDataFile* SelectedLevelOrReport(const MenueSelectionStats* stats);
};
JSON_RECORD(MenueSelectionStats, selectedLevel, selectedGun, modeSelected, BattleRoyaleLevel);
ENGINE_ASSET(MenueSelectionStats, "MenueSelectionStats");
