#pragma once
// One tile of the bot-match map screen. Each time it is enabled it takes, from its blocks, the
// map asset of the mode chosen on the mode screen, takes its button's clicks (the choice and an
// interstitial), and shows the map's rank gate or, once, its unlocked banner; the button works
// exactly when the map is unlocked. A tap stores the map as the selected level and opens the
// weapon screen, whose equip continues to the character screen and then to the match-making
// screen; a tile without weapon screens opens the match-making screen at once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"

class CharacterSelectionController;
class GunsSelectionController;
class RandomMapSelector;
namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

// This map's asset for one bot-match mode.
struct MultiplayerComponentBlock {
    engine::AssetRef<ModesAssetFile> modeAssetFile;
    engine::AssetRef<LevelDataFile> mapaAssetFile;
};

class MultiplayerMapComponent : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerMapComponent, engine::Behaviour)

public:
    engine::Ref<engine::Text> RequiredRankTxt;
    engine::Ref<engine::SceneObject> OnUnlockedDisplay;
    engine::AssetRef<::RanksProfiles> RankProfiles;
    engine::AssetRef<MenueSelectionStats> menueSelectionStats;
    engine::AssetRef<LevelDataFile> mapFile;   // the map for the chosen mode, taken when enabled
    engine::Ref<engine::SceneObject> lockImg;
    engine::Ref<engine::SceneObject> watchVideoBtn;   // not read
    engine::Ref<engine::Button> thisButtonComponent;  // found among the children when unset
    std::vector<MultiplayerComponentBlock> modeAssetComponents;
    std::string mapSprite;   // sprite name of the map's picture (the spinner shows it)
    bool IsSelectAfterUnlock = true;
    std::vector<engine::Ref<GunsSelectionController>> weaponSelectionController;
    std::vector<engine::Ref<CharacterSelectionController>> characterSelectionController;
    engine::Ref<RandomMapSelector> RandomMapComponent;

    void MapSelected();
    // An interstitial through the ads facade, when there is one.
    void ShowAd();
    void RepopulateMapFile();
    void UpdateLockStatus();
    // Bound in the scene: unlocks the map, shows the tile again and rebuilds the spinner's lists.
    void UnlockMode();
    bool IsUnlockedDisplayed() const;
    void SetusUnlockedDisplayed() const;

    // The key of the once-only banner: the map asset as the engine writes an object
    // ("<name> (LevelDataFile)") + "UnlockDisplay"; empty without a map.
    std::string UnlockDisplayKey() const;

protected:
    void onEnable() override;
};
