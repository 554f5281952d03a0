/*
 * Turns each open request into a routine that waits, runs the loading bar where asked, switches
 * the screens and records the new one on `screensStack`. Going back uses the same path: entries
 * are popped and the lower screen is requested again, so the routine pushes it anew. After the
 * wake has set them, `previousScreen` and `currentScreen` move only together with a push, so they
 * can differ from what is shown. Right after a request a caller still sees the old screen.
 */
#include "frontend/menu/MenueScreensController.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/loading_filler.h"
#include "frontend/selection/CampainController.h"

// `OpenNewScreen` is overloaded, so the table is spelled out; scene bindings reach the one taking
// a screen.
static const engine::MethodEntry routerMethods[] = {
    engine::detail::method<static_cast<void (MenueScreensController::*)(const engine::Ref<MenueScreen>&)>(
        &MenueScreensController::OpenNewScreen)>("OpenNewScreen"),
    engine::detail::method<&MenueScreensController::OpenLastScreen>("OpenLastScreen"),
    engine::detail::method<&MenueScreensController::OpenLevelSelection>("OpenLevelSelection"),
    engine::detail::method<&MenueScreensController::RefreshCurrentScreen>("RefreshCurrentScreen"),
};
// The comma expression registers the table during static initialisation and yields true; the
// variable exists just to hold that result. The table is defined above it in the same file, so it
// is initialised first.
static const bool routerMethodsSet =
    (engine::detail::setMethodTable(MenueScreensController::staticType(), routerMethods,
                                    static_cast<uint32_t>(std::size(routerMethods))),
     true);
ENGINE_FIELDS(MenueScreensController, availableScreens, screensStack, defaultScreen, exitScreen, campainController,
              _loading_Filler)

// Arrival: every return to the menu starts from the main screen; a finished match's request opens
// its screen above it (both requests wait the same frame and run in this order).
void MenueScreensController::onWake() {
    previousScreen = MenueScreenType::MainGearScreen;
    currentScreen = MenueScreenType::MainGearScreen;
    OpenNewScreen(MenueScreenType::MainGearScreen);
    if (GameUtils::openSpecialScreenRequest) {
        // Cleared before the request is made, so the next arrival does not open the same screen
        // again.
        GameUtils::openSpecialScreenRequest = false;
        OpenNewScreen(GameUtils::specialScreeToOpen);
        // Called for a request of whatever type, and at once, while the screen itself opens a
        // frame later.
        if (CampainController* campaign = campainController.get()) campaign->CurrentEpisode();
    }
    instance.claim(*this);
}

void MenueScreensController::OpenNewScreen(MenueScreenType type) { startRoutine(OpenScreen(type)); }

void MenueScreensController::OpenNewScreen(const engine::Ref<MenueScreen>& screen) {
    // Only the type is passed on, so each listed screen of that type is switched on, not just the
    // one given.
    if (const MenueScreen* s = screen.get()) OpenNewScreen(s->screenType);
    else engine::logError("MenueScreensController.OpenNewScreen: no screen given");
}

MenueScreen* MenueScreensController::GetScreen(MenueScreenType type) const {
    for (const engine::Ref<MenueScreen>& screen : availableScreens)
        if (MenueScreen* s = screen.get(); s && s->screenType == type) return s;
    return nullptr;
}

bool MenueScreensController::OnStack(const MenueScreen& screen) const {
    // Compares objects, not types: two screens of one type count as separate entries.
    return std::any_of(screensStack.begin(), screensStack.end(),
                       [&](const engine::Ref<MenueScreen>& entry) { return entry.get() == &screen; });
}

engine::Routine MenueScreensController::OpenScreen(MenueScreenType type) {
    co_await engine::nextFrame();
    // Checked after the wait, so the list is judged as it stands when the request runs, and before
    // the bar, so an unknown type does not start it.
    if (!GetScreen(type)) {
        // Switching every screen off would leave a blank menu whose back asks to quit.
        engine::logWarning(std::string("[MenueScreensController] no screen of type ") + engine::enumName(type));
        co_return;
    }
    // By index: the list may change while the bar runs.
    for (size_t i = 0; i < availableScreens.size(); ++i) {
        MenueScreen* s = availableScreens[i].get();
        if (!s || s->screenType != type || !s->showPrerecLoadingScreen) continue;
        loading_filler* bar = _loading_Filler.get();
        if (!bar) {
            engine::logError("MenueScreensController: _loading_Filler is not set; the screen opens without the bar");
            continue;
        }
        // Activated before its routine is started. With `ISPreRecLoading` set, enabling does not
        // start a run of its own, so this is the only one.
        bar->object().setActive(true);
        const engine::RoutineHandle loading = bar->startRoutine(bar->DoLoad());
        co_await loading;
    }
    for (const engine::Ref<MenueScreen>& screen : availableScreens)
        if (MenueScreen* s = screen.get()) s->object().setActive(s->screenType == type);
    for (const engine::Ref<MenueScreen>& screen : availableScreens) {
        MenueScreen* s = screen.get();
        // A screen already on the stack has been shown above but leaves the stack and both type
        // fields alone. With A, B, C stacked, opening B shows B while `currentScreen` stays C.
        if (!s || s->screenType != type || OnStack(*s)) continue;
        screensStack.push_back(screen);
        previousScreen = currentScreen;
        currentScreen = type;
    }
}

void MenueScreensController::OpenLastScreen() {
    if (screensStack.empty()) return;
    // The last entry is never popped, so there is still a screen to return to when the prompt is
    // closed.
    if (screensStack.size() == 1) {
        if (engine::SceneObject* prompt = exitScreen.get()) prompt->setActive(true);
        else engine::logError("MenueScreensController: exitScreen is not set; no quit prompt");
        engine::logInfo("Show Exit Panel");
        return;
    }
    // With A, B, C stacked, C and B are popped and B is requested, which gives A, B once the
    // routine has run. B has to leave the stack too, or the routine would find it there and not
    // update `currentScreen`.
    screensStack.pop_back();
    // A copy, because the next pop destroys the entry it is taken from.
    const engine::Ref<MenueScreen> below = screensStack.back();
    screensStack.pop_back();
    OpenNewScreen(below);
}

void MenueScreensController::OpenLevelSelection() {
    OpenNewScreen(MenueScreenType::LevelSelectionScreenCampaign);
    if (CampainController* campaign = campainController.get()) campaign->CurrentEpisode();
}

void MenueScreensController::RefreshCurrentScreen() {
    for (const engine::Ref<MenueScreen>& screen : availableScreens) {
        MenueScreen* s = screen.get();
        // Asks for the hierarchy's state, so a screen that is switched on under an inactive parent
        // is passed over.
        if (!s || !s->object().activeInHierarchy()) continue;
        s->object().setActive(false);
        s->object().setActive(true);
        return;
    }
}
