/*
 * Passes requests for ads and analytics events from game code to the ads core and the analytics
 * service, which are designer-set references looked up again at each call. A missing reference
 * leads to an error line and a skipped request. Rewarded videos take one of two paths: through the
 * shared static slot of grants, which must be filled before the video is requested, or straight to
 * a callback given by the caller. The interstitial with a loading cover runs as a routine that
 * pauses game time around the same plain interstitial request.
 */
#include "services/ads/AdsHandler.h"

#include <utility>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/RemoteServicesInit.h"

ENGINE_METHODS(AdsHandler, ShowInterstitialAd, ShowInteInterstitialWithLoading, ShowAdBannerAd, HideAdBannerAd,
               ShowRectBannerAd, HideRectBannerAd, HideAds, ShowAppOPen, ShowRewardedVideoAd, ClearRewardedEvent,
               GrantReward, LogEvent, LaunchInAppReview, InterstitialWithLoading)
ENGINE_FIELDS(AdsHandler, adLoadingCanvas, adManager, servicesManager, isSetTargetFrameRate, TargetFrameRate, onReward)

AdsHandler::RewardedEvent AdsHandler::OnRewardedAdCompleteEvent;

namespace {
// The slot is static, so its grants belong to no facade and would outlive one; the engine reset is
// what empties it between runs.
void resetFacade() {
    AdsHandler::OnRewardedAdCompleteEvent.clear();
}
ON_ENGINE_RESET(resetFacade)
}  // namespace

// ------------------------------------------------------------------ the completion slot
bool AdsHandler::RewardedEvent::onMainThread() { return engine::MainThread::check("AdsHandler.OnRewardedAdCompleteEvent"); }

// Returns 0 when called off the main thread: nothing was stored, so the grant will not run.
engine::ListenerToken AdsHandler::RewardedEvent::add(std::function<void()> grant) {
    return onMainThread() ? grants.add(std::move(grant)) : 0;
}

void AdsHandler::RewardedEvent::remove(engine::ListenerToken token) {
    if (onMainThread()) grants.remove(token);
}

void AdsHandler::RewardedEvent::clear() {
    if (onMainThread()) grants.clear();
}

// ------------------------------------------------------------------ start-up
// The first facade stays for the whole run and a later copy removes its own object (the handle
// sees to both); either one applies its frame rate.
void AdsHandler::onStart() {
    // With the flag off neither setting is touched, and TargetFrameRate has no effect.
    if (isSetTargetFrameRate) {
        engine::Screen::setFrameRateTarget(TargetFrameRate);
        engine::Screen::setVsyncInterval(0);
    }
}

// ------------------------------------------------------------------ forwarding
AdsHandler* AdsHandler::ForStep(const char* caller) {
    AdsHandler* facade = instance.get();
    if (!facade) engine::logError(std::string(caller) + ": no ads facade (AdsHandler.instance); skipped");
    return facade;
}

// Logs before returning null, so callers only need to test the result and do nothing. The
// operation name completes the line, as in "AdsHandler.HideAds: adManager is not set".
AdNetworkManager* AdsHandler::ads(const char* operation) const {
    AdNetworkManager* core = adManager.get();
    if (!core) engine::logError(std::string("AdsHandler.") + operation + ": adManager is not set");
    return core;
}

void AdsHandler::ShowInterstitialAd() {
    if (AdNetworkManager* core = ads("ShowInterstitialAd")) core->Show_InterstitialAd();
}

void AdsHandler::ShowInteInterstitialWithLoading() { startRoutine(InterstitialWithLoading()); }

void AdsHandler::ShowAdBannerAd() {
    if (AdNetworkManager* core = ads("ShowAdBannerAd")) core->ShowSmallBanner();
}

void AdsHandler::HideAdBannerAd() {
    if (AdNetworkManager* core = ads("HideAdBannerAd")) core->HideBanner();
}

void AdsHandler::ShowRectBannerAd() {
    if (AdNetworkManager* core = ads("ShowRectBannerAd")) core->ShowRectBanner();
}

void AdsHandler::HideRectBannerAd() {
    if (AdNetworkManager* core = ads("HideRectBannerAd")) core->HideRectBanner();
}

void AdsHandler::HideAds() {
    // One lookup serves both banners, so a missing core gives one error line instead of two.
    if (AdNetworkManager* core = ads("HideAds")) {
        core->HideBanner();
        core->HideRectBanner();
    }
}

void AdsHandler::ShowAppOPen() {
    if (AdNetworkManager* core = ads("ShowAppOPen")) core->ShowAppOpenAd();
}

void AdsHandler::LaunchInAppReview() {}

// ------------------------------------------------------------------ rewarded videos
// The ad gets the grants held at this moment; changing the slot afterwards does not change
// which grants run for it, and an empty slot grants nothing.
void AdsHandler::ShowRewardedVideoAd() {
    AdNetworkManager* core = ads("ShowRewardedVideoAd");
    if (!core) return;
    std::function<void()> callback;
    // The init-capture copies the delegate although value() returns a reference; capturing by
    // reference would let later slot changes reach this ad. With an empty slot, callback stays an
    // empty std::function and is still passed on.
    if (!OnRewardedAdCompleteEvent.empty()) callback = [grants = OnRewardedAdCompleteEvent.value()] { grants.raise(); };
    core->ShowRewarded(std::move(callback));
}

// Leaves the completion slot alone: only onEarned goes with this request. True means the request
// reached the ads core, not that a video was shown or a reward earned.
bool AdsHandler::ShowRewardedThen(const char* caller, std::function<void()> onEarned) {
    AdsHandler* facade = instance.get();
    // Folds a missing facade and a missing core into one null, so both end in the same error line
    // and false.
    AdNetworkManager* core = facade ? facade->adManager.get() : nullptr;
    if (!core) {
        engine::logError(std::string(caller) + ": no ads core to show the rewarded video");
        return false;
    }
    core->ShowRewarded(std::move(onEarned));
    return true;
}

void AdsHandler::ClearRewardedEvent() { OnRewardedAdCompleteEvent.clear(); }

// Runs the slot's current grants directly, with no ad involved. The slot is not emptied, so two
// calls perform each grant twice.
void AdsHandler::GrantReward() {
    if (!OnRewardedAdCompleteEvent.empty()) OnRewardedAdCompleteEvent.value().raise();
}

// ------------------------------------------------------------------ analytics
void AdsHandler::LogEvent(std::string name) {
    RemoteServicesInit* services = servicesManager.get();
    if (!services) {
        engine::logError("AdsHandler.LogEvent: servicesManager is not set");
        return;
    }
    services->LogEvent(name);
}

// ------------------------------------------------------------------ loading-cover interstitial
// Real-time waits on the persistent facade, so it finishes whatever the requester does, and it
// always leaves the game at time scale 1.
engine::Routine AdsHandler::InterstitialWithLoading() {
    // A missing cover is only logged; the pause and the ad request still go ahead.
    if (adLoadingCanvas) adLoadingCanvas->setActive(true);
    else engine::logError("AdsHandler.InterstitialWithLoading: adLoadingCanvas is not set");
    engine::setTimeScale(0.0f);
    // Game time now stands still, so a wait measured in scaled time would not end. The two
    // real-time waits, 1.5 s before the request and 0.5 s after it, keep the pause at about 2 s or
    // more.
    co_await engine::waitRealSeconds(1.5f);
    ShowInterstitialAd();
    co_await engine::waitRealSeconds(0.5f);
    // Tested again because the reference was last checked before the two waits.
    if (adLoadingCanvas) adLoadingCanvas->setActive(false);
    engine::setTimeScale(1.0f);
}
