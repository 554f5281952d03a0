#pragma once
// One banner view of the ads SDK: chooses which of its three unit identifiers to load, falls
// through them once when a load fails, keeps the banner hidden until somebody asks to show it,
// remembers a show asked before the ad loaded, and tells an optional result callback when the
// user opens or closes the banner's full-screen ad. A plain object owned by the ads core.
//
// The view's events are handed to the main thread before they act; an event of a view the unit
// no longer holds, or of a unit that is gone, does nothing.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/ads/ads_service.h"
#include "services/ads/AdsResult.h"

class BannerAdUnit {
public:
    using ResultCallback = std::function<void(AdsResult)>;
    using PaidCallback = std::function<void(long long microUnits, const std::string& currency)>;

    // A banner at a preset position.
    BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf, std::string bannerIdMf,
                 bool showHfFirst, bool initialized, bool enabled, int countryGroup, engine::BannerPosition position,
                 PaidCallback paidCallback = {});
    // A banner at a custom position.
    BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf, std::string bannerIdMf,
                 bool showHfFirst, bool initialized, bool enabled, int countryGroup, int x, int y,
                 PaidCallback paidCallback = {});
    ~BannerAdUnit();
    BannerAdUnit(const BannerAdUnit&) = delete;
    BannerAdUnit& operator=(const BannerAdUnit&) = delete;

    // Starts the ads SDK for this unit unless it is started; only once the user's consent is
    // settled (obtained or not required), else nothing and the unit stays uninitialised.
    void Initialize();
    bool IsInitialized() const { return isInisialized; }
    // Replaces the view with a new one on the first eligible identifier and loads it, hidden.
    void InitializeBanner();
    void LoadBanner();
    // Stores `callback` (replacing an earlier one) and shows the loaded view, or remembers the
    // request until the view loads. Never reloads.
    void ShowBanner(ResultCallback callback);
    // Hides the view; a pending show request stays.
    void HideBanner();
    bool IsBannerLoaded() const;
    bool IsBannerShowing() const;
    void SetPosition(engine::BannerPosition position);
    void DestroyAll();

    // Runs a result callback, if any; what it throws is an error line and goes no further.
    static void Report(const ResultCallback& callback, AdsResult result);

    // Scene of the unit
    engine::BannerPosition BannerPosition = engine::BannerPosition::Top;   // unless useCustomSize
    int positionX = 0, positionY = 0;                                       // when useCustomSize
    bool useCustomSize = false;
    engine::BannerSize adSize = engine::BannerSize::Adaptive;
    PaidCallback mGetPaidCallback;   // stored; never invoked
    // The default, high and medium tier identifiers; a tried identifier that failed is emptied.
    std::string mBannerId, mBannerIdHf, mBannerIdMf;
    bool mShowHfFirst = false;       // try Hf, then Mf, before the default
    int countryGroupId = 0;          // 1 also selects Hf, 2 also selects Mf
    bool isInisialized = false;      // the SDK has been started for this unit
    bool IsBannerEnabled = false;    // a disabled unit never creates, loads or shows a view

    // State
    std::shared_ptr<engine::BannerSlot> mBannerAd;   // the current view, or none
    bool mIsBannerLoaded = false;     // the current view holds a loaded ad
    bool mIsBannerShowing = false;    // the unit last showed the view
    bool isBannerNeedToShow = false;  // a show was asked for before the view loaded
    ResultCallback mBannerCallback;   // of the last show request, fired at most once
    std::string _impressionId;        // the identifier of the current view; never logged

private:
    // What both constructors share; they add the position, then start.
    BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf, std::string bannerIdMf,
                 bool showHfFirst, bool initialized, bool enabled, int countryGroup, PaidCallback paidCallback);
    bool HfEligible() const;
    bool MfEligible() const;
    void RegisterEvents();
    void ForgetView();
    // The view events, on the main thread, for the current view only.
    void OnLoaded();
    void OnLoadFailed();
    void OnFullScreen(AdsResult result);

    // Handed-over events hold the unit through this and name their view by its serial.
    std::shared_ptr<BannerAdUnit*> alive_;
    unsigned viewSerial_ = 0;
    bool warnedNoPlatform_ = false;
};
