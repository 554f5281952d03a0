#pragma once
// Shared launch values that belong to the game's static settings, held here until those
// settings exist: the episode and mission chosen in this run (1 until chosen) and the streak
// weapon in use.
#include "engine/data/assets.h"
#include "frontend/shop/CustomGunsDetail.h"

struct LaunchSelection {
    static int SelectedEpisodeNum;
    static int SelectedMissionNum;
    static engine::AssetRef<CustomGunsDetail> currentSelectedStreak;
};
