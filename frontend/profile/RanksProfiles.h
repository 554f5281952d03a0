#pragma once
#include "engine/data/assets.h"

// The rank table and the stored rank. The table rows arrive with the rank and XP screens; the
// stored rank is read here.
struct RanksProfiles {
    // The stored 0-based "PLAYER_RANK" (0 when absent); any stored value above 48 reads as 49.
    int GetCurrentRank() const;
};
JSON_RECORD(RanksProfiles);
ENGINE_ASSET(RanksProfiles, "RanksProfiles");
