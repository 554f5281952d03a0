/*
 * Runs one background scene load at a time behind an overlay. Load() checks the request and starts
 * the operation, and onFrame() polls it, changes tips and moves the bar. The held operation is the
 * single sign that a load is running: it blocks a second Load(), and releasing it ends the polling
 * and allows the next one.
 */
#include "engine/kits/loading/loading_screen.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"

ENGINE_METHODS(engine::LoadingScreen, Load)
ENGINE_FIELDS(engine::LoadingScreen, overlay, tipSeconds)

namespace engine {

// Returns a reference, so the empty case needs a string that outlives the call. The modulo covers
// a list that shrank since the index was set: index 2 with two tips left gives tip 0.
const std::string& LoadingScreen::tip() const {
    static const std::string none;
    return tips.empty() ? none : tips[tipIndex % tips.size()];
}

void LoadingScreen::showOverlay(bool shown) {
    if (overlay) overlay->setActive(shown);
}

void LoadingScreen::Load(const std::string& scene) {
    // Tested before the scene name, so that a bad second request cannot hide the overlay of the
    // load in progress.
    if (operation) {
        logWarning("loading screen: already loading " + operation->sceneName() + "; load of " + scene + " ignored");
        return;
    }
    if (!Scenes::exists(scene)) {
        logError("loading screen: no scene \"" + scene + "\"; staying in the current scene");
        showOverlay(false);
        return;
    }
    // The screen and its overlay must outlive the scene they replace.
    keepAcrossLoads(object());
    if (overlay) keepAcrossLoads(*overlay);
    operation = Scenes::loadInBackground(scene, LoadMode::Replace);
    if (!operation) {
        logError("loading screen: the load of \"" + scene + "\" did not start");
        showOverlay(false);
        return;
    }
    barValue = 0.0f;
    tipIndex = 0;
    tipShownAt = realTime();
    showOverlay(true);
}

void LoadingScreen::onFrame() {
    if (!operation) return;
    if (!tips.empty() && tipSeconds > 0.0f && realTime() - tipShownAt >= tipSeconds) {
        tipIndex = (tipIndex + 1) % tips.size();
        tipShownAt = realTime();
    }
    // Set before the operation is released, so the bar stays at 1 until the next load starts.
    barValue = operation->done() ? 1.0f : operation->progress();
    if (!operation->done()) return;
    operation.reset();
    showOverlay(false);
}

}  // namespace engine
