#pragma once
// The battle royale's victory panel, activated by the wave director at the level end. Each
// activation copies the player's kills from the kill book's "you" row into the per-match record,
// logs "BattleRoyaleMode_Completed", marks "HasPlayedGameplay", and plays the staged victory:
// flash, shine and win message, an interstitial, the second background with the two title lines;
// then the shared XP breakdown and streak list (waiting while they, the rank-up and the unlock
// panel stay open) and the reward panel (waiting until it closes); then it pays kills x 100 plus
// the mission's level reward, hides the match controls, shows the 3D victory scene with the
// camera sliding in and the final canvas with rank, figures and the worn skin's portrait, and 5 s
// later the buttons.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/assets.h"

class BRManagerController;
class Character3dGM;
class GeneralMultiplayerStats;
class InGameStreaksReward;
struct MultiplayerPlayersLobby;
struct PlayerWallet;
struct RanksProfiles;
struct SideKillMissionsAssetFile;
namespace engine {
class Image;
class Routine;
class SceneObject;
class Text;
class Transform;
class UiGroup;
}  // namespace engine

class WinPanelBR : public engine::Behaviour {
    ENGINE_COMPONENT(WinPanelBR, engine::Behaviour)

public:
    static constexpr int coinsPerKill = 100;

    engine::Routine ShowWinPanel();
    // An interstitial when the ads service exists.
    void ShowAd();
    // The "you" row's kills into `Lobby.PlayerKills`; without the row the record stays as it is.
    void SetPlayerLobby();
    // The "you" row's kills; 0 without the row.
    int PlayerKills() const;
    // Kills x 100 + the mission's level reward.
    int MatchCoins() const;

    engine::AssetRef<PlayerWallet> Playerwallet;
    engine::AssetRef<SideKillMissionsAssetFile> MissionFile;
    engine::Ref<engine::Text> RewardTxt;
    engine::Ref<engine::SceneObject> RewardPanel;
    engine::Ref<engine::UiGroup> MainRootBg, MainRootBgSeq2;
    engine::Ref<engine::Image> InitialFlash, ShineCircle, WinMessage, InitialFlash2;
    engine::Ref<engine::UiGroup> WinMessageFlash, TopTxt, BottomTxt, FinalCanvas;
    engine::AssetRef<RanksProfiles> Rank_Profiles;
    engine::Ref<BRManagerController> BrRecordManagerController;
    std::vector<engine::Ref<engine::SceneObject>> AllPlayerControls;
    engine::Ref<engine::SceneObject> FinalWinScene;
    engine::Ref<engine::Transform> FinalWinCamera;
    engine::Ref<engine::Image> CurrentRankImg, PlayerImg;
    engine::Ref<engine::Text> CurrentRank, Kills, Damaged, Survived, Support;
    engine::Ref<Character3dGM> CharacterGM;
    engine::Ref<engine::SceneObject> ButtonsPanel;
    engine::Ref<engine::SceneObject> GeneralStatsPanel;
    engine::Ref<GeneralMultiplayerStats> PlayerMatchGeneralStats;
    engine::Ref<InGameStreaksReward> StreaksReward;
    engine::Ref<engine::SceneObject> RankShiftingPanel, UnlockPreviewItemsPanel;
    engine::AssetRef<MultiplayerPlayersLobby> Lobby;

protected:
    void onEnable() override;

private:
    bool SharedPanelsOpen() const;
    void ShowFinalScene(int coins);
    void ShowFigures();
    void ShowPortrait();
};
