#pragma once
// The result scene of a bot match ("TDMWin", "FFAWin", "HeadHuntWin", "TDMWinZombie"), set up per
// scene by its flags. When the scene starts it marks gameplay as played, builds the standings from
// the match record (sorted by kills, the level reward credited in team modes) with the winners'
// avatars on the podium, restores normal time, counts a team-deathmatch result for its
// achievement, makes the XP panel pay the most-valuable-player row, opens the streak list, shows
// an interstitial and writes the match into the lifetime statistics and the match history. Its
// buttons lead back to the menu (optionally to the weapon screen) or into the level again; the
// double reward pays the level reward twice more, once.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "modes/botmatch/PlayerBlockFFA.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine
class GeneralMultiplayerStats;
class InGameStreaksReward;
struct MenueSelectionStats;
struct MultiplayerPlayersLobby;
struct PlayerStatsProfileInfo;
struct PlayerWallet;

class TDMWinResults : public engine::Behaviour {
    ENGINE_COMPONENT(TDMWinResults, engine::Behaviour)

public:
    // Buttons. Each sets time scale 1 and the fixed step 0.02 s and shows LoadingScreen first.
    void GotoMainMenue();    // 3 s, then the menu
    void UpgradeWeapon();    // the menu opening the weapon screen, 3 s later
    void RestartMission();   // 3 s, then the selected level's environment scene
    // Reached by name after the button delays.
    void DelayedGoToMainMenue();
    void DelayedRestartMission();
    // The earned reward of the double-reward video: 2 × the selected level's reward, paid once
    // per result; the double-reward button hides once it has paid.
    void DoubleReward();
    // The double-reward button: a rewarded video whose earned reward runs DoubleReward.
    void WatchVideoForDoubleReward();

    bool IsMyTeamWin() const;
    // A copy of the side's avatar template for `avatarID` (the first template for an empty id)
    // under placementRoot; empty when no template has the id.
    engine::Ref<engine::SceneObject> GetAvatar(const std::string& avatarID, bool IsMyTeam);
    // Dresses `Avatar` as its bot was: the rig "MainRig" alone shown, its skinned mesh in the
    // material of entry "RigMaterial", head group "HeadMesh" shown. An avatar without a look
    // randomiser keeps its template look.
    static void SetRigConfigurations(engine::SceneObject& Avatar, const std::map<std::string, int>& ConfigSettings);

    // Scene flags
    bool IsZombie = false;     // name the scene's mode; they change nothing in the sequence
    bool IsHeadHunt = false;
    bool IsFFA = false;        // free-for-all result: every participant in one list, no team reward
    bool isTDM = false;        // a team-deathmatch result, counted for its achievement

    // Scene data
    engine::Ref<GeneralMultiplayerStats> PlayerMatchGeneralStats;
    engine::Ref<InGameStreaksReward> StreaksReward;
    engine::AssetRef<PlayerStatsProfileInfo> PlayerStatsProfile;
    engine::AssetRef<MenueSelectionStats> menuStats;
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::AssetRef<MultiplayerPlayersLobby> lobby;
    engine::Ref<engine::Transform> placementRoot;               // parent of the created avatars
    std::vector<engine::Ref<engine::Transform>> positionsTransforms;   // podium points, in rank order
    engine::Ref<engine::SceneObject> playerModel;
    engine::Ref<engine::SceneObject> victoryMessage, defeatMessage, LoadingScreen;
    std::vector<engine::Ref<engine::Text>> winnerTeamNames, winnerTeamKills, LooseTeamNames, LooserTeamKills;
    std::vector<engine::Ref<engine::SceneObject>> TeamAAvatars, TeamBAvatars;   // the player's side, the other
    engine::Ref<engine::SceneObject> doubleRewardButton;        // optional: hidden once the double reward paid

    // Runtime
    std::vector<PlayerBlockFFA> winnerBlock, loosersBlock;
    bool IsPlayerMVP = false;
    std::vector<engine::Ref<engine::SceneObject>> placedAvatars;   // in podium order
    bool doubleRewardPaid = false;

    static constexpr float leaveDelay = 3.0f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void SetUpStats();
    void SetUpStatsFFA();
    void PlaceAvatars();
    void PrepareLeaving();
    std::string RestartScene() const;
};
