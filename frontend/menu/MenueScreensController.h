#pragma once
// The router of the main menu: it shows exactly one screen of `availableScreens` at a time, chosen
// by its type, and keeps the back stack. Each request waits one frame (requests of one frame run
// in request order), runs the loading bar first for a screen that asks for it, then shows the
// screen and pushes it unless it is on the stack already. On arrival it opens `MainGearScreen`,
// and above it the screen a finished match asked for in GameUtils.
//
// A request for a type that no screen has changes nothing but a warning line: the menu taps
// screens that are not built yet.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/ref.h"
#include "frontend/menu/MenueScreenType.h"

class CampainController;
class MenueScreen;
class loading_filler;

namespace engine {
class Routine;
class SceneObject;
}  // namespace engine

class MenueScreensController : public engine::Behaviour {
    ENGINE_COMPONENT(MenueScreensController, engine::Behaviour)

public:
    // Set at the end of the router's wake, once the arrival's requests are made.
    static inline engine::Instance<MenueScreensController, engine::At::Call> instance;

    std::vector<engine::Ref<MenueScreen>> availableScreens;   // every screen; order decides searches
    std::vector<engine::Ref<MenueScreen>> screensStack;       // the back stack, top last
    engine::Ref<MenueScreen> defaultScreen;                   // not read
    engine::Ref<engine::SceneObject> exitScreen;              // the quit prompt
    MenueScreenType previousScreen = MenueScreenType::MainGearScreen;
    MenueScreenType currentScreen = MenueScreenType::MainGearScreen;
    engine::Ref<CampainController> campainController;
    engine::Ref<loading_filler> _loading_Filler;

    void OpenNewScreen(MenueScreenType type);
    void OpenNewScreen(const engine::Ref<MenueScreen>& screen);
    // Back: nothing on an empty stack, the quit prompt on a stack of one, else the screen under
    // the top one.
    void OpenLastScreen();
    // The first screen of that type, or null.
    MenueScreen* GetScreen(MenueScreenType type) const;
    MenueScreenType GetLastScreen() const { return previousScreen; }
    void OpenLevelSelection();
    // Switches the first active screen off and on again, so its enable logic runs again.
    void RefreshCurrentScreen();

protected:
    void onWake() override;

private:
    engine::Routine OpenScreen(MenueScreenType type);
    bool OnStack(const MenueScreen& screen) const;
};
