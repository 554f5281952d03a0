#pragma once
// The menu's road into the battle royale: its entry, a button on the main screen, and its lobby
// screen with the countdown.
#include <vector>

#include "engine/core/ref.h"

class CharacterSelectionController;
class GunsSelectionController;
class MenueScreensController;
namespace engine {
class SceneObject;
}

namespace battle_royale_menu {

// The lobby screen under the router's object, and the entry on the main screen (built before).
// The entry chains through `weapons` and `characters`; without weapon screens the button opens
// the lobby itself.
void buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router,
                  std::vector<engine::Ref<GunsSelectionController>> weapons = {},
                  std::vector<engine::Ref<CharacterSelectionController>> characters = {});

}  // namespace battle_royale_menu
