#pragma once
// The gun kind the selected level imposes on the cover player.
#include "engine/data/assets.h"
#include "frontend/selection/Enums.h"

struct MenueSelectionStats;

// The `weaponType` of the selection's level. No selection, no level or a value that names no kind
// gives Rifle, with one warning line per scene naming what was missing.
Enums::WeaponTypeCast LevelWeaponType(const engine::AssetRef<MenueSelectionStats>& selection);
