/*
 * Runs the game's ads from consent to reward: a chain of start-up steps leads to Initialization,
 * which requests the full-screen formats and makes the banners. Request, Loaded and
 * RetryAfterBackoff form a loading loop that steps down the price tiers and starts over after a
 * wait, while ShowAd and EndWindow keep adsUp_, the list of full-screen ads on screen. That list
 * and isAdVisible tell onAppPause whether a pause comes from an ad or from the player leaving. SDK
 * callbacks are posted to the main thread before they touch the manager's state.
 */
#include "services/ads/AdNetworkManager.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/ads/ads_service.h"
#include "engine/platform/ads/consent_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "services/ads/AdIds.h"
#include "services/ads/BannerAdUnit.h"

ENGINE_METHODS(AdNetworkManager, Show_InterstitialAd, ShowSmallBanner, HideBanner, HideRectBanner, ShowAppOpenAd, Show_InterstitialAdAlter, DestroyAppOpenAd, AdLocation, Initialization)
ENGINE_FIELDS(AdNetworkManager, retryBackoffSeconds, showDebugs, isTest, isAdVisible, isPaused, isAdDisplayed, _index,
              adLocation)

using engine::AdFormat;
using engine::FullScreenAd;
using AdPriority = AdNetworkManager::AdPriority;

namespace {

constexpr float initializationDelay = 0.3f;   // scaled seconds after the SDK reports its start

// Null when no platform runtime is running. The steps that use it ask again instead of keeping the
// pointer, since they run at different times.
engine::Platform* adNetworkPlatform() { return engine::PlatformRuntime::current(); }

// byTier returns a reference, so its answer for a missing asset must be a string that outlives the
// call.
const std::string& noIdentifier() {
    static const std::string none;
    return none;
}

// The identifiers the game reads, in the asset's order, for the start check.
struct IdField {
    const char* name;
    std::string AdIds::*field;
};
// AppId is not in the list, so leaving it empty does not switch the ads off.
constexpr IdField readIdentifiers[] = {
    {"bannerId", &AdIds::bannerId},
    {"bannerHfId", &AdIds::bannerHfId},
    {"bannerMfId", &AdIds::bannerMfId},
    {"rectBannerLfId", &AdIds::rectBannerLfId},
    {"rectBannerHfId", &AdIds::rectBannerHfId},
    {"rectBannerMfId", &AdIds::rectBannerMfId},
    {"interstitialIdHf", &AdIds::interstitialIdHf},
    {"interstitialIdMf", &AdIds::interstitialIdMf},
    {"interstitialIdLf", &AdIds::interstitialIdLf},
    {"rewardedHfId", &AdIds::rewardedHfId},
    {"rewardedMfId", &AdIds::rewardedMfId},
    {"rewardedLfId", &AdIds::rewardedLfId},
    {"interstitialRewardHfId", &AdIds::interstitialRewardHfId},
    {"interstitialRewardMfId", &AdIds::interstitialRewardMfId},
    {"interstitialRewardLfId", &AdIds::interstitialRewardLfId},
    {"appOpenAdHfId", &AdIds::appOpenAdHfId},
    {"appOpenAdMfId", &AdIds::appOpenAdMfId},
    {"appOpenAdLfId", &AdIds::appOpenAdLfId},
};

// The tier's own identifier for Hf and Mf, the Lf one for any other value.
const std::string& byTier(const AdIds* ids, AdPriority priority, std::string AdIds::*hf, std::string AdIds::*mf,
                          std::string AdIds::*lf) {
    if (!ids) return noIdentifier();
    switch (priority) {
        case AdPriority::Mf: return ids->*mf;
        case AdPriority::Hf: return ids->*hf;
        default: return ids->*lf;
    }
}

std::string tierName(AdPriority priority) { return std::string(engine::enumName(priority)); }

}  // namespace

AdNetworkManager* AdNetworkManager::Instance() { return _instance.get(); }

// ------------------------------------------------------------------ start-up
// Consent first: nothing reaches the ads SDK before both consent steps succeeded. No network at
// start or a consent error leaves the ads off for the whole process, quietly and for good.
void AdNetworkManager::onStart() {
    if (_instance.get() != this) return;   // a later copy: its object is on its way out
    engine::Platform* services = adNetworkPlatform();
    if (!services) {
        engine::logWarning("AdNetworkManager: no platform services are running; ads off");
        return;
    }
    const AdIds* ids = adId.get();
    if (!ids) {
        engine::logError("AdNetworkManager: the ad identifiers \"AdIds\" are missing or unreadable; ads off");
        return;
    }
    // The check stops at the first empty field. With several empty, the log names just the
    // earliest in this list, and the next one appears on the following start. The message gives
    // the field's name, never its value.
    for (const IdField& f : readIdentifiers) {
        if (!(ids->*f.field).empty()) continue;
        engine::logError(engine::format("AdNetworkManager: \"AdIds\" field {0} is missing, not text or empty; ads off",
                                        f.name));
        return;
    }
    if (services->reachability() == engine::Reachability::NotReachable) return;
    const bool underAgeOfConsent = false;   // for every user
    services->consent().update(underAgeOfConsent, OnMainThread(&AdNetworkManager::ConsentUpdated));
}

// Turns a member function into a callback for the consent and ads services. Whatever thread the
// service answers on, the step itself runs later as a main-thread task. The error is copied into
// that task because the reference may be gone by then, and the manager is looked up when the task
// runs, so a manager that no longer exists is skipped.
AdNetworkManager::StepDone AdNetworkManager::OnMainThread(
    void (AdNetworkManager::*step)(const std::optional<std::string>&)) {
    return [me = self(), step](const std::optional<std::string>& error) {
        engine::MainThread::post([me, step, error] {
            if (AdNetworkManager* m = me.get()) (m->*step)(error);
        });
    };
}

// Second link of the start chain: update, consent form, SDK start, Initialization. An error at any
// link simply returns, so the links after it do not run and nothing tries again.
void AdNetworkManager::ConsentUpdated(const std::optional<std::string>& error) {
    engine::Platform* services = adNetworkPlatform();
    if (error || !services) return;
    services->consent().runForm(OnMainThread(&AdNetworkManager::ConsentFormDone));
}

void AdNetworkManager::ConsentFormDone(const std::optional<std::string>& error) {
    engine::Platform* services = adNetworkPlatform();
    if (error || !services) return;
    services->ads().initialize(OnMainThread(&AdNetworkManager::SdkStarted));
}

void AdNetworkManager::SdkStarted(const std::optional<std::string>& error) {
    if (error) return;
    // The call goes by name, so renaming the method means changing this string and its entry in
    // ENGINE_METHODS too.
    callLater("Initialization", initializationDelay);
}

// Starts one load per full-screen format, each at Hf. The lower tiers are not requested here;
// Loaded turns to them when a higher one fails. The four formats then go their own ways, so a
// failing one does not hold up the others.
void AdNetworkManager::Initialization() {
    RequestAppOpenAd(AdPriority::Hf);
    RequestInterstitial(AdPriority::Hf);
    RequestRewardedInterstitial(AdPriority::Hf);
    RequestRewarded(AdPriority::Hf);
    InitializeBanner();
    if (showDebugs) engine::logInfo("<color=green>Calling :- Initialized AD </color>");
}

// ------------------------------------------------------------------ loading
void AdNetworkManager::RequestInterstitial(AdPriority priority) { Request(AdFormat::Interstitial, priority); }
void AdNetworkManager::RequestRewarded(AdPriority priority) { Request(AdFormat::Rewarded, priority); }
void AdNetworkManager::RequestRewardedInterstitial(AdPriority priority) {
    Request(AdFormat::RewardedInterstitial, priority);
}
void AdNetworkManager::RequestAppOpenAd(AdPriority priority) { Request(AdFormat::AppOpen, priority); }

// Each format has its own map from tier to ad. Callers get the map itself and change it. AppOpen
// leaves the switch for the last return, which also gives a value the switch does not name a valid
// map.
AdNetworkManager::AdMap& AdNetworkManager::MapOf(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return _interstitials;
        case AdFormat::Rewarded: return _rewardedAds;
        case AdFormat::RewardedInterstitial: return _rewardedInterstitials;
        case AdFormat::AppOpen: break;
    }
    return _appOpenAds;
}

// Loads one format at one tier, first dropping the ad already held there. The slot is therefore
// empty while the load runs, and a show request in that time passes over it.
void AdNetworkManager::Request(AdFormat format, AdPriority priority) {
    if (format == AdFormat::AppOpen && showDebugs)
        engine::logInfo(engine::format("Requesting App Open ad {0}.", tierName(priority)));
    AdMap& ads = MapOf(format);
    if (auto held = ads.find(priority); held != ads.end() && held->second) {
        // The ad leaves the map before it is destroyed, so the map never offers a destroyed ad.
        // The local pointer keeps the object alive until EndWindow has compared its address.
        const std::shared_ptr<FullScreenAd> old = std::move(held->second);
        ads.erase(held);
        old->destroy();
        // Needed when the ad is still counted as on screen: left in adsUp_, it would make
        // IsAdShowing stay true and onAppPause ignore real pauses. For an ad that was not up, the
        // call does nothing.
        EndWindow(old.get());
    }
    if (showDebugs && format == AdFormat::Rewarded) engine::logInfo("Loading the rewarded ad.");
    if (showDebugs && format == AdFormat::RewardedInterstitial) engine::logInfo("Loading the rewarded interstitial ad.");

    engine::Platform* services = adNetworkPlatform();
    if (!services) return;
    // Starts with the interstitial identifier, which the next three lines replace for the other
    // formats. It points into the identifier asset or at the shared empty string, so no text is
    // copied here.
    const std::string* unit = &GetInterstitialId(priority);
    if (format == AdFormat::Rewarded) unit = &GetRewardedId(priority);
    if (format == AdFormat::RewardedInterstitial) unit = &GetRewardedInterstitialId(priority);
    if (format == AdFormat::AppOpen) unit = &GetAppOpenId(priority);
    const engine::Ref<AdNetworkManager> me = self();
    services->ads().load(format, *unit, engine::AdRequest{},
                         [me, format, priority](std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>& error) {
                             // The result is handled in a later main-thread task, so Loaded never
                             // runs inside the SDK's own callback. The lambda is mutable because
                             // it moves the ad out of its capture.
                             engine::MainThread::post([me, format, priority, ad = std::move(ad), error]() mutable {
                                 if (AdNetworkManager* m = me.get()) m->Loaded(format, priority, std::move(ad), error);
                             });
                         });
}

// Stores a loaded ad or moves on to the next tier. If Hf and Mf fail and Lf loads, the format
// holds one ad, under Lf. If Lf fails too, the format waits retryBackoffSeconds and begins again
// at Hf.
void AdNetworkManager::Loaded(AdFormat format, AdPriority priority, std::shared_ptr<FullScreenAd> ad,
                              const std::optional<std::string>& error) {
    // An ad that arrives together with an error counts as a failure and is not kept.
    if (ad && !error) {
        // Must come before the next line, which moves the pointer away. It also means that an ad
        // in the map already has its handlers.
        RegisterEvents(format, priority, ad);
        MapOf(format)[priority] = std::move(ad);
        return;
    }
    if (format == AdFormat::AppOpen && showDebugs) {
        // The SDK's message is outside text: appended, never a pattern.
        engine::logInfo(engine::format("{0} App open ad failed to load", tierName(priority)) +
                        (error ? ": " + *error : std::string(".")));
    }
    if (priority == AdPriority::Hf) Request(format, AdPriority::Mf);
    else if (priority == AdPriority::Mf) Request(format, AdPriority::Lf);
    else startRoutine(RetryAfterBackoff(format));
}

// On the manager, which is never destroyed, so a pending retry always completes. Scaled time:
// the wait stretches while the game runs slowed down and stands still at time scale 0.
engine::Routine AdNetworkManager::RetryAfterBackoff(AdFormat format) {
    co_await engine::waitSeconds(retryBackoffSeconds);
    // Back to the top tier, not the one that failed last, so a recovered network is first asked
    // for the highest price.
    Request(format, AdPriority::Hf);
}

// Ties the ad's events to the manager. The handlers hold a reference to the manager and the ad's
// bare address but not the ad's shared pointer, which would make the ad own itself through its own
// events.
void AdNetworkManager::RegisterEvents(AdFormat format, AdPriority priority, const std::shared_ptr<FullScreenAd>& ad) {
    const engine::Ref<AdNetworkManager> me = self();
    const FullScreenAd* which = ad.get();   // identity only, never followed
    // Each event acts on the main thread.
    auto onMain = [me](std::function<void(AdNetworkManager&)> act) {
        engine::MainThread::post([me, act = std::move(act)] {
            if (AdNetworkManager* m = me.get()) act(*m);
        });
    };
    engine::FullScreenAdEvents events;
    events.clicked = [] {};
    events.opened = [onMain] { onMain([](AdNetworkManager& m) { m.isAdVisible = true; }); };
    // A close or a failed show reloads the same format at the same tier, which destroys this ad.
    events.closed = [onMain, format, priority, which] {
        onMain([format, priority, which](AdNetworkManager& m) {
            // Ends the window by address before the reload. Request ends it only for the ad in the
            // map, and this ad may have left the map already, for instance through
            // DestroyAppOpenAd.
            m.EndWindow(which);
            m.Request(format, priority);
        });
    };
    events.failedToShow = [onMain, format, priority, which](const std::string&) {
        // A failure reported after show has returned ends here, while one thrown by show is caught
        // in ShowAd. If both happen, the second EndWindow finds nothing and returns.
        onMain([format, priority, which](AdNetworkManager& m) {
            m.EndWindow(which);
            m.Request(format, priority);
        });
    };
    ad->setEvents(std::move(events));
}

// ------------------------------------------------------------------ identifiers
const std::string& AdNetworkManager::GetInterstitialId(AdPriority priority) const {
    return byTier(adId.get(), priority, &AdIds::interstitialIdHf, &AdIds::interstitialIdMf, &AdIds::interstitialIdLf);
}
const std::string& AdNetworkManager::GetRewardedId(AdPriority priority) const {
    return byTier(adId.get(), priority, &AdIds::rewardedHfId, &AdIds::rewardedMfId, &AdIds::rewardedLfId);
}
const std::string& AdNetworkManager::GetRewardedInterstitialId(AdPriority priority) const {
    return byTier(adId.get(), priority, &AdIds::interstitialRewardHfId, &AdIds::interstitialRewardMfId,
                  &AdIds::interstitialRewardLfId);
}
const std::string& AdNetworkManager::GetAppOpenId(AdPriority priority) const {
    return byTier(adId.get(), priority, &AdIds::appOpenAdHfId, &AdIds::appOpenAdMfId, &AdIds::appOpenAdLfId);
}

// ------------------------------------------------------------------ showing
// Only what the maps hold is shown; a shown ad stays in its entry until its close reloads it.
// What the SDK throws ends the walk and goes no further.
bool AdNetworkManager::ShowAd(const std::shared_ptr<FullScreenAd>& ad, const std::function<void()>* rewardCallback) {
    // The window opens before show is called, so a pause that arrives during the call is already
    // recognised as the ad's. The list shares ownership, which keeps the ad alive while it is up
    // even if its map entry goes.
    adsUp_.push_back(ad);
    try {
        // A null pointer means a format without a reward. Otherwise the function is copied into
        // the handler, because the reward can come long after the caller's own copy is gone.
        if (rewardCallback)
            ad->show([callback = *rewardCallback](const engine::AdReward&) { GrantOnMainThread(callback); });
        else
            ad->show();
        // True says that show returned without throwing, not that the ad was seen; a later failure
        // arrives through failedToShow.
        return true;
    } catch (...) {
        EndWindow(ad.get());
        return false;
    }
}

// Takes one ad off the list of those on screen. Repeated calls for the same ad are harmless: an
// address not in the list returns early and leaves isAdVisible alone. With two ads up, ending the
// first keeps isAdVisible as it is, and ending the second clears it.
void AdNetworkManager::EndWindow(const FullScreenAd* ad) {
    const auto up = std::find_if(adsUp_.begin(), adsUp_.end(), [ad](const auto& held) { return held.get() == ad; });
    if (up == adsUp_.end()) return;
    adsUp_.erase(up);
    // Its "opened" came inside the window; the pause pair it caused is spent with it.
    if (adsUp_.empty()) isAdVisible = false;
}

void AdNetworkManager::Show_InterstitialAd() {
    if (isTest) return;
    // ShowAd handles what show throws; this outer try also covers canShow, which is called outside
    // it.
    try {
        for (const AdPriority tier : PriorityOrder) {
            const auto held = _interstitials.find(tier);
            if (held == _interstitials.end() || !held->second || !held->second->canShow()) continue;
            ShowAd(held->second, nullptr);
            // One attempt per call: the walk ends here even if ShowAd returned false, and no lower
            // tier is tried.
            return;
        }
    } catch (...) {
    }
}

// Shows the first ready ad that can pay a reward. The callback runs only once the SDK reports the
// reward, so with no ad ready, or one closed too early, it is not called and the caller hears
// nothing.
void AdNetworkManager::ShowRewarded(std::function<void()> rewardCallback) {
    if (isTest) return;
    try {
        for (const AdPriority tier : PriorityOrder) {
            // Tier goes before format: a rewarded interstitial of an earlier tier is shown ahead
            // of a rewarded ad of a later one. Within one tier the rewarded ad comes first.
            for (AdMap* ads : {&_rewardedAds, &_rewardedInterstitials}) {
                const auto held = ads->find(tier);
                if (held == ads->end() || !held->second || !held->second->canShow()) continue;
                ShowAd(held->second, &rewardCallback);
                return;
            }
        }
    } catch (...) {
    }
}

// Shows at most one app-open ad, the first held in PriorityOrder, and does nothing when none is
// held.
void AdNetworkManager::ShowAppOpenAd() {
    for (const AdPriority tier : PriorityOrder) {
        const auto held = _appOpenAds.find(tier);
        if (held == _appOpenAds.end() || !held->second) continue;
        ShowAd(held->second, nullptr);
        return;
    }
}

void AdNetworkManager::Show_InterstitialAdAlter(float) {
    if (isTest) return;
    // Guards against a nested call. The outer call raises _index from 0 to 1; a call made while
    // the ad is being shown finds 1 and returns. The reset to 0 then lets the next separate call
    // through.
    if (_index++ != 0) return;
    Show_InterstitialAd();
    _index = 0;
}

// Both parts are needed: adsUp_ is filled as soon as show is called, while isAdVisible follows
// later through a posted task.
bool AdNetworkManager::IsAdShowing() const { return isAdVisible || !adsUp_.empty(); }

// Drops the held app-open ads in the same order of steps as Request, but loads no replacements.
void AdNetworkManager::DestroyAppOpenAd() {
    for (const AdPriority tier : PriorityOrder) {
        const auto held = _appOpenAds.find(tier);
        if (held == _appOpenAds.end()) continue;
        const std::shared_ptr<FullScreenAd> ad = std::move(held->second);
        _appOpenAds.erase(held);
        if (!ad) continue;
        ad->destroy();
        EndWindow(ad.get());
    }
}

void AdNetworkManager::AdLocation(std::string location) { adLocation = std::move(location); }

// ------------------------------------------------------------------ banners
// The two units are made once, when the ads have started; making them again re-initialises the
// ones there are (a medium rectangle made earlier by InitializeRectBanner stays what it is).
void AdNetworkManager::InitializeBanner() {
    const AdIds* ids = adId.get();
    if (!ids) return;
    const bool showHfFirst = true, initialized = true, enabled = true;
    const int countryGroup = 0;
    if (!_smartBannerAd)
        _smartBannerAd = std::make_shared<BannerAdUnit>(engine::BannerSize::Adaptive, ids->bannerId, ids->bannerHfId,
                                                        ids->bannerMfId, showHfFirst, initialized, enabled,
                                                        countryGroup, engine::BannerPosition::Top);
    _smartBannerAd->InitializeBanner();
    // The Lf identifier takes the place that the small banner gives to its default one.
    if (!_rectBannerAd)
        _rectBannerAd = std::make_shared<BannerAdUnit>(engine::BannerSize::MediumRectangle, ids->rectBannerLfId,
                                                       ids->rectBannerHfId, ids->rectBannerMfId, showHfFirst,
                                                       initialized, enabled, countryGroup,
                                                       engine::BannerPosition::BottomLeft);
    _rectBannerAd->InitializeBanner();
}

void AdNetworkManager::InitializeRectBanner(int positionX, int positionY) {
    // The position counts only for the first rectangle made. Once one exists, the call returns and
    // neither moves nor re-initialises it.
    if (_rectBannerAd) return;
    const bool showHfFirst = true, initialized = false, enabled = true;
    _rectBannerAd = std::make_shared<BannerAdUnit>(engine::BannerSize::MediumRectangle, "", "", "", showHfFirst,
                                                   initialized, enabled, 0, positionX, positionY);
    _rectBannerAd->InitializeBanner();
}

void AdNetworkManager::ShowBanner(BannerCallback callback) {
    if (_smartBannerAd) _smartBannerAd->ShowBanner(std::move(callback));
    else BannerAdUnit::Report(callback, AdsResult::Skipped);
}

void AdNetworkManager::ShowRectBanner(BannerCallback callback) {
    if (_rectBannerAd) _rectBannerAd->ShowBanner(std::move(callback));
    else BannerAdUnit::Report(callback, AdsResult::Skipped);
}

void AdNetworkManager::ShowSmallBanner() {
    if (_smartBannerAd) _smartBannerAd->ShowBanner({});
}

void AdNetworkManager::HideBanner() {
    if (_smartBannerAd) _smartBannerAd->HideBanner();
}

void AdNetworkManager::HideRectBanner() {
    if (_rectBannerAd) _rectBannerAd->HideBanner();
}

// In these four, a missing unit reads as false, so they can be asked before the banners are made.
bool AdNetworkManager::IsBannerLoaded() const { return _smartBannerAd && _smartBannerAd->IsBannerLoaded(); }
bool AdNetworkManager::IsBannerShowing() const { return _smartBannerAd && _smartBannerAd->IsBannerShowing(); }
bool AdNetworkManager::IsRectBannerLoaded() const { return _rectBannerAd && _rectBannerAd->IsBannerLoaded(); }
bool AdNetworkManager::IsRectBannerShowing() const { return _rectBannerAd && _rectBannerAd->IsBannerShowing(); }

// ------------------------------------------------------------------ return to the foreground
// A pause pair that one of our own full-screen ads causes arrives while its window is open and
// changes nothing, in whichever order the SDK sends it; only a real trip to the background
// brings an app-open ad, one per return.
void AdNetworkManager::onAppPause(bool paused) {
    if (isTest) return;
    if (!adsUp_.empty()) return;
    // No window is open but an ad's "opened" is still noted: this one event is put down to the ad
    // and uses up the mark, so the next event counts as real.
    if (isAdVisible) {
        isAdVisible = false;
        return;
    }
    if (paused) {
        // Only the first pause of a trip counts; repeated ones leave the state as it is.
        if (!isPaused) {
            isPaused = true;
            isAdDisplayed = false;
        }
        return;
    }
    // A return without a noted pause brings no ad. For pause, return, return, the first return
    // shows one and clears isPaused, and the second stops here.
    if (!isPaused) return;
    isPaused = false;
    if (isAdDisplayed) return;
    ShowAppOpenAd();
    // Set whether or not an ad was held, and cleared again by the next real pause.
    isAdDisplayed = true;
}

// ------------------------------------------------------------------ rewards
void AdNetworkManager::GrantOnMainThread(std::function<void()> rewardCallback) {
    // Posted so that game code runs on the main thread, not on the SDK's. Exceptions are logged
    // and stop here, so a failing callback does not reach the loop that runs the posted tasks. An
    // empty callback is ignored.
    engine::MainThread::post([callback = std::move(rewardCallback)] {
        if (!callback) return;
        try {
            callback();
        } catch (const std::exception& e) {
            engine::logError(std::string("Rewarded ad callback failed: ") + e.what());
        } catch (...) {
            engine::logError("Rewarded ad callback failed");
        }
    });
}
