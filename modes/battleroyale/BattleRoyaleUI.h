#pragma once
// The battle royale's menu entry, bound to its tile: it names the mode "BattleRoyale" and, when
// the menu has its weapon screens, chains weapon choice, character choice and the battle
// royale's lobby screen (each equip opens the next screen), stores the island's level as the
// selection and opens the weapon screen. Without weapon screens only the mode name is set.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/assets.h"

class CharacterSelectionController;
class GunsSelectionController;
struct LevelDataFile;
struct MenueSelectionStats;

class BattleRoyaleUI : public engine::Behaviour {
    ENGINE_COMPONENT(BattleRoyaleUI, engine::Behaviour)

public:
    static constexpr const char* modeName = "BattleRoyale";

    void ModeSelected();

    std::vector<engine::Ref<GunsSelectionController>> weaponSelectionController;
    std::vector<engine::Ref<CharacterSelectionController>> characterSelectionController;
    engine::AssetRef<MenueSelectionStats> MenueStatsFile;
    engine::AssetRef<LevelDataFile> ModeAssetFile;
};
