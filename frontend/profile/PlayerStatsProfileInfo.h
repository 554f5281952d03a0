#pragma once
// The player's lifetime statistics and the history of finished bot matches. The counters live in
// the preference store under the value names of `PLAYER_STAT_KEYS` and are saved at every change;
// the history lives in this shared asset's list (one per run, so a result scene appends to the
// list the menu loaded) and is stored as one JSON text under "PlayerMatchesRecordKey", rewritten
// whole after every added record.
//
// The stored history is outside input: it is read through the engine's stored-JSON reader and
// never crashes or spreads (see LoadPlayerData). Nothing in it feeds the counters.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/data/assets.h"
#include "frontend/profile/ChangePrefValue.h"
#include "frontend/profile/RanksProfiles.h"

// One finished match, in the order of the stored text.
struct PlayerStatsBlock {
    float PlayerKD = 0.0f;       // the match's kill/death ratio; the bot-match result stores 0
    int PlayerTotalKills = 0;
    int PlayerTotalDeaths = 0;
    int PlayerVictories = 0;     // 1 when the player's team won a team match (0 in free-for-all)
    int PlayerLosses = 0;        // 1 when it lost a team match (0 in free-for-all)
    bool IsMVP = false;
};
JSON_RECORD(PlayerStatsBlock, PlayerKD, PlayerTotalKills, PlayerTotalDeaths, PlayerVictories, PlayerLosses, IsMVP);

struct PlayerStatsProfileInfo {
    // The counters' keys are these value names; "TOTALDAMAGE", "HEADSHOTS" and "WINRATE" are
    // never read or written.
    enum class PLAYER_STAT_KEYS : int {
        MVP = 0,
        VICTORIES = 1,
        LOSSES = 2,
        TOTALDAMAGE = 3,
        HEADSHOTS = 4,
        WINRATE = 5,
        TOTALKILLS = 6,
        TOTALDEATHS = 7,
        XP = 8,
        ALL_PLAYED_MATCHES = 9,
    };

    // The stored history: one named member around the list.
    struct PlayerStatsListWrapper {
        std::vector<PlayerStatsBlock> list;
    };

    static constexpr const char* PlayerMatchesRecordKey = "PlayerMatchesRecordKey";

    // Designers' mirrors of the counters; the game reads none of them.
    float PlayerKD = 0.0f;
    int PlayerTotalKills = 0;
    int PlayerTotalDeaths = 0;
    int PlayerVictories = 0;
    int PlayerLosses = 0;
    int MVP = 0;
    int Xp = 0;
    int TotalPlayedMatches = 0;
    // The rank table, read through this asset by the end-of-match XP breakdown.
    engine::AssetRef<RanksProfiles> RankProfiles;
    // XP amounts (designer data). LevelMatchXp and ZombieLevelXp have no accessor.
    int KillXp = 0;              // per kill (bot matches and zombie waves)
    int HeadShotXp = 0;          // per head shot (zombie waves)
    int MVPXp = 0;               // per most-valuable-player award
    int LevelMatchXp = 0;
    int MultiplayerMatchXp = 0;
    int ZombieLevelXp = 0;
    // The history in memory, oldest first.
    std::vector<PlayerStatsBlock> PlayerMatchesRecord;

    // Counter adds, each through ChangePrefValue: saved at once, with the error-level line
    // "Pref Value Added"; a sum stops at the ends of the 32-bit range.
    void AddPlayerKills(int killsToAdd);
    void AddPlayerDeaths(int deathsToAdd);
    void AddPlayerXp(int value);
    void AddPlayerVictory();
    void AddPlayerLosses();
    void AddTotalPlayedMatches();
    void AddPlayerMVP();

    // The stored counters, 0 when absent (or holding another type).
    int GetPlayerKills() const;
    int GetPlayerDeaths() const;
    int GetPlayerVictories() const;
    int GetPlayerLosses() const;
    int GetPlayerMVP() const;
    int GetPlayerXp() const;
    int GetPlayedMatches() const;
    // Lifetime kills ÷ deaths; the kills themselves when there are no deaths.
    float GetPlayerKD() const;

    // The designer amounts KillXp, HeadShotXp, MVPXp and MultiplayerMatchXp.
    int GetKillXp() const { return KillXp; }
    int GetHeadShotXp() const { return HeadShotXp; }
    int GetMVPXp() const { return MVPXp; }
    int GetMultiplayerMatchPlayXp() const { return MultiplayerMatchXp; }

    // The history.
    // Replaces the list with the stored one (the menu calls it each time it wakes):
    // - absent, or "{}": an empty list, quietly;
    // - text that cannot be read (not JSON, not an object, too deep, over 16 MB) or whose "list"
    //   is not a list: an empty list, one error line naming the key and the first bad path; the
    //   text is moved to "PlayerMatchesRecordKey.damaged" (one copy, replacing an older one), the
    //   key deleted and the store saved, so the next load is quiet;
    // - entries that are not objects are dropped, members of the wrong kind, not finite or outside
    //   the 32-bit range read as 0 (false): one warning naming the first such path, the original
    //   text copied to "PlayerMatchesRecordKey.damaged", the rest kept (the next save writes the
    //   cleaned list).
    void LoadPlayerData();
    // Appends the record and rewrites the stored history.
    void AddPlayerStatsBlock(const PlayerStatsBlock& newPlayerBlock);
    // Writes the whole list to "PlayerMatchesRecordKey" and saves the store at once.
    void SavePlayerStatsList();
    const std::vector<PlayerStatsBlock>& GetStatsRecord() const { return PlayerMatchesRecord; }

    template <class T>
    void ChangePrefValue(std::string_view key, const T& value) const {
        ::ChangePrefValue(key, value);
    }
};
ENUM_NAMES(PlayerStatsProfileInfo::PLAYER_STAT_KEYS, MVP, VICTORIES, LOSSES, TOTALDAMAGE, HEADSHOTS, WINRATE, TOTALKILLS,
           TOTALDEATHS, XP, ALL_PLAYED_MATCHES)
JSON_RECORD(PlayerStatsProfileInfo::PlayerStatsListWrapper, list);
JSON_RECORD(PlayerStatsProfileInfo, PlayerKD, PlayerTotalKills, PlayerTotalDeaths, PlayerVictories, PlayerLosses, MVP, Xp,
            TotalPlayedMatches, RankProfiles, KillXp, HeadShotXp, MVPXp, LevelMatchXp, MultiplayerMatchXp, ZombieLevelXp,
            PlayerMatchesRecord);
ENGINE_ASSET(PlayerStatsProfileInfo, "PlayerStatsProfileInfo");
