/*
 * Fills a bar on a timer beside a background scene load and lets the new scene in once the bar is
 * full and the load is ready. onStart queues StartLoading and, with ads on, the three ad calls by
 * name. StartLoading checks the fields and starts LoadRoutine, which waits on BarRoutine.
 * loadingRoutine marks the load in progress, and onDisable stops and clears it.
 */
#include "services/startup/FakeLoadingScreen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/text.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(FakeLoadingScreen, StartLoading, ShowBanner, ShowRectBanner, ShowAppOpen)
ENGINE_FIELDS(FakeLoadingScreen, showAds, loadingBarFill, loadingText, loadingTime, targetScene)

namespace {
constexpr float startLoadingAfter = 0.5f;
constexpr float bannerAt = 3.0f;
constexpr float rectBannerAt = 5.0f;
constexpr float appOpenAt = 7.0f;
constexpr float shortestBar = 0.1f;

}  // namespace

void FakeLoadingScreen::onStart() {
    engine::Log::setEnabled(false);
    callLater("StartLoading", startLoadingAfter);
    if (!showAds) return;
    callLater("ShowBanner", bannerAt);
    callLater("ShowRectBanner", rectBannerAt);
    callLater("ShowAppOpen", appOpenAt);
}

// A stopped load leaves its held scene dormant; the engine drops it at the next load.
void FakeLoadingScreen::onDisable() {
    stopRoutine(loadingRoutine);
    loadingRoutine = {};
}

void FakeLoadingScreen::StartLoading() {
    // The call queued by onStart can meet a direct one; while the first load runs, the later call
    // returns here.
    if (!loadingRoutine.empty() && !loadingRoutine.done()) return;
    if (!loadingBarFill) {
        engine::logError("Loading Bar Fill assign nahi hai.");
        return;
    }
    if (engine::isBlank(targetScene)) {
        engine::logError("Target Scene assign nahi hai.");
        return;
    }
    // A failed LoadRoutine ends before its first wait, so this assignment overwrites the handle it
    // had cleared itself; the next line empties it again.
    loadingRoutine = startRoutine(LoadRoutine());
    if (loadingRoutine.done()) loadingRoutine = {};   // the load did not start
}

engine::Routine FakeLoadingScreen::LoadRoutine() {
    loadingBarFill->setFillAmount(0.0f);
    // Asked first, so an unknown name is this screen's line rather than an engine error.
    std::shared_ptr<engine::SceneOperation> load;
    if (engine::Scenes::exists(targetScene)) load = engine::Scenes::loadInBackground(targetScene);
    if (!load) {
        engine::logError("Scene load start nahi hua: " + targetScene);
        loadingRoutine = {};
        co_return;
    }
    // Set before the first wait, or a quick load could switch scenes while the bar is still
    // filling.
    load->setAllowActivation(false);
    const engine::RoutineHandle bar = startRoutine(BarRoutine(loadingTime));
    co_await bar;
    loadingRoutine = {};
    load->setAllowActivation(true);
}

engine::Routine FakeLoadingScreen::BarRoutine(float duration) {
    // Keeps the divisor above zero: a duration of 0 becomes 0.1 s, so 0.05 s elapsed gives a fill
    // of 0.5.
    const float d = std::max(duration, shortestBar);
    float elapsed = 0.0f;
    while (elapsed < d) {
        elapsed += engine::unscaledFrameTime();
        // The bar is looked up anew each frame because it may be gone after a wait. The clamp
        // catches the last step, where 3.01 s of 3 s would give more than 1.
        if (engine::Image* bar = loadingBarFill.get()) bar->setFillAmount(std::clamp(elapsed / d, 0.0f, 1.0f));
        co_await engine::nextFrame();
    }
    if (engine::Image* bar = loadingBarFill.get()) bar->setFillAmount(1.0f);
}

void FakeLoadingScreen::ShowBanner() {
    if (AdsHandler* facade = AdsHandler::ForStep("FakeLoadingScreen.ShowBanner")) facade->ShowAdBannerAd();
}

void FakeLoadingScreen::ShowRectBanner() {
    if (AdsHandler* facade = AdsHandler::ForStep("FakeLoadingScreen.ShowRectBanner")) facade->ShowRectBannerAd();
}

void FakeLoadingScreen::ShowAppOpen() {
    if (AdsHandler* facade = AdsHandler::ForStep("FakeLoadingScreen.ShowAppOpen")) facade->ShowAppOPen();
}
