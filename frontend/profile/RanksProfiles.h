#pragma once
// The rank table and the stored rank. The rank is one stored 0-based index, "PLAYER_RANK" (the
// player sees it plus 1), read capped at 49; XP is the profile's running total "XP". A rank-up
// goes through the achievement counter of the rank, which saves the store at once.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/data/assets.h"
#include "frontend/profile/ChangePrefValue.h"

enum class RANKS_KEYS : int {
    PLAYER_RANK = 0,
};
ENUM_NAMES(RANKS_KEYS, PLAYER_RANK)

// One row of the rank table.
struct RankAssets {
    int TargetXp = 0;               // XP total at which the player leaves this rank
    std::string WeaponIconSprite;   // the badge: a sprite name
    std::string RankName;

    int GetTargetXp() const { return TargetXp; }
    const std::string& GetRankName() const { return RankName; }
    const std::string& GetWeaponIconSprite() const { return WeaponIconSprite; }
};
JSON_RECORD(RankAssets, TargetXp, WeaponIconSprite, RankName);

// What the rank screens show of one row: the entries "rankName", "rankSprite" and "targetXp".
struct RankProfileInfo {
    std::string rankName;
    std::string rankSprite;
    int targetXp = 0;
};

struct RanksProfiles {
    std::vector<RankAssets> RankXpModels;   // row i for rank index i
    int CurrenRank = 0;                     // designers' mirror of the rank; the game never reads it

    // The stored "PLAYER_RANK" (0 when absent) read within 0 .. 49, with its debug line.
    int GetCurrentRank() const;
    // The current rank's row. Rows are read within the table; an empty table answers "" and 0.
    std::string GetCurrentRankName() const;
    int GetCurrentTargetXpToNextRank() const;
    // Row `RankNo`, clamped to the table (screens ask for the current rank - 1 and + 1 as well).
    RankProfileInfo GetRankProfileInfo(int RankNo) const;
    int GetTotalRanksLimit() const;
    // What an XP bar shows: `xp` as a fraction of `target` (the next rank's), full when the table
    // has no target (0 or less) rather than a division by it.
    static float XpFraction(int xp, int target);
    // What an XP bar's figures show: `wholeXp` (already a whole number, any size) + "/" + target,
    // written into `text`'s own storage, so a text reserved once is rewritten every frame without
    // allocating.
    static void WriteXpText(std::string& text, double wholeXp, int target);
    // The rank-up: "PLAYER_RANK" + 1 through its achievement counter (saved at once).
    void NewRankAcquired();

    template <class T>
    void ChangePrefValue(std::string_view key, const T& value) const {
        ::ChangePrefValue(key, value);
    }

private:
    const RankAssets* Row(int index) const;
};
JSON_RECORD(RanksProfiles, RankXpModels, CurrenRank);
ENGINE_ASSET(RanksProfiles, "RanksProfiles");
