#pragma once
// The bot-match lobby screen of the menu: when it starts it fills the player's five slots (the
// player first, shown as "you", then four team mates; 2 to 5 s apart) and the five enemy slots
// (0.75 to 2 s apart) with names drawn from `randNames` and pictures, records both name lists
// in the per-match record, and 2 s after both teams are complete shows the loading screen; 4 s
// later the selected map's environment scene replaces the menu and the mode's "_Started" event
// is logged.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

class MapUI;
namespace engine {
class Routine;
class SceneObject;
class Text;
}  // namespace engine

class MultiplayerMatchMaking : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerMatchMaking, engine::Behaviour)

public:
    engine::AssetRef<MultiplayerPlayersLobby> playerLobby;
    std::vector<engine::AssetRef<LevelDataFile>> multiplayerMaps;   // not read
    engine::AssetRef<MenueSelectionStats> menuStats;
    engine::Ref<engine::Text> mapName;                              // not written
    std::vector<engine::Ref<MapUI>> mapImgObjs;
    engine::Ref<engine::SceneObject> loadingScreen;
    std::vector<std::string> randNames;                             // at least ten
    std::vector<engine::AssetRef<SkinsAssetFile>> PlayerSkins;
    std::vector<std::string> AllSkinsRenders;                       // sprite names for the bots
    std::vector<std::string> availableNames;
    // Five slots a side; each image object holds the picture image as its first child.
    std::vector<engine::Ref<engine::SceneObject>> teamAImages;
    std::vector<engine::Ref<engine::Text>> teamANames;
    std::vector<engine::Ref<engine::SceneObject>> teamBImages;
    std::vector<engine::Ref<engine::Text>> teamBNames;
    bool startedMatch = false;
    bool teamADone = false;
    bool teamBDone = false;

    void ShowNetworkInterstitial();
    engine::Routine MatachMakingTeamA();
    engine::Routine MatachMakingTeamB();
    void LoadLevel();
    void DelayedLoadLevel();
    void DelayedShowAd() {}
    void PushMatchEvent();

    static constexpr int slotsPerTeam = 5;

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    // A uniformly drawn name, removed from `availableNames`; none (after an error line) when the
    // list is used up.
    bool DrawName(std::string& name);
    std::string RandomSkinRender() const;
    std::string EquippedSkinRender() const;
    void FillSlot(const std::vector<engine::Ref<engine::SceneObject>>& images, int slot, const std::string& picture);
};
