/*
 * Takes one banner view from creation through loading and showing to its removal. InitializeBanner
 * drops the old view, picks an identifier, creates the new view and calls LoadBanner. The outcome
 * comes back as an event posted to the main thread, where OnLoaded settles whether the view is
 * shown and OnLoadFailed may run InitializeBanner again with the next identifier. ShowBanner
 * touches the view only when it is loaded and otherwise leaves a flag for OnLoaded. The state has
 * no lock, so callers belong on the main thread too.
 */
#include "services/ads/BannerAdUnit.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/ads/consent_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"

namespace {

engine::Platform* bannerPlatform() { return engine::PlatformRuntime::current(); }

// Hands `act` to the main thread, where it runs while the unit lives.
template <class F>
void onMainThread(const std::weak_ptr<BannerAdUnit*>& unit, F act) {
    // The weak handle is locked when the action runs, not when it is posted, so a unit destroyed
    // in between is noticed. The handle owns only a pointer to the unit and does not keep the unit
    // alive.
    engine::MainThread::post([unit, act = std::move(act)] {
        if (const std::shared_ptr<BannerAdUnit*> alive = unit.lock()) act(**alive);
    });
}

}  // namespace

BannerAdUnit::BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf,
                           std::string bannerIdMf, bool showHfFirst, bool initialized, bool enabled, int countryGroup,
                           engine::BannerPosition position, PaidCallback paidCallback)
    : BannerAdUnit(size, std::move(bannerId), std::move(bannerIdHf), std::move(bannerIdMf), showHfFirst, initialized,
                   enabled, countryGroup, std::move(paidCallback)) {
    BannerPosition = position;
    useCustomSize = false;
    Initialize();
}

BannerAdUnit::BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf,
                           std::string bannerIdMf, bool showHfFirst, bool initialized, bool enabled, int countryGroup,
                           int x, int y, PaidCallback paidCallback)
    : BannerAdUnit(size, std::move(bannerId), std::move(bannerIdHf), std::move(bannerIdMf), showHfFirst, initialized,
                   enabled, countryGroup, std::move(paidCallback)) {
    positionX = x;
    positionY = y;
    // Despite the name this selects the x and y overload of createBanner; the size still comes
    // from adSize.
    useCustomSize = true;
    Initialize();
}

BannerAdUnit::BannerAdUnit(engine::BannerSize size, std::string bannerId, std::string bannerIdHf,
                           std::string bannerIdMf, bool showHfFirst, bool initialized, bool enabled, int countryGroup,
                           PaidCallback paidCallback)
    : adSize(size),
      mGetPaidCallback(std::move(paidCallback)),
      mBannerId(std::move(bannerId)),
      mBannerIdHf(std::move(bannerIdHf)),
      mBannerIdMf(std::move(bannerIdMf)),
      mShowHfFirst(showHfFirst),
      countryGroupId(countryGroup),
      isInisialized(initialized),
      IsBannerEnabled(enabled),
      alive_(std::make_shared<BannerAdUnit*>(this)) {}

BannerAdUnit::~BannerAdUnit() {
    alive_.reset();   // events still on their way find no unit
    // The slot is shared, so letting go of this reference alone might not end the view.
    if (mBannerAd) mBannerAd->destroy();
}

// ------------------------------------------------------------------ start
// The SDK starts only through the user's settled consent; the manager's consent steps are the
// road to it, and this never asks for a start ahead of them.
void BannerAdUnit::Initialize() {
    if (isInisialized) return;
    engine::Platform* services = bannerPlatform();
    if (!services) return;
    // Checked anew on each call. InitializeBanner and LoadBanner both come through here, so a unit
    // turned away before consent gets another chance with them.
    const engine::ConsentStatus consent = services->consent().status();
    if (consent != engine::ConsentStatus::Obtained && consent != engine::ConsentStatus::NotRequired) return;
    services->ads().initialize([unit = std::weak_ptr<BannerAdUnit*>(alive_)](const std::optional<std::string>& error) {
        if (error) return;
        onMainThread(unit, [](BannerAdUnit& me) { me.isInisialized = true; });
    });
}

// ------------------------------------------------------------------ views
bool BannerAdUnit::HfEligible() const { return !mBannerIdHf.empty() && (mShowHfFirst || countryGroupId == 1); }
bool BannerAdUnit::MfEligible() const { return !mBannerIdMf.empty() && (mShowHfFirst || countryGroupId == 2); }

// A pending show request and its callback are left in place, so they carry over to the next view.
void BannerAdUnit::ForgetView() {
    if (!mBannerAd) return;
    mBannerAd->hide();
    mBannerAd->destroy();
    mBannerAd.reset();
    // The next view has loaded nothing and shows nothing yet.
    mIsBannerLoaded = false;
    mIsBannerShowing = false;
}

void BannerAdUnit::InitializeBanner() {
    Initialize();
    if (!IsBannerEnabled) return;
    ForgetView();
    const std::string* unit = nullptr;
    if (HfEligible()) unit = &mBannerIdHf;
    else if (MfEligible()) unit = &mBannerIdMf;
    else if (!mBannerId.empty()) unit = &mBannerId;
    if (!unit) return;

    engine::Platform* services = bannerPlatform();
    if (!services) {
        if (!warnedNoPlatform_) engine::logWarning("BannerAdUnit: no platform services are running; no banner");
        warnedNoPlatform_ = true;
        return;
    }
    mBannerAd = useCustomSize ? services->ads().createBanner(*unit, adSize, static_cast<float>(positionX),
                                                             static_cast<float>(positionY))
                              : services->ads().createBanner(*unit, adSize, BannerPosition);
    _impressionId = *unit;
    // Raised before RegisterEvents, which copies the number into its handlers: an event queued for
    // view 1 finds 2 here after a replacement and is dropped.
    ++viewSerial_;
    RegisterEvents();

    LoadBanner();
    if (mBannerAd) {
        mBannerAd->hide();
        mIsBannerShowing = false;
    }
}

// InitializeBanner and this method call each other, but only one level deep: by the time it calls
// back the view exists, and without an identifier or a platform it returns before that.
void BannerAdUnit::LoadBanner() {
    Initialize();
    if (!IsBannerEnabled) return;
    // A new view is loaded by the making itself; loading it again would ask twice.
    if (!mBannerAd) InitializeBanner();
    else if (!mIsBannerLoaded) mBannerAd->load(engine::AdRequest{});
}

void BannerAdUnit::RegisterEvents() {
    // Each event acts on the main thread, and only while its view is still the unit's.
    const std::weak_ptr<BannerAdUnit*> unit = alive_;
    const unsigned view = viewSerial_;
    auto forThisView = [unit, view](void (BannerAdUnit::*act)()) {
        return [unit, view, act] {
            onMainThread(unit, [view, act](BannerAdUnit& me) {
                if (me.mBannerAd && me.viewSerial_ == view) (me.*act)();
            });
        };
    };
    engine::BannerEvents events;
    events.paid = [](long long, const std::string&) {};
    events.impression = [] {};
    events.loaded = forThisView(&BannerAdUnit::OnLoaded);
    events.loadFailed = [failed = forThisView(&BannerAdUnit::OnLoadFailed)](const std::string&) { failed(); };
    events.fullScreenOpened = [unit, view] {
        onMainThread(unit, [view](BannerAdUnit& me) {
            if (me.mBannerAd && me.viewSerial_ == view) me.OnFullScreen(AdsResult::Finished);
        });
    };
    events.fullScreenClosed = [unit, view] {
        onMainThread(unit, [view](BannerAdUnit& me) {
            if (me.mBannerAd && me.viewSerial_ == view) me.OnFullScreen(AdsResult::Skipped);
        });
    };
    mBannerAd->setEvents(std::move(events));
}

// A show asked before the load shows the view now: a hidden view stays hidden on this platform.
void BannerAdUnit::OnLoaded() {
    mIsBannerLoaded = true;
    if (isBannerNeedToShow) {
        mBannerAd->show();
        mIsBannerShowing = true;
    } else {
        mIsBannerShowing = false;
        mBannerAd->hide();
    }
    // Used up by this load: a later load shows nothing without a new request.
    isBannerNeedToShow = false;
}

// Falls through Hf, then Mf, once each; after the default fails the banner stays unloaded.
void BannerAdUnit::OnLoadFailed() {
    mIsBannerLoaded = false;
    // The failed tier is worked out by repeating InitializeBanner's choice, so both must test the
    // tiers in the same order. With all set and Hf first: Hf fails and is emptied, Mf is tried,
    // fails and is emptied, then comes the default; when that fails neither test holds and the
    // last view stays, unloaded.
    if (HfEligible()) {
        mBannerIdHf.clear();
        InitializeBanner();
    } else if (MfEligible()) {
        mBannerIdMf.clear();
        InitializeBanner();
    }
}

void BannerAdUnit::OnFullScreen(AdsResult result) {
    if (!mBannerCallback) return;
    // Taken out before the call, so opening and then closing reports Finished only, and a callback
    // that calls ShowBanner can store a new one without losing it.
    const ResultCallback callback = std::move(mBannerCallback);
    mBannerCallback = nullptr;
    Report(callback, result);
}

void BannerAdUnit::Report(const ResultCallback& callback, AdsResult result) {
    if (!callback) return;
    try {
        callback(result);
    } catch (const std::exception& e) {
        engine::logError(std::string("Banner result callback failed: ") + e.what());
    } catch (...) {
        engine::logError("Banner result callback failed");
    }
}

// ------------------------------------------------------------------ shows
void BannerAdUnit::ShowBanner(ResultCallback callback) {
    // An empty callback also replaces the earlier one, which is then never told.
    mBannerCallback = std::move(callback);
    if (mBannerAd && IsBannerEnabled && mIsBannerLoaded) {
        mBannerAd->show();
        mIsBannerShowing = true;
    } else {
        isBannerNeedToShow = true;
    }
}

void BannerAdUnit::HideBanner() {
    if (!mBannerAd) return;
    mBannerAd->hide();
    mIsBannerShowing = false;
}

bool BannerAdUnit::IsBannerLoaded() const { return mBannerAd && IsBannerEnabled && mIsBannerLoaded; }
bool BannerAdUnit::IsBannerShowing() const { return mBannerAd && IsBannerEnabled && mIsBannerShowing; }

void BannerAdUnit::SetPosition(engine::BannerPosition position) {
    if (mBannerAd) mBannerAd->setPosition(position);
}

// Identifiers emptied by failures stay empty, so a view made afterwards starts from the tiers that
// are left.
void BannerAdUnit::DestroyAll() { ForgetView(); }
