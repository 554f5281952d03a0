#include "services/ads/BannerAdUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/input/input_source.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "services/ads/testing/ads_test_run.h"

namespace {

using engine::PlatformConfig;

// The unit's own identifiers, apart from the shipped ones of the ads core's banners.
struct Ids {
    std::string hf, mf, fallback;
};
const Ids ids{"unit-banner-high-0101", "unit-banner-medium-0102", "unit-banner-default-0103"};
const std::string hfMask = "…0101", mfMask = "…0102", defaultMask = "…0103";

struct UnitSetup {
    bool showHfFirst = true;
    int country = 0;
    Ids ids = ::ids;
    bool enabled = true;
};

std::unique_ptr<BannerAdUnit> makeUnit(const UnitSetup& s = {}) {
    return std::make_unique<BannerAdUnit>(engine::BannerSize::Adaptive, s.ids.fallback, s.ids.hf, s.ids.mf,
                                          s.showHfFirst, true, s.enabled, s.country, engine::BannerPosition::Top);
}

PlatformConfig failing(PlatformConfig c, const std::vector<std::string>& units) {
    for (const std::string& unit : units) c = withUnit(c, unit, [](engine::AdUnitScript& s) { s.load = {"no_fill"}; });
    return c;
}

PlatformConfig slow(PlatformConfig c, double latency) {
    for (const std::string& unit : {ids.hf, ids.mf, ids.fallback})
        c = withUnit(c, unit, [latency](engine::AdUnitScript& s) { s.latency = latency; });
    return c;
}

// Journal entries of this unit's views only (the ads core has banners of its own).
std::vector<std::string> ofUnit(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& e : entries)
        if (e.starts_with(hfMask) || e.starts_with(mfMask) || e.starts_with(defaultMask)) out.push_back(e);
    return out;
}

// The ads started: consent, SDK start and the core's own loads are under way.
constexpr double started = 3.0;

// A unit made once the ads started, with its Hf view loaded and hidden.
std::unique_ptr<BannerAdUnit> loadedUnit(AdsTestRun& run) {
    run.runUntil(started);
    auto unit = makeUnit();
    unit->InitializeBanner();
    run.runFor(2.0);
    return unit;
}

// Shows the unit and lets the user tap it.
void showAndTap(AdsTestRun& run, BannerAdUnit& unit, BannerAdUnit::ResultCallback callback) {
    unit.ShowBanner(std::move(callback));
    run.world.frame();
    run.tap(engine::Key::F10);
}

}  // namespace

// ------------------------------------------------------------------ identifiers
// Which identifier the view is made with, and the fall-through when loads fail: Hf, then Mf,
// each once, then the default; a failed identifier is emptied and nothing retries.
TEST(BannerAdUnit, ChoosesItsIdentifierAndFallsThroughOnce) {
    struct Case {
        const char* name;
        UnitSetup setup;
        std::vector<std::string> failing;
        std::vector<std::string> views;   // masked identifiers of the views made, in order
        bool loaded;
        bool hfEmptied, mfEmptied;
    };
    const Case cases[] = {
        {"Hf first, all set", {}, {}, {hfMask}, true, false, false},
        {"Hf first, Hf and Mf failing", {}, {ids.hf, ids.mf}, {hfMask, mfMask, defaultMask}, true, true, true},
        {"country 1", {.showHfFirst = false, .country = 1}, {}, {hfMask}, true, false, false},
        {"country 2", {.showHfFirst = false, .country = 2}, {}, {mfMask}, true, false, false},
        {"country 0", {.showHfFirst = false, .country = 0}, {}, {defaultMask}, true, false, false},
        {"country 1, Hf failing: the default", {.showHfFirst = false, .country = 1}, {ids.hf}, {hfMask, defaultMask},
         true, true, false},
        {"all failing", {}, {ids.hf, ids.mf, ids.fallback}, {hfMask, mfMask, defaultMask}, false, true, true},
        {"all empty", {.ids = {}}, {}, {}, false, false, false},
        {"disabled", {.enabled = false}, {}, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(failing(adsTestConfig("all_fill"), c.failing));
        run.runUntil(started);
        auto unit = makeUnit(c.setup);
        unit->InitializeBanner();
        run.runFor(c.loaded ? 5.0 : 120.0);   // a banner that ends unloaded is watched for a retry
        EXPECT_EQ(ofUnit(run.banners("create")), c.views);
        EXPECT_EQ(ofUnit(run.banners("load")), c.views);   // one load per view, no fourth
        EXPECT_EQ(unit->IsBannerLoaded(), c.loaded);
        EXPECT_EQ(unit->mBannerIdHf.empty(), c.hfEmptied || c.setup.ids.hf.empty());
        EXPECT_EQ(unit->mBannerIdMf.empty(), c.mfEmptied || c.setup.ids.mf.empty());
        EXPECT_EQ(unit->mBannerAd == nullptr, c.views.empty());
        EXPECT_FALSE(unit->IsBannerShowing());
        if (unit->mBannerAd) {
            EXPECT_FALSE(unit->mBannerAd->displayed());   // it starts hidden
        }
        run.expectSoundRun();
    }
}

// ------------------------------------------------------------------ showing
// A show asked before the load completes shows the view when it loads, even with a hide in
// between; show and hide never load again.
TEST(BannerAdUnit, ShowsWhenLoadedAndRemembersAShowAskedBefore) {
    struct Case {
        const char* name;
        std::function<void(BannerAdUnit&, AdsTestRun&)> act;   // from the making, loads take 5 s
        bool displayed, showing;
    };
    const Case cases[] = {
        {"show before the load",
         [](BannerAdUnit& u, AdsTestRun& r) {
             r.runFor(1.0);
             u.ShowBanner({});
             r.runFor(6.0);
         },
         true, true},
        {"show, hide, then the load",
         [](BannerAdUnit& u, AdsTestRun& r) {
             u.ShowBanner({});
             r.runFor(1.0);
             u.HideBanner();
             r.runFor(6.0);
         },
         true, true},
        {"no show", [](BannerAdUnit&, AdsTestRun& r) { r.runFor(7.0); }, false, false},
        {"show after the load",
         [](BannerAdUnit& u, AdsTestRun& r) {
             r.runFor(7.0);
             u.ShowBanner({});
             r.world.frame();
         },
         true, true},
        {"hide after the show",
         [](BannerAdUnit& u, AdsTestRun& r) {
             r.runFor(7.0);
             u.ShowBanner({});
             r.runFor(1.0);
             u.HideBanner();
             r.runFor(1.0);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(slow(adsTestConfig("all_fill"), 5.0));
        run.runUntil(started);
        auto unit = makeUnit();
        unit->InitializeBanner();
        c.act(*unit, run);
        ASSERT_TRUE(unit->mBannerAd);
        EXPECT_EQ(unit->mBannerAd->displayed(), c.displayed);
        EXPECT_EQ(unit->IsBannerShowing(), c.showing);
        EXPECT_TRUE(unit->IsBannerLoaded());
        EXPECT_FALSE(unit->isBannerNeedToShow);
        EXPECT_EQ(ofUnit(run.banners("load")), std::vector<std::string>{hfMask});
        run.expectSoundRun();
    }
}

// ------------------------------------------------------------------ result callbacks
// The user taps the displayed banner: the callback hears Finished once; the close reports
// nothing more. A later show's callback replaces the earlier one, and a close without an open
// since the show reports Skipped.
TEST(BannerAdUnit, TheResultCallbackFiresOncePerShow) {
    AdsTestRun run(adsTestConfig("all_fill"));
    auto unit = loadedUnit(run);
    std::vector<std::string> heard;
    auto listen = [&](const char* who) {
        return [&heard, who](AdsResult r) { heard.push_back(std::string(who) + " " + engine::enumName(r)); };
    };

    unit->ShowBanner(listen("first"));
    showAndTap(run, *unit, listen("second"));   // replaces the first
    run.runFor(1.0);
    EXPECT_EQ(heard, std::vector<std::string>{"second Finished"});
    unit->ShowBanner(listen("third"));    // asked while the ad is open: its close is a skip
    run.runFor(10.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"second Finished", "third Skipped"}));

    unit->ShowBanner(listen("untapped"));
    run.runFor(60.0);
    EXPECT_EQ(heard.size(), 2u);   // never without a tap
    run.expectSoundRun();
}

// A callback that throws is an error line; the next show and tap still report.
TEST(BannerAdUnit, AThrowingResultCallbackIsAnErrorLine) {
    AdsTestRun run(adsTestConfig("all_fill"));
    auto unit = loadedUnit(run);
    showAndTap(run, *unit, [](AdsResult) { throw std::runtime_error("placement gone"); });
    run.runFor(8.0);
    EXPECT_EQ(engine::test::linesWith(run.log, engine::LogLevel::Error, "Banner result callback failed: placement gone"),
              1);
    int finished = 0;
    showAndTap(run, *unit, [&](AdsResult r) { finished += r == AdsResult::Finished; });
    run.runFor(8.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(engine::test::linesWith(run.log, engine::LogLevel::Error, "Banner result callback failed"), 1);
}

// ------------------------------------------------------------------ events of old views
// An event still on its way to the main thread when its view was replaced or destroyed changes
// neither the current view's state nor the identifiers.
TEST(BannerAdUnit, EventsOfAViewNoLongerHeldAreDropped) {
    struct Case {
        const char* name;
        bool oldViewFails;                          // else it loads
        bool destroy;                               // else a new view is made on the same identifier
        bool loadedAfter;                           // once the current view's own load is through
    };
    for (const Case& c : {Case{"loaded, then a new view", false, false, true},
                          Case{"load failed, then a new view", true, false, true},
                          Case{"loaded, then destroyed", false, true, false},
                          Case{"load failed, then destroyed", true, true, false}}) {
        SCOPED_TRACE(c.name);
        PlatformConfig config = adsTestConfig("all_fill");
        if (c.oldViewFails)
            config = withUnit(config, ids.hf, [](engine::AdUnitScript& s) { s.load = {"no_fill", "fill"}; });
        AdsTestRun run(config);
        run.runUntil(started);
        auto unit = makeUnit();
        unit->InitializeBanner();
        engine::PlatformRuntime::setManual(true);
        run.platform->advanceTo(engine::realTime() + 1.5);   // the old view's event is queued, not run
        ASSERT_GT(engine::MainThread::pendingCount(), 0);
        if (c.destroy) unit->DestroyAll();
        else unit->InitializeBanner();
        engine::MainThread::drain();
        EXPECT_FALSE(unit->IsBannerLoaded());
        EXPECT_EQ(unit->mBannerIdHf, ids.hf);
        EXPECT_EQ(unit->mBannerIdMf, ids.mf);
        engine::PlatformRuntime::setManual(false);
        run.runFor(3.0);
        EXPECT_EQ(unit->IsBannerLoaded(), c.loadedAfter);
        EXPECT_EQ(ofUnit(run.banners("create")), (c.destroy ? std::vector<std::string>{hfMask}
                                                            : std::vector<std::string>{hfMask, hfMask}));
        run.expectSoundRun();
    }
}

// Making the view again on a loaded unit (as the ads core's second start-up does) loads the new
// view: what the old one had loaded does not carry over.
TEST(BannerAdUnit, ANewViewOfALoadedUnitLoadsAgain) {
    AdsTestRun run(adsTestConfig("all_fill"));
    auto unit = loadedUnit(run);
    ASSERT_TRUE(unit->IsBannerLoaded());
    unit->ShowBanner({});
    unit->InitializeBanner();
    EXPECT_FALSE(unit->IsBannerLoaded());
    EXPECT_FALSE(unit->IsBannerShowing());
    run.runFor(2.0);
    EXPECT_TRUE(unit->IsBannerLoaded());
    EXPECT_FALSE(unit->mBannerAd->displayed());
    EXPECT_EQ(ofUnit(run.banners("load")), (std::vector<std::string>{hfMask, hfMask}));
    EXPECT_EQ(ofUnit(run.banners("destroy")), std::vector<std::string>{hfMask});
}

// ------------------------------------------------------------------ start of the SDK
// A unit not yet started asks the SDK to start only once the user's consent is settled.
TEST(BannerAdUnit, StartsTheSdkOnlyAfterConsent) {
    AdsTestRun run(adsTestConfig("consent_slow"));
    run.runUntil(0.5);
    auto early = std::make_unique<BannerAdUnit>(engine::BannerSize::MediumRectangle, ids.fallback, "", "", true, false,
                                                true, 0, 10, 20);
    run.runFor(1.0);
    EXPECT_FALSE(early->IsInitialized());
    EXPECT_EQ(run.count("ads", "initialize"), 0);
    run.runUntil(12.0);   // consent, then the core's own start
    EXPECT_FALSE(early->IsInitialized());
    auto later = std::make_unique<BannerAdUnit>(engine::BannerSize::MediumRectangle, ids.fallback, "", "", true, false,
                                                true, 0, 10, 20);
    run.runFor(2.0);
    EXPECT_TRUE(later->IsInitialized());
    EXPECT_EQ(run.count("ads", "initialize"), 2);
    run.expectSoundRun();
}

// Without platform services a unit makes no view, says so once, and only records shows.
TEST(BannerAdUnit, WithoutPlatformServicesItOnlyRecordsShows) {
    engine::test::World world;
    engine::LogCapture log;
    auto unit = makeUnit();
    unit->InitializeBanner();
    unit->LoadBanner();
    unit->ShowBanner({});
    world.runFrames(10);
    EXPECT_FALSE(unit->mBannerAd);
    EXPECT_TRUE(unit->isBannerNeedToShow);
    EXPECT_FALSE(unit->IsBannerShowing());
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "BannerAdUnit"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}
