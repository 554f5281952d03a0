// The menu as a player walks it: the statistics (after the loading bar) and back, the weapon screen
// and back, a screen that is not there yet, the campaign list and back, back once more to the quit prompt, and "No". After
// each tap it writes the screen shown and the depth of the back stack.
#include <iterator>
#include <string>

#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"

namespace {

// Each tap, by path under the router's object (the quit prompt's under the canvas), and how long
// the tour waits before it looks.
struct Step {
    const char* path;
    bool underCanvas;
    double settle;
};

const Step kSteps[] = {
    {"MainGearScreen/Stats", false, 1.8},
    {"PlayerStats/StatsScreen/BackBtn", false, 1.0},
    {"MainGearScreen/Weapons", false, 1.0},
    {"WeaponSelectionScreen/Back", false, 1.0},
    {"MainGearScreen/Shop", false, 1.0},
    {"MainGearScreen/Campaign", false, 1.0},
    {"LevelSelectionScreenCampaign/Back", false, 1.0},
    {"MainGearScreen/Back", false, 1.0},
    {"ExitPrompt/Panel/No", true, 1.0},
};

class MenuTour : public engine::Autopilot {
public:
    void frameStart() override { finger.frameStart(); }

    void frameEnd() override {
        MenueScreensController* router = MenueScreensController::instance.get();
        if (!router || done) return;
        const double now = engine::unscaledTime();
        if (now < nextAt || finger.busy()) return;
        if (tapped) report(*router);
        if (step == std::size(kSteps)) {
            done = true;
            engine::App::quit();
            return;
        }
        const Step& s = kSteps[step++];
        const engine::SceneObject* root = &router->object();
        if (s.underCanvas && root->transform().parent()) root = &root->transform().parent()->object();
        const engine::SceneObject* target = menu_kit::child(*root, s.path);
        if (!target || !finger.tap(*target)) {
            engine::logError(std::string("[MenuTour] no button ") + s.path);
            done = true;
            engine::App::quit();
            return;
        }
        tapped = true;
        nextAt = now + s.settle;
    }

private:
    static void report(const MenueScreensController& router) {
        std::string shown = "nothing";
        if (router.exitScreen && router.exitScreen->activeSelf()) {
            shown = router.exitScreen->name();
        } else {
            for (const auto& screen : router.availableScreens)
                if (screen && screen->object().activeSelf()) {
                    shown = engine::enumName(screen->screenType);
                    break;
                }
        }
        engine::logInfo("[MenuTour] " + shown + ", stack " + std::to_string(router.screensStack.size()));
    }

    menu_kit::Finger finger;
    size_t step = 0;
    double nextAt = 1.0;   // the main screen has faded in
    bool tapped = false;
    bool done = false;
};

}  // namespace

ENGINE_AUTOPILOT(MenuTour, MenuTour, "MainMenue: walks the menu (statistics, the weapon screen, the campaign list, back to the quit prompt)")
