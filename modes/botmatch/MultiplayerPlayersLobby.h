#pragma once
// The per-match record of a bot match: names, both sides' score rows, the player's counts and
// streaks, the winner flag. One shared asset for the app run; nothing of it is stored.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "frontend/profile/RanksProfiles.h"
#include "modes/botmatch/PlayerBlockFFA.h"

struct MultiplayerPlayersLobby {
    // The lobby screen before a match: winner flag cleared, every set name and row removed.
    // The player's counters and streaks stay.
    void ClearLobby();
    void AddTeamAPlayer(const std::string& playerName) { TeamANames.push_back(playerName); }
    void AddTeamBPlayer(const std::string& playerName) { TeamBNames.push_back(playerName); }
    // Match start: the player's three counters only.
    void ResetAll();
    void AddPlayerKills(int value) { PlayerKills += value; }
    void AddPlayerDeaths(int value) { PlayerDeaths += value; }
    void AddPlayerHeadShots(int value) { PlayerHeadShots += value; }

    static engine::AssetRef<MultiplayerPlayersLobby> Shared();

    std::vector<std::string> TeamANames;
    std::vector<std::string> TeamBNames;
    // The pools' own lists once they are enabled (in free-for-all the first holds everyone).
    std::shared_ptr<PlayerBlockList> TDMPlayerBlockTeamA = std::make_shared<PlayerBlockList>();
    std::shared_ptr<PlayerBlockList> TDMPlayerBlockTeamB = std::make_shared<PlayerBlockList>();
    std::vector<std::string> PlayerStreaks;
    // The rank table, named in the asset: the player's rank scales the bots' hit points.
    engine::AssetRef<RanksProfiles> PlayerRankProfile;
    bool isMyTeamWinner = false;
    int PlayerKills = 0;
    int PlayerDeaths = 0;
    int PlayerHeadShots = 0;
    int WeaponExperience = 0;
};
JSON_RECORD(MultiplayerPlayersLobby, TeamANames, TeamBNames, PlayerStreaks, PlayerRankProfile, isMyTeamWinner,
            PlayerKills, PlayerDeaths,
            PlayerHeadShots, WeaponExperience);
ENGINE_ASSET(MultiplayerPlayersLobby, "MultiplayerPlayersLobby");
