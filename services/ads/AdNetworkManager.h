#pragma once
// The ads core: asks for consent, starts the ads SDK, keeps one loaded ad per price tier of each
// full-screen format (interstitial, rewarded, rewarded interstitial, app-open), falls through the
// tiers when a load fails and starts again from the top after a back-off, shows the best ready
// ad on request and an app-open ad when the app returns to the foreground, and owns the two
// banners (the small one across the top, the medium rectangle at the bottom left). It lives on
// the persistent services object; nothing it does reports a result to its callers, but a
// banner's result callback.
//
// Every SDK completion and ad event is handed to the main thread before it acts, and holds the
// manager weakly, so a late one does nothing.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "services/ads/AdsResult.h"

namespace engine {
class FullScreenAd;
class Routine;
enum class AdFormat;
}  // namespace engine
struct AdIds;
class BannerAdUnit;

class AdNetworkManager : public engine::Behaviour {
    ENGINE_COMPONENT(AdNetworkManager, engine::Behaviour)

public:
    // The price tiers: they key the ad maps and give the load and show order.
    enum class AdPriority { Hf = 0, Mf = 1, Lf = 2 };
    static constexpr std::array<AdPriority, 3> PriorityOrder{AdPriority::Hf, AdPriority::Mf, AdPriority::Lf};

    // The persistent manager: the first that wakes stays across loads; a later copy removes its
    // own object and never starts.
    static inline engine::Instance<AdNetworkManager, engine::At::Wake, engine::Keep::FirstAcrossLoads> _instance{
        "_instance", "no ads"};
    static AdNetworkManager* Instance();

    using BannerCallback = std::function<void(AdsResult)>;

    // Shows (the facade's entry points; virtual so a recording core can stand in for tests)
    // The first interstitial of the tiers that can be shown; nothing with `isTest`.
    virtual void Show_InterstitialAd();
    // The small banner without a callback; nothing before its unit exists.
    virtual void ShowSmallBanner();
    virtual void HideBanner();
    // The medium rectangle; without its unit (ads off, or not started yet) `callback` hears
    // `Skipped` at once.
    virtual void ShowRectBanner(BannerCallback callback = {});
    virtual void HideRectBanner();
    // The first app-open ad of the tiers, whatever `isTest` and its own showable answer say.
    virtual void ShowAppOpenAd();
    // Per tier the rewarded ad, then the rewarded interstitial; `rewardCallback` (possibly empty)
    // runs once per earned reward, on the main thread. Nothing with `isTest`.
    virtual void ShowRewarded(std::function<void()> rewardCallback);
    // Always shows (the counter is back at 0 at once); `delay` is not read.
    void Show_InterstitialAdAlter(float delay);
    // True from a full-screen show until its close, its failure to show or its destroy.
    bool IsAdShowing() const;
    // Destroys every loaded app-open ad; their closes are never raised, so none loads again.
    void DestroyAppOpenAd();
    void AdLocation(std::string location);

    // Banners: the small banner with a result callback (`Skipped` at once without its unit), and
    // the units' answers, false without a unit.
    void ShowBanner(BannerCallback callback);
    bool IsBannerLoaded() const;
    bool IsBannerShowing() const;
    bool IsRectBannerLoaded() const;
    bool IsRectBannerShowing() const;
    // A medium rectangle at a custom position with no identifiers, unless one exists; it makes no
    // view, and the one made at start-up is then this unit re-initialised.
    void InitializeRectBanner(int positionX, int positionY);

    // Start-up, after the SDK started: the four formats at `Hf` (reached by name), then the banners.
    void Initialization();
    // Loads one format at one tier; a failure falls to the next tier, and after `Lf` the format
    // waits `retryBackoffSeconds` of scaled time and starts again at `Hf`.
    void RequestInterstitial(AdPriority priority);
    void RequestRewarded(AdPriority priority);
    void RequestRewardedInterstitial(AdPriority priority);
    void RequestAppOpenAd(AdPriority priority);

    // The unit identifier of a tier: `Mf` and `Hf` their own, any other value `Lf`.
    const std::string& GetInterstitialId(AdPriority priority) const;
    const std::string& GetRewardedId(AdPriority priority) const;
    const std::string& GetRewardedInterstitialId(AdPriority priority) const;
    const std::string& GetAppOpenId(AdPriority priority) const;

    // Scene data
    float retryBackoffSeconds = 30.0f;   // scaled seconds before a format's tiers are tried again
    engine::AssetRef<AdIds> adId;        // the unit identifiers
    bool showDebugs = false;             // extra information lines
    bool isTest = false;                 // interstitial and rewarded shows and the resume rule do nothing

    // State
    using AdMap = std::map<AdPriority, std::shared_ptr<engine::FullScreenAd>>;   // at most one per tier
    AdMap _interstitials, _rewardedAds, _rewardedInterstitials, _appOpenAds;
    bool isAdVisible = false;     // a full-screen ad opened
    bool isPaused = false;        // in the background and not back yet
    bool isAdDisplayed = false;   // an app-open ad was shown for this return to the foreground
    int _index = 0;               // counter of Show_InterstitialAdAlter
    std::shared_ptr<BannerAdUnit> _smartBannerAd;   // the small banner, made once
    std::shared_ptr<BannerAdUnit> _rectBannerAd;    // the medium rectangle, made once
    std::string adLocation;       // not read

protected:
    void onStart() override;
    // The return to the foreground: one app-open ad per return from the background.
    void onAppPause(bool paused) override;

    // The reward handler: hands the callback to the main thread and runs it there when it is not
    // empty; what it throws is logged and goes no further. Any thread.
    static void GrantOnMainThread(std::function<void()> rewardCallback);

private:
    // Start-up steps, each run on the main thread after the previous completion.
    using StepDone = std::function<void(const std::optional<std::string>& error)>;
    // The SDK's completion, handed to the main thread, for `step` of this manager while it lives.
    StepDone OnMainThread(void (AdNetworkManager::*step)(const std::optional<std::string>&));
    void ConsentUpdated(const std::optional<std::string>& error);
    void ConsentFormDone(const std::optional<std::string>& error);
    void SdkStarted(const std::optional<std::string>& error);

    void Request(engine::AdFormat format, AdPriority priority);
    void Loaded(engine::AdFormat format, AdPriority priority, std::shared_ptr<engine::FullScreenAd> ad,
                const std::optional<std::string>& error);
    engine::Routine RetryAfterBackoff(engine::AdFormat format);
    void RegisterEvents(engine::AdFormat format, AdPriority priority, const std::shared_ptr<engine::FullScreenAd>& ad);
    AdMap& MapOf(engine::AdFormat format);
    // Makes each banner unit once, else re-initialises the one there is.
    void InitializeBanner();

    // The window of one of our own full-screen ads: from its show call to its close, its failure
    // to show, its destroy or a throw from show. Pause notifications inside it are the ad's own.
    // False when the show threw. Rewarded kinds get `rewardCallback`.
    bool ShowAd(const std::shared_ptr<engine::FullScreenAd>& ad, const std::function<void()>* rewardCallback);
    void EndWindow(const engine::FullScreenAd* ad);
    std::vector<std::shared_ptr<engine::FullScreenAd>> adsUp_;   // shown and not closed yet
};
ENUM_NAMES(AdNetworkManager::AdPriority, Hf, Mf, Lf)
