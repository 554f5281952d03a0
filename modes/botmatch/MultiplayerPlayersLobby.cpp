/*
 * Clears the shared match record in two separate steps, ClearLobby for names, rows and the winner
 * flag and ResetAll for the player's counters, and loads the one asset behind Shared.
 */
#include "modes/botmatch/MultiplayerPlayersLobby.h"

#include <algorithm>

namespace {
// Empty names (the list's unset entries) stay in place.
void removeSetNames(std::vector<std::string>& names) {
    std::erase_if(names, [](const std::string& n) { return !n.empty(); });
}
// Rows are removed in place, so a pool holding the same list loses them too.
void removeSetRows(const std::shared_ptr<PlayerBlockList>& rows) {
    if (rows) std::erase_if(*rows, [](const std::shared_ptr<PlayerBlockFFA>& r) { return r != nullptr; });
}
}  // namespace

void MultiplayerPlayersLobby::ClearLobby() {
    isMyTeamWinner = false;
    removeSetNames(TeamANames);
    removeSetNames(TeamBNames);
    removeSetRows(TDMPlayerBlockTeamA);
    removeSetRows(TDMPlayerBlockTeamB);
}

void MultiplayerPlayersLobby::ResetAll() {
    PlayerDeaths = 0;
    PlayerHeadShots = 0;
    PlayerKills = 0;
}

engine::AssetRef<MultiplayerPlayersLobby> MultiplayerPlayersLobby::Shared() {
    return engine::AssetRef<MultiplayerPlayersLobby>::load("MultiplayerPlayersLobby");
}
