#pragma once
// One tile of the bot-match mode list. Each time it is enabled it takes its button's click and
// shows its gates: the rank panel below the mode's rank, the once-only unlocked banner, the free
// reward object while the mode is locked; the button is enabled exactly when the mode is
// unlocked. A tap sends "MultiplayerModeSelected" with the mode up to the list, names the chosen
// mode in GameUtils and tells both weapon screens whether their equip shows an interstitial (not
// for team deathmatch, free-for-all and head hunt).
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/LevelDataFile.h"
#include "modes/botmatch/MultiplayerModeType.h"

class GunsSelectionController;
namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

class MultiplayerModeComponent : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerModeComponent, engine::Behaviour)

public:
    engine::Ref<GunsSelectionController> gunsSelectionController;
    engine::Ref<GunsSelectionController> specialGunsSelectionController;
    engine::AssetRef<RanksProfiles> RankProfile;
    MultiplayerModeType mutiplyaerMode = MultiplayerModeType::TeamDeathMatch;
    engine::Ref<engine::Button> ButtonComponent;
    engine::AssetRef<ModesAssetFile> ModeFile;
    engine::Ref<engine::SceneObject> FreeRewardButton;   // shown while the mode is locked
    engine::Ref<engine::SceneObject> RankingMsgPanel;
    engine::Ref<engine::Text> RankingMsg;
    engine::Ref<engine::SceneObject> OnUnlockedDisplay;  // shown once, when first seen unlocked

    void ModeSelected();
    void UpdateInterface();
    // Bound in the scene (store or video flows): unlocks the mode and shows the tile again.
    void UnlockMode();
    bool IsUnlockedDisplayed() const;
    void SetusUnlockedDisplayed() const;

    // The key of the once-only banner: the mode kind's name + "UnlockDisplay".
    std::string UnlockDisplayKey() const;
    // The rank gate's text for a 0-based rank: "Rank <color=yellow>" + (rank + 1) + ...
    static std::string RankRequiredText(int minRankRequired);

protected:
    void onEnable() override;
};
