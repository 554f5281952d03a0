#pragma once
// The menu's road into the battle royale: its entry on the bot-match mode list's battle-royale
// tile and its lobby screen with the countdown.
#include <vector>

#include "engine/core/ref.h"

class CharacterSelectionController;
class GunsSelectionController;
class MenueScreensController;
namespace engine {
class SceneObject;
}

namespace battle_royale_menu {

// The lobby screen under the router's object, and the entry on the mode list's battle-royale tile
// (built before, by the bot-match screens). The entry chains through `weapons` and `characters`;
// without weapon screens the tile opens the lobby itself.
void buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router,
                  std::vector<engine::Ref<GunsSelectionController>> weapons = {},
                  std::vector<engine::Ref<CharacterSelectionController>> characters = {});

}  // namespace battle_royale_menu
