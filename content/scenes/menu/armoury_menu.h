#pragma once
// The menu's armoury: the weapon screen (category pages of weapon buttons, the showroom model,
// the statistic rows and stars, buy, unlock by videos, star upgrades and equip), the character
// screen (skin buttons, model, stat bars, buy, unlock by videos, equip and continue) and the
// main screen's showroom of the equipped weapon and skin. The bot-match road passes through both
// screens between the map and the lobby.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class CharacterSelectionController;
class GetFreeGun;
class GunsSelectionController;
class MenueScreen;
class MenueScreensController;
namespace engine {
class SceneObject;
}

// A watch-video button: a tap asks the ads facade for a rewarded video, whose earned reward
// counts one video on `counter`.
class RewardedVideoButton : public engine::Behaviour {
    ENGINE_COMPONENT(RewardedVideoButton, engine::Behaviour)

public:
    engine::Ref<GetFreeGun> counter;
    void Watch();
};

namespace armoury_menu {

struct Armoury {
    engine::Ref<GunsSelectionController> weapons;
    engine::Ref<CharacterSelectionController> characters;
};

// The two screens under the router's object, and the showroom that follows `mainScreen`.
Armoury buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router, MenueScreen& mainScreen);
// The bot-match tiles and spinner under `screensRoot` chain through the two screens.
void joinBotMatchRoad(engine::SceneObject& screensRoot, const Armoury& armoury);

// The weapons the weapon screen lists, in list order (the first free one is a first launch's
// equipped weapon), and the skins of the character screen (the first is the default skin).
const std::vector<const char*>& listedWeapons();
const std::vector<const char*>& listedSkins();

}  // namespace armoury_menu
