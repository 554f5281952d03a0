#pragma once
// The menu's road into a bot match: the mode list, the map screen with its random spinner and the
// lobby screen, built from the bot-match modes and maps of the content.
#include <vector>

#include "engine/data/assets.h"

struct LevelDataFile;
struct ModesAssetFile;
class MenueScreensController;
namespace engine {
class SceneObject;
}

namespace bot_match_menu {

// The content's bot-match modes (mode assets of the multiplayer mode type, by kind) and their maps
// (levels of the multiplayer mode type that belong to one of them, by name).
struct BotMatchContent {
    std::vector<engine::AssetRef<ModesAssetFile>> modes;
    std::vector<engine::AssetRef<LevelDataFile>> maps;
};
BotMatchContent findBotMatchContent();

// The three screens under the router's object.
void buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router);

}  // namespace bot_match_menu
