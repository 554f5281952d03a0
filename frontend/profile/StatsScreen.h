#pragma once
// The statistics screen: lifetime counters, the five oldest matches of the history, the win rate
// and the rank. Each time it is enabled it waits one frame and fills itself; texts and images left
// unset are skipped.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

struct MenueSelectionStats;
struct MultiplayerPlayersLobby;
struct PlayerStatsProfileInfo;
struct RanksProfiles;

class StatsScreen : public engine::Behaviour {
    ENGINE_COMPONENT(StatsScreen, engine::Behaviour)

public:
    engine::AssetRef<MenueSelectionStats> MenueStatsprofile;   // not used
    engine::AssetRef<RanksProfiles> RankPrifiles;
    engine::AssetRef<PlayerStatsProfileInfo> PlayerStatsProfile;
    engine::AssetRef<MultiplayerPlayersLobby> LobbyProfile;    // not used

    // The five oldest matches of the history.
    engine::Ref<engine::Text> KillTxt_5Matches;
    engine::Ref<engine::Text> KDTxt_5Matches;
    engine::Ref<engine::Text> DeathsTxt_5Matches;
    engine::Ref<engine::Text> VictoriesTxt_5Matches;
    engine::Ref<engine::Text> LossesTxt_5Matches;
    engine::Ref<engine::Text> MVpTxt_5Matches;
    // Lifetime victories of the matches played, as a whole percentage.
    engine::Ref<engine::Text> WinRationTxt;
    // Lifetime counters.
    engine::Ref<engine::Text> KillTxt;
    engine::Ref<engine::Text> KDTxt;
    engine::Ref<engine::Text> DeathsTxt;
    engine::Ref<engine::Text> VictoriesTxt;
    engine::Ref<engine::Text> LossesTxt;
    engine::Ref<engine::Text> MVpTxt;
    // The rank: both current badges, the rank shown (index + 1), the next rank's badge and
    // number, its name and the XP towards the next rank.
    engine::Ref<engine::Image> MainCurrentRankImg;
    engine::Ref<engine::Image> CurrentRankImg;
    engine::Ref<engine::Text> CurrentRankTxt;
    engine::Ref<engine::Text> CurrentRankMainTxt;
    engine::Ref<engine::Image> NextRankImg;
    engine::Ref<engine::Text> NextRankTxt;
    engine::Ref<engine::Text> CurrentRankIconNameTxt;
    engine::Ref<engine::Text> CurrentTotalXp;
    // Fills: XP towards the next rank, the win rate.
    engine::Ref<engine::Image> FillBarXp;
    engine::Ref<engine::Image> WinRateFillBar;

protected:
    void onEnable() override;

private:
    engine::Routine FillScreen();
    void ShowLifetime(const PlayerStatsProfileInfo& profile);
    void ShowRecentMatches(const PlayerStatsProfileInfo& profile);
    void ShowWinRate(const PlayerStatsProfileInfo& profile);
    void ShowRank(const RanksProfiles& ranks, const PlayerStatsProfileInfo& profile);
};
