#pragma once
// What the menu's content adds to the game's menu code: the buttons of screens by type, the
// level buttons of the campaign list, the pieces every screen is built of, and the player's taps
// the menu runs use.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "frontend/menu/MenueScreenType.h"

struct LevelDataFile;
class MenueScreen;
class MenueScreensController;
namespace engine {
class Button;
class SceneObject;
}  // namespace engine

// Asks the router for a screen by its type (a tap binds to `Open`).
class ScreenButton : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenButton, engine::Behaviour)

public:
    MenueScreenType screen = MenueScreenType::UnKnown;
    void Open();
};

// A campaign level: the choice goes to the menu hub and the level's environment scene replaces
// the menu.
class LevelButton : public engine::Behaviour {
    ENGINE_COMPONENT(LevelButton, engine::Behaviour)

public:
    engine::AssetRef<LevelDataFile> level;
    void Play();
};

namespace menu_kit {

inline const engine::Color panelColour{0.05f, 0.06f, 0.09f, 0.92f};
inline const engine::Color buttonColour{0.16f, 0.22f, 0.32f, 1.0f};

// A button with its caption and click sound; the caller binds what it does.
engine::Button& menuButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& caption);
// A full-screen menu screen under the router, inactive until the router shows it.
MenueScreen& screen(engine::SceneObject& parent, MenueScreensController& router, MenueScreenType type);

// A tap at the centre of an object's rectangle through the input source, as a finger would: down
// on one frame, up on the next. Call `frameStart` from the autopilot's frame start.
class Finger {
public:
    // False (and nothing tapped) while a tap is still running or the object has no rectangle.
    bool tap(const engine::SceneObject& target);
    bool busy() const { return phase != 0; }
    void frameStart();

private:
    int phase = 0;   // 1: down next frame, 2: up next frame
    engine::Vector2 at;
};

// The object of that name or path under `root`, active or not; null when none.
engine::SceneObject* child(const engine::SceneObject& root, std::string_view nameOrPath);

}  // namespace menu_kit
