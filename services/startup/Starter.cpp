/*
 * Connects a scene's start, its buttons and its shutdown to the log switch, the scene loader and
 * the ads facade. The ad methods share one pattern: `AdsHandler::ForStep` gets the name of the
 * step and returns the facade or null, and a null skips the step. No state is kept between calls.
 */
#include "services/startup/Starter.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/kits/loading/loading_screen.h"
#include "services/ads/AdsHandler.h"
#include "services/startup/StartUpLoader.h"

ENGINE_METHODS(Starter, LoadScene, ShowSmallBanner, ShowAppOpenAdd, ShowMrecAd)
ENGINE_FIELDS(Starter, sceneName, enableLogs)

void Starter::onStart() { engine::Log::setEnabled(enableLogs); }

void Starter::onDisable() {
    if (AdsHandler* facade = AdsHandler::ForStep("Starter: hide the banners")) facade->HideAds();
}

void Starter::LoadScene() {
    engine::LoadingScreen* kit = find<engine::LoadingScreen>();
    // The fallback leaves the name check to `LoadSceneAlone`, so an unknown name gives two error
    // lines on this path.
    if (!kit) {
        engine::logError(object().path() + ": Starter has no loading screen on its object; \"" + sceneName +
                         "\" loads without one");
        LoadSceneAlone("Starter", sceneName);
        return;
    }
    // The kit path bypasses `LoadSceneAlone`, so the name is checked here before the kit starts
    // loading.
    if (!engine::Scenes::exists(sceneName)) {
        engine::logError("Starter: no scene named \"" + sceneName + "\"; nothing loaded");
        return;
    }
    kit->Load(sceneName);
}

void Starter::ShowSmallBanner() {
    if (AdsHandler* facade = AdsHandler::ForStep("Starter.ShowSmallBanner")) facade->ShowAdBannerAd();
}

void Starter::ShowAppOpenAdd() {
    if (AdsHandler* facade = AdsHandler::ForStep("Starter.ShowAppOpenAdd")) facade->ShowAppOPen();
}

void Starter::ShowMrecAd() {
    if (AdsHandler* facade = AdsHandler::ForStep("Starter.ShowMrecAd")) facade->ShowRectBannerAd();
}
