#include "services/ads/AdNetworkManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/input/input_source.h"
#include "engine/platform/ads/ads_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_content.h"
#include "player/PlayerWeapons.h"
#include "services/ads/AdIds.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/BannerAdUnit.h"
#include "services/ads/RewardedOnDeath.h"
#include "services/ads/testing/ads_test_run.h"

namespace {

using AdPriority = AdNetworkManager::AdPriority;
using engine::PlatformConfig;

constexpr double frame = 1.0 / 60.0;
constexpr double slack = frame + 1e-3;   // a completion acts at the frame after its due time at most

// The loads of the first format that run, for the start-up order.
const std::vector<std::string> highTierLoads{"ads load app_open …0010", "ads load interstitial …0001",
                                             "ads load rewarded_interstitial …0007", "ads load rewarded …0004"};

std::vector<std::string> adsCalls(const AdsTestRun& run) {
    std::vector<std::string> out;
    for (const std::string& c : run.calls())
        if (c.rfind("ads ", 0) == 0) out.push_back(c);
    return out;
}

void failing(engine::AdUnitScript& s) { s.load = {"no_fill"}; }
void cannotShow(engine::AdUnitScript& s) { s.canShow = false; }

}  // namespace

// ------------------------------------------------------------------ start-up
TEST(AdNetworkManager, StartsAfterConsentAndLoadsEveryFormatAtItsHighTier) {
    AdsTestRun run(adsTestConfig("all_fill"), [](AdNetworkManager& m) { m.showDebugs = true; });
    run.runUntil(5.0);
    std::vector<std::string> expected{"consent update under_age=false", "consent run form", "ads initialize start"};
    expected.insert(expected.end(), highTierLoads.begin(), highTierLoads.end());
    EXPECT_EQ(run.calls(), expected);

    const auto started = run.platform->journal().find("ads", "started");
    const auto loads = run.platform->journal().find("ads", "load");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_NEAR(loads[0].time - started[0].time, 0.3, slack);
    for (const AdNetworkManager::AdMap* ads : {&run.core()._appOpenAds, &run.core()._interstitials,
                                               &run.core()._rewardedInterstitials, &run.core()._rewardedAds}) {
        ASSERT_EQ(ads->count(AdPriority::Hf), 1u);
        EXPECT_TRUE(ads->at(AdPriority::Hf));
        EXPECT_EQ(ads->size(), 1u);   // no lower tier is tried after a fill
    }
    EXPECT_EQ(engine::test::linesExactly(run.log, "<color=green>Calling :- Initialized AD </color>"), 1);
    EXPECT_EQ(engine::test::linesExactly(run.log, "Requesting App Open ad Hf."), 1);
    EXPECT_EQ(engine::test::linesExactly(run.log, "Loading the rewarded ad."), 1);
    EXPECT_EQ(engine::test::linesExactly(run.log, "Loading the rewarded interstitial ad."), 1);
    run.expectSoundRun();
}

TEST(AdNetworkManager, WithoutDebugLinesItStartsQuietly) {
    AdsTestRun run(adsTestConfig("all_fill"));
    run.runUntil(5.0);
    EXPECT_EQ(adsCalls(run).size(), 5u);
    EXPECT_EQ(engine::test::linesWith(run.log, "Initialized AD"), 0);
    EXPECT_EQ(engine::test::linesWith(run.log, "App Open"), 0);
    EXPECT_EQ(engine::test::linesWith(run.log, "Loading the"), 0);
}

// No network at start, or a consent step that fails: no SDK start and no load for the rest of the
// run, even once the network is back; nothing is said about it.
TEST(AdNetworkManager, NoNetworkOrAConsentErrorLeavesTheAdsOffForGood) {
    struct Case {
        const char* name;
        PlatformConfig config;
        std::vector<std::string> consentCalls;
    };
    PlatformConfig offline = adsTestConfig("all_fill");
    offline.reachability = engine::Reachability::NotReachable;
    for (const Case& c : {Case{"not reachable at start", offline, {}},
                          Case{"consent update error", adsTestConfig("consent_update_error"),
                               {"consent update under_age=false"}},
                          Case{"consent form error", adsTestConfig("consent_form_error"),
                               {"consent update under_age=false", "consent run form"}}}) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(c.config);
        run.runUntil(10.0);
        if (c.config.reachability == engine::Reachability::NotReachable) run.tap(engine::Key::F9);   // back online
        run.runUntil(130.0);
        AdsHandler::instance->ShowInterstitialAd();
        AdsHandler::instance->ShowRewardedVideoAd();
        AdsHandler::instance->ShowAppOPen();
        run.runFor(1.0);
        EXPECT_EQ(run.calls(), c.consentCalls);
        EXPECT_EQ(run.count("ads", "initialize"), 0);
        EXPECT_EQ(engine::test::linesWith(run.log, "AdNetworkManager"), 0);
        EXPECT_TRUE(run.core()._interstitials.empty());
        run.expectSoundRun();
    }
}

// Consent taking 5 s: shows asked meanwhile reach nothing, and the SDK hears of nothing before
// the consent form is done.
TEST(AdNetworkManager, NothingReachesTheAdsSdkBeforeConsentIsDone) {
    AdsTestRun run(adsTestConfig("consent_slow"));
    run.runUntil(2.0);
    run.core().Show_InterstitialAd();
    run.core().ShowRewarded([] {});
    run.core().ShowAppOpenAd();
    run.runUntil(12.0);
    const auto formDone = run.platform->journal().find("consent", "form done");
    ASSERT_EQ(formDone.size(), 1u);
    EXPECT_GE(formDone[0].time, 5.0);
    for (const engine::JournalEntry& e : run.platform->journal().find("ads"))
        EXPECT_GE(e.time, formDone[0].time) << e.operation;
    EXPECT_TRUE(run.shows().empty());
    EXPECT_EQ(adsCalls(run).size(), 5u);   // the start and the four loads
    run.expectSoundRun();
}

// ------------------------------------------------------------------ loading
// Every unit failing: Hf, Mf, Lf one second apart (the load latency), then Hf again after the
// back-off of scaled seconds, round after round, for each format.
TEST(AdNetworkManager, FailedLoadsFallThroughTheTiersAndBackOff) {
    struct Case { const char* name; float scale; double backOff; };
    for (const Case& c : {Case{"time scale 1", 1.0f, 30.0}, Case{"time scale 0.5", 0.5f, 60.0}}) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(adsTestConfig("all_failing"));
        run.runUntil(1.0);
        engine::setTimeScale(c.scale);   // after the start-up's own 0.3 s
        run.runUntil(3.0 + 3 * (3.0 + c.backOff));
        engine::setTimeScale(1.0f);
        for (const char* format : {"app_open", "interstitial", "rewarded_interstitial", "rewarded"}) {
            SCOPED_TRACE(format);
            const std::vector<double> t = run.loadTimes(format);
            ASSERT_GE(t.size(), 9u);
            const std::vector<std::string> units = run.loadedUnits(format);
            for (size_t i = 0; i < 9; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(units[i], units[i % 3]);   // the same three tiers in each round
                if (i == 0) continue;
                const double gap = i % 3 == 0 ? 1.0 + c.backOff : 1.0;
                EXPECT_NEAR(t[i] - t[i - 1], gap, slack);
            }
            EXPECT_NE(units[0], units[1]);
            EXPECT_NE(units[1], units[2]);
        }
        run.expectSoundRun();
    }
}

TEST(AdNetworkManager, TheBackOffStandsStillAtTimeScaleZero) {
    AdsTestRun run(adsTestConfig("all_failing"));
    run.runUntil(6.0);   // the first round has failed: the back-off runs
    const std::vector<double> firstRound = run.loadTimes("interstitial");
    ASSERT_EQ(firstRound.size(), 3u);
    const double failedAt = firstRound[2] + 1.0;
    run.runUntil(failedAt + 10.0);
    engine::setTimeScale(0.0f);
    run.runFor(120.0);
    EXPECT_EQ(run.loadTimes("interstitial").size(), 3u);
    engine::setTimeScale(1.0f);
    const double resumedAt = engine::realTime();
    run.runFor(25.0);
    const std::vector<double> t = run.loadTimes("interstitial");
    ASSERT_EQ(t.size(), 6u);
    EXPECT_NEAR(t[3] - resumedAt, 20.0, slack + 0.1);
    run.expectSoundRun();
}

// A closed interstitial reloads its own tier; when that fails the next tier serves the next show.
TEST(AdNetworkManager, AClosedAdReloadsItsTierAndAFailureFallsToTheNext) {
    AdsTestRun run(adsTestConfig("interstitial_high_fills_once"));
    run.runUntil(4.0);
    AdsHandler::instance->ShowInterstitialAd();
    EXPECT_TRUE(run.core().IsAdShowing());
    run.runFor(10.0);   // shown for 5 s, closed, Hf fails, Mf fills
    EXPECT_FALSE(run.core().IsAdShowing());
    EXPECT_EQ(run.loadedUnits("interstitial"), (std::vector<std::string>{"…0001", "…0001", "…0002"}));
    EXPECT_FALSE(run.core()._interstitials.count(AdPriority::Hf) && run.core()._interstitials[AdPriority::Hf]);
    AdsHandler::instance->ShowInterstitialAd();
    EXPECT_EQ(run.shows(), (std::vector<std::string>{"interstitial …0001", "interstitial …0002"}));
    EXPECT_EQ(run.count("ads", "destroy"), 1);   // the shown Hf ad, at its reload
    run.expectSoundRun();
}

// A show the SDK refuses reloads the same tier at once, and the ad no longer counts as showing.
TEST(AdNetworkManager, AFailedShowReloadsTheSameTier) {
    PlatformConfig c = withUnit(adsTestConfig("all_fill"), "test-interstitial-high-0001",
                                [](engine::AdUnitScript& s) { s.show = "error:display failed"; });
    AdsTestRun run(c);
    run.runUntil(4.0);
    run.core().Show_InterstitialAd();
    EXPECT_TRUE(run.core().IsAdShowing());
    run.runFor(0.5);
    EXPECT_FALSE(run.core().IsAdShowing());
    EXPECT_EQ(run.count("ads", "failed to show"), 1);
    EXPECT_EQ(run.loadedUnits("interstitial"), (std::vector<std::string>{"…0001", "…0001"}));
    run.expectSoundRun();
}

// Destroyed app-open ads raise no close, so none is loaded again and a return shows nothing.
TEST(AdNetworkManager, AfterDestroyingTheAppOpenAdsNoneLoadsAgain) {
    AdsTestRun run(adsTestConfig("all_fill"));
    run.runUntil(4.0);
    run.core().DestroyAppOpenAd();
    EXPECT_TRUE(run.core()._appOpenAds.empty());
    run.platform->enterBackground();
    run.runFor(0.5);
    run.platform->returnToForeground();
    run.runFor(60.0);
    EXPECT_TRUE(run.shows().empty());
    EXPECT_EQ(run.loadTimes("app_open").size(), 1u);
    EXPECT_EQ(run.count("ads", "destroy"), 1);
    run.expectSoundRun();
}

// The SDK's message is outside text: it is appended, never read as a pattern.
TEST(AdNetworkManager, AppOpenLoadLinesNameTheTierAndTheSdkMessage) {
    PlatformConfig c = adsTestConfig("all_fill");
    c = withUnit(c, "test-app-open-high-0010", [](engine::AdUnitScript& s) { s.load = {"error_without_object"}; });
    c = withUnit(c, "test-app-open-medium-0011", [](engine::AdUnitScript& s) { s.load = {"no_fill"}; });
    c = withUnit(c, "test-app-open-low-0012", [](engine::AdUnitScript& s) { s.load = {"error:bad {0} request"}; });
    AdsTestRun run(c, [](AdNetworkManager& m) { m.showDebugs = true; });
    run.runUntil(5.5);
    EXPECT_EQ(engine::test::textsWith(run.log, "App open ad failed to load"),
              (std::vector<std::string>{"Hf App open ad failed to load.", "Mf App open ad failed to load: No fill.",
                                        "Lf App open ad failed to load: bad {0} request"}));
    EXPECT_EQ(engine::test::textsWith(run.log, "Requesting App Open ad"),
              (std::vector<std::string>{"Requesting App Open ad Hf.", "Requesting App Open ad Mf.",
                                        "Requesting App Open ad Lf."}));
    run.expectSoundRun();
}

TEST(AdNetworkManager, IdentifierLookupsGiveEachTierItsOwnAndAnyOtherValueTheLowOne) {
    AdsTestRun run(adsTestConfig("all_fill"));
    const AdNetworkManager& m = run.core();
    const AdIds& ids = *m.adId;
    const auto other = static_cast<AdPriority>(7);
    struct Case {
        const std::string& (AdNetworkManager::*lookup)(AdPriority) const;
        const std::string *hf, *mf, *lf;
    };
    for (const Case& c : {Case{&AdNetworkManager::GetInterstitialId, &ids.interstitialIdHf, &ids.interstitialIdMf,
                               &ids.interstitialIdLf},
                          Case{&AdNetworkManager::GetRewardedId, &ids.rewardedHfId, &ids.rewardedMfId, &ids.rewardedLfId},
                          Case{&AdNetworkManager::GetRewardedInterstitialId, &ids.interstitialRewardHfId,
                               &ids.interstitialRewardMfId, &ids.interstitialRewardLfId},
                          Case{&AdNetworkManager::GetAppOpenId, &ids.appOpenAdHfId, &ids.appOpenAdMfId,
                               &ids.appOpenAdLfId}}) {
        EXPECT_EQ((m.*c.lookup)(AdPriority::Hf), *c.hf);
        EXPECT_EQ((m.*c.lookup)(AdPriority::Mf), *c.mf);
        EXPECT_EQ((m.*c.lookup)(AdPriority::Lf), *c.lf);
        EXPECT_EQ((m.*c.lookup)(other), *c.lf);
    }
}

// ------------------------------------------------------------------ showing
TEST(AdNetworkManager, ShowsTakeTheFirstReadyAdOfTheTiers) {
    struct Case {
        const char* name;
        PlatformConfig config;
        bool isTest;
        double askAt;
        void (*ask)(AdNetworkManager&);
        std::vector<std::string> shows;
    };
    const PlatformConfig fill = adsTestConfig("all_fill");
    auto interstitial = [](AdNetworkManager& m) { m.Show_InterstitialAd(); };
    auto rewarded = [](AdNetworkManager& m) { m.ShowRewarded({}); };
    auto appOpen = [](AdNetworkManager& m) { m.ShowAppOpenAd(); };
    auto alter = [](AdNetworkManager& m) {
        m.Show_InterstitialAdAlter(5.0f);
        m.Show_InterstitialAdAlter(5.0f);   // a second ask finds the first ad already shown
    };
    for (const Case& c : {
             Case{"an interstitial", fill, false, 4.0, interstitial, {"interstitial …0001"}},
             Case{"a rewarded ad before the rewarded interstitial", fill, false, 4.0, rewarded, {"rewarded …0004"}},
             Case{"the tier first, then the format", withUnit(fill, "test-rewarded-high-0004", failing), false, 4.0,
                  rewarded, {"rewarded_interstitial …0007"}},
             Case{"one that cannot show is skipped", withUnit(fill, "test-rewarded-high-0004", cannotShow), false, 4.0,
                  rewarded, {"rewarded_interstitial …0007"}},
             Case{"an interstitial that cannot show", withUnit(fill, "test-interstitial-high-0001", cannotShow), false,
                  4.0, interstitial, {}},
             Case{"nothing loaded yet", fill, false, 1.0, interstitial, {}},
             Case{"nothing loaded yet for a video", fill, false, 1.0, rewarded, {}},
             Case{"an app-open ad", fill, false, 4.0, appOpen, {"app_open …0010"}},
             Case{"an app-open ad is shown whatever it answers", withUnit(fill, "test-app-open-high-0010", cannotShow),
                  false, 4.0, appOpen, {"app_open …0010"}},
             Case{"isTest silences interstitials", fill, true, 4.0, interstitial, {}},
             Case{"isTest silences videos", fill, true, 4.0, rewarded, {}},
             Case{"isTest leaves app-open ads", fill, true, 4.0, appOpen, {"app_open …0010"}},
             Case{"the alternative interstitial always shows", fill, false, 4.0, alter, {"interstitial …0001"}},
         }) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(c.config, [&](AdNetworkManager& m) { m.isTest = c.isTest; });
        run.runUntil(c.askAt);
        c.ask(run.core());
        run.runFor(0.5);
        EXPECT_EQ(run.shows(), c.shows);
        EXPECT_EQ(run.core()._index, 0);
        run.expectSoundRun();
    }
}

// The SDK throwing from a show: the walk ends, nothing reaches the caller, no line, and no ad
// counts as showing.
TEST(AdNetworkManager, AThrowingShowEndsTheWalkQuietly) {
    PlatformConfig c = adsTestConfig("all_fill");
    c.ads.showThrows = true;
    AdsTestRun run(c);
    run.runUntil(4.0);
    engine::LogCapture log;
    EXPECT_NO_THROW(AdsHandler::instance->ShowInterstitialAd());
    EXPECT_NO_THROW(AdsHandler::instance->ShowRewardedVideoAd());
    EXPECT_NO_THROW(AdsHandler::instance->ShowAppOPen());
    EXPECT_FALSE(run.core().IsAdShowing());
    run.runFor(1.0);
    EXPECT_TRUE(run.shows().empty());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    // Still loaded: the next return from the background tries again, and the game goes on.
    run.platform->enterBackground();
    run.runFor(0.5);
    run.platform->returnToForeground();
    run.runFor(0.5);
    EXPECT_FALSE(run.core().IsAdShowing());
    EXPECT_TRUE(run.core().isAdDisplayed);
    run.expectSoundRun();
}

// ------------------------------------------------------------------ rewards
struct SlotGrant {
    int runs = 0;
    std::thread::id thread;
};

void askForTheFreeReward(SlotGrant& grant) {
    AdsHandler::instance->ClearRewardedEvent();
    AdsHandler::OnRewardedAdCompleteEvent.add([&grant] {
        ++grant.runs;
        grant.thread = std::this_thread::get_id();
    });
    AdsHandler::instance->ShowRewardedVideoAd();
}

// The menu's free reward through the completion slot, and the death panel's weapon through its
// own callback: each granted once, when the video ends, on the game's thread.
TEST(AdNetworkManager, AnEarnedRewardIsGrantedOnceOnTheMainThread) {
    PlatformConfig c = adsTestConfig("all_fill");
    AdsTestRun run(c, {}, "ServicesTest");
    engine::Ref<PlayerWeapons> inventory = run.world.spawn<PlayerWeapons>("Weapons");
    engine::Ref<RewardedOnDeath> panel = run.world.spawn<RewardedOnDeath>("DeathPanel");
    panel->weapons = {engine::AssetRef<CustomGunsDetail>::load("M1911")};
    panel->PlayerWeaponsComponent = inventory;
    run.runUntil(4.0);

    SlotGrant grant;
    askForTheFreeReward(grant);
    run.runFor(4.9);   // shown for 5 s
    EXPECT_EQ(grant.runs, 0);
    run.runFor(0.2);
    EXPECT_EQ(grant.runs, 1);
    EXPECT_EQ(grant.thread, std::this_thread::get_id());
    run.runFor(10.0);
    EXPECT_EQ(grant.runs, 1);

    // The rewarded ad was loaded again at its tier meanwhile.
    panel->WatchVideoForWeapon();
    run.runFor(4.9);
    EXPECT_FALSE(inventory->doGiveRewardWeapon);
    run.runFor(0.2);
    EXPECT_TRUE(inventory->doGiveRewardWeapon);
    EXPECT_EQ(inventory->rewardWeapon.get(), engine::AssetRef<CustomGunsDetail>::load("M1911").get());
    EXPECT_EQ(grant.runs, 1);
    EXPECT_EQ(run.shows(), (std::vector<std::string>{"rewarded …0004", "rewarded …0004"}));
    run.expectSoundRun();
}

TEST(AdNetworkManager, NoRewardForAVideoClosedEarlyOrAShowBeforeTheReloadFilled) {
    {
        SCOPED_TRACE("closed early");
        AdsTestRun run(adsTestConfig("closed_early"), {}, "ServicesTest");
        run.runUntil(4.0);
        SlotGrant grant;
        askForTheFreeReward(grant);
        run.runFor(10.0);
        EXPECT_EQ(grant.runs, 0);
        EXPECT_EQ(run.loadedUnits("rewarded"), (std::vector<std::string>{"…0004", "…0004"}));   // reloaded at its tier
        EXPECT_TRUE(run.core()._rewardedAds[AdPriority::Hf]);
        run.expectSoundRun();
    }
    {
        SCOPED_TRACE("a second show before the reload filled");
        PlatformConfig c = adsTestConfig("all_fill");
        for (const char* unit : {"test-rewarded-interstitial-high-0007", "test-rewarded-interstitial-medium-0008",
                                 "test-rewarded-interstitial-low-0009"})
            c = withUnit(c, unit, failing);
        AdsTestRun run(c, {}, "ServicesTest");
        run.runUntil(4.0);
        SlotGrant grant;
        askForTheFreeReward(grant);
        run.runFor(5.1);   // earned and closed: the reload takes a second
        EXPECT_EQ(grant.runs, 1);
        askForTheFreeReward(grant);
        run.runFor(8.0);
        EXPECT_EQ(grant.runs, 1);
        EXPECT_EQ(run.shows(), (std::vector<std::string>{"rewarded …0004"}));
        run.expectSoundRun();
    }
}

// A grant that throws is an error line; the game goes on and the next reward is granted.
TEST(AdNetworkManager, AThrowingGrantIsAnErrorLine) {
    AdsTestRun run(adsTestConfig("all_fill"));
    run.runUntil(4.0);
    run.core().ShowRewarded([] { throw std::runtime_error("grant failed"); });
    run.runFor(6.0);
    EXPECT_EQ(engine::test::linesWith(run.log, engine::LogLevel::Error, "Rewarded ad callback failed: grant failed"), 1);
    int granted = 0;
    run.runFor(2.0);
    run.core().ShowRewarded([&] { ++granted; });
    run.runFor(6.0);
    EXPECT_EQ(granted, 1);
}

// With the SDK clock run outside the hand-over, completions arrive on the SDK's own thread: the
// manager still calls the SDK only from the main thread.
TEST(AdNetworkManager, SdkCompletionsActOnTheMainThread) {
    AdsTestRun run(adsTestConfig("interstitial_high_fills_once"));
    engine::PlatformRuntime::setManual(true);
    int granted = 0;
    std::thread::id grantThread;
    auto runFor = [&](double seconds) {
        const double until = engine::realTime() + seconds;
        while (engine::realTime() < until) {
            run.platform->advanceTo(engine::realTime());
            run.world.frame();
        }
    };
    runFor(4.0);
    run.core().Show_InterstitialAd();
    runFor(8.0);   // closed, Hf fails, Mf fills
    run.core().ShowRewarded([&] {
        ++granted;
        grantThread = std::this_thread::get_id();
    });
    runFor(8.0);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(grantThread, std::this_thread::get_id());
    EXPECT_EQ(run.loadedUnits("interstitial"), (std::vector<std::string>{"…0001", "…0001", "…0002"}));
    EXPECT_EQ(engine::test::linesWith(run.log, "main thread"), 0);
    run.expectSoundRun();
}

// ------------------------------------------------------------------ return to the foreground
// Only a real trip to the background brings an app-open ad, one per return; the pause pair of
// the app's own full-screen ads brings none, whichever order the SDK sends it in.
TEST(AdNetworkManager, OnlyAReturnFromTheBackgroundShowsAnAppOpenAd) {
    struct Step {
        enum { Interstitial, Video, AppOpen, Background, Foreground, Wait } what;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int appOpenShows;
        bool isTest = false;
    };
    using S = Step;
    const std::vector<Case> cases{
        {"the app's own interstitial", {{S::Interstitial}, {S::Wait}}, 0},
        {"the app's own video", {{S::Video}, {S::Wait}}, 0},
        {"the app's own app-open ad", {{S::AppOpen}, {S::Wait}}, 1},
        {"a background and a return", {{S::Background}, {S::Foreground}, {S::Wait}}, 1},
        {"a second return without a background", {{S::Background}, {S::Foreground}, {S::Wait}, {S::Foreground}, {S::Wait}}, 1},
        {"two trips to the background", {{S::Background}, {S::Foreground}, {S::Wait}, {S::Background}, {S::Foreground}, {S::Wait}}, 2},
        {"the app's own ad, then a trip to the background",
         {{S::Interstitial}, {S::Wait}, {S::Background}, {S::Foreground}, {S::Wait}}, 1},
        {"isTest", {{S::Background}, {S::Foreground}, {S::Wait}}, 0, true},
    };
    for (const char* order : {"pause_none", "pause_after_opened", "pause_before_opened"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(order) + ": " + c.name);
            AdsTestRun run(adsTestConfig(order), [&](AdNetworkManager& m) { m.isTest = c.isTest; });
            run.runUntil(4.0);
            for (const Step& s : c.steps) {
                switch (s.what) {
                    case S::Interstitial: run.core().Show_InterstitialAd(); break;
                    case S::Video: run.core().ShowRewarded({}); break;
                    case S::AppOpen: run.core().ShowAppOpenAd(); break;
                    case S::Background: run.platform->enterBackground(); break;
                    case S::Foreground: run.platform->returnToForeground(); break;
                    case S::Wait: run.runFor(8.0); break;
                }
                run.runFor(0.1);
            }
            int appOpen = 0;
            for (const std::string& shown : run.shows()) appOpen += shown.rfind("app_open", 0) == 0;
            EXPECT_EQ(appOpen, c.appOpenShows);
            EXPECT_FALSE(run.core().IsAdShowing());
            EXPECT_FALSE(run.core().isPaused);   // back in the foreground
            run.expectSoundRun();
        }
    }
}

// A return with no app-open ad loaded still counts as this return's ad; the next trip to the
// background clears it.
TEST(AdNetworkManager, AReturnWithoutAnAppOpenAdStillCountsAsShown) {
    PlatformConfig c = adsTestConfig("all_fill");
    for (const char* unit : {"test-app-open-high-0010", "test-app-open-medium-0011", "test-app-open-low-0012"})
        c = withUnit(c, unit, failing);
    AdsTestRun run(c);
    run.runUntil(6.0);
    run.platform->enterBackground();
    run.runFor(0.5);
    EXPECT_TRUE(run.core().isPaused);
    run.platform->returnToForeground();
    run.runFor(0.5);
    EXPECT_FALSE(run.core().isPaused);
    EXPECT_TRUE(run.core().isAdDisplayed);
    EXPECT_TRUE(run.shows().empty());
    run.platform->enterBackground();
    run.runFor(0.5);
    EXPECT_FALSE(run.core().isAdDisplayed);
}

// ------------------------------------------------------------------ network lost
// F9 takes the network away while ads are loaded: the reload after the next close fails through
// the tiers into the back-off, quietly; F9 again brings it back and the retry fills.
TEST(AdNetworkManager, ALostNetworkFallsThroughAndTheNextRetryFills) {
    AdsTestRun run(adsTestConfig("all_fill"));
    run.runUntil(4.0);
    engine::LogCapture log;
    run.tap(engine::Key::F9);   // not reachable
    ASSERT_EQ(run.platform->reachability(), engine::Reachability::NotReachable);
    run.core().Show_InterstitialAd();
    run.runFor(9.0);   // closed after 5 s; Hf, Mf, Lf fail one second apart
    EXPECT_EQ(run.loadedUnits("interstitial"),
              (std::vector<std::string>{"…0001", "…0001", "…0002", "…0003"}));
    EXPECT_TRUE(run.core()._interstitials.empty());
    run.tap(engine::Key::F9);   // carrier data
    run.runFor(30.0);
    EXPECT_EQ(run.loadedUnits("interstitial").size(), 5u);
    EXPECT_TRUE(run.core()._interstitials[AdPriority::Hf]);
    run.core().Show_InterstitialAd();
    EXPECT_EQ(run.shows(), (std::vector<std::string>{"interstitial …0001", "interstitial …0001"}));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    run.expectSoundRun();
}

// ------------------------------------------------------------------ configuration
// Bad unit identifiers: one line naming the asset or the first bad field (never a value), no
// consent asked, every ad call does nothing.
class AdIdsCheck : public engine::test::TempContentRoot {};

TEST_F(AdIdsCheck, BadIdentifiersLeaveTheAdsOffWithOneLine) {
    struct Case { const char* file; const char* named; };
    std::vector<std::pair<Case, std::string>> cases;
    for (const Case& c : {Case{"adids_field_missing", "appOpenAdLfId"}, Case{"adids_field_empty", "rewardedLfId"},
                          Case{"adids_field_number", "interstitialIdMf"}, Case{"adids_unreadable", "\"AdIds\""}}) {
        engine::Content::setRoot(previousRoot_);
        const auto text = engine::Content::readFile(std::string("testdata/ads/") + c.file + ".json");
        ASSERT_TRUE(text) << c.file;
        cases.push_back({c, *text});
    }
    const PlatformConfig config = adsTestConfig("all_fill");
    engine::Content::setRoot(root_.string());
    for (const auto& [c, text] : cases) {
        SCOPED_TRACE(c.file);
        write("data/AdIds/AdIds.json", text);
        AdsTestRun run(config);
        run.runUntil(5.0);
        AdsHandler::instance->ShowInterstitialAd();
        AdsHandler::instance->ShowRewardedVideoAd();
        AdsHandler::instance->ShowAppOPen();
        AdsHandler::instance->ShowAdBannerAd();
        AdsHandler::instance->ShowRectBannerAd();
        std::vector<AdsResult> heard;
        run.core().ShowBanner([&](AdsResult r) { heard.push_back(r); });
        run.core().ShowRectBanner([&](AdsResult r) { heard.push_back(r); });
        EXPECT_EQ(heard, (std::vector<AdsResult>{AdsResult::Skipped, AdsResult::Skipped}));
        run.runFor(2.0);
        EXPECT_FALSE(run.core().IsBannerLoaded() || run.core().IsRectBannerLoaded());
        const std::vector<std::string> lines = engine::test::textsWith(run.log, "AdNetworkManager");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        EXPECT_TRUE(run.calls().empty());
        for (const engine::LogLine& line : run.log.lines()) EXPECT_EQ(line.text.find("test-"), std::string::npos);
    }
}

TEST(AdNetworkManager, WithoutPlatformServicesTheAdsAreOffWithOneWarning) {
    engine::test::World world;
    engine::LogCapture log;
    engine::create("AppServices");
    world.runUntil(3.0);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "AdNetworkManager"), 1);
    EXPECT_EQ(engine::test::linesWith(log, "AdNetworkManager"), 1);
    ASSERT_TRUE(AdsHandler::instance);
    AdsHandler::instance->ShowInterstitialAd();
    AdsHandler::instance->ShowRewardedVideoAd();
    AdsHandler::instance->ShowAppOPen();
    world.runUntil(4.0);
    EXPECT_TRUE(AdNetworkManager::Instance()->_interstitials.empty());
}

// ------------------------------------------------------------------ lifetime
TEST(AdNetworkManager, TheFirstManagerStaysAndALaterCopyNeverStarts) {
    AdsTestRun run(adsTestConfig("all_fill"), {}, "ServicesTest");
    run.runUntil(1.0);
    engine::Scenes::load("RankUpTest");   // any later scene
    run.runFor(0.5);
    engine::create("AppServices");
    run.runUntil(6.0);
    std::vector<AdNetworkManager*> managers;
    engine::findAllOfType(managers, true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(AdNetworkManager::Instance(), run.manager.get());
    EXPECT_EQ(run.count("consent", "update"), 1);
    EXPECT_EQ(run.count("ads", "load"), 4);
    run.expectSoundRun();
}

// ------------------------------------------------------------------ steady frames
TEST(AdNetworkManager, WaitingForALoadOrABackOffAllocatesNothing) {
    struct Case { const char* name; PlatformConfig config; };
    PlatformConfig slow = adsTestConfig("all_fill");
    slow.ads.defaultUnit.latency = 20.0;
    for (const Case& c : {Case{"a load pending", slow}, Case{"a back-off pending", adsTestConfig("all_failing")}}) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(c.config);
        run.runUntil(6.0);
        engine::test::AllocationScope scope;
        run.world.runFrames(300);
        EXPECT_EQ(scope.count(), 0u);
    }
}

// ------------------------------------------------------------------ banners
namespace {

const engine::BannerSlot* smallView(const AdsTestRun& run) {
    return run.core()._smartBannerAd ? run.core()._smartBannerAd->mBannerAd.get() : nullptr;
}
const engine::BannerSlot* rectView(const AdsTestRun& run) {
    return run.core()._rectBannerAd ? run.core()._rectBannerAd->mBannerAd.get() : nullptr;
}

bool same(const engine::BannerRect& a, const engine::BannerRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// Once the ads started, both banners are made on their first identifiers, loaded and hidden;
// the small one falls through its high and medium identifiers to the default when those fail.
TEST(AdNetworkManager, MakesBothBannersAtStartHiddenAndFallingThroughTheirIdentifiers) {
    AdsTestRun run(adsTestConfig("banner_small_high_medium_failing"), [](AdNetworkManager& m) { m.showDebugs = true; });
    run.runUntil(8.0);
    EXPECT_EQ(run.banners("create"), (std::vector<std::string>{"…0015", "…0017", "…0016", "…0013"}));
    ASSERT_TRUE(run.core()._smartBannerAd && run.core()._rectBannerAd);
    EXPECT_EQ(run.core()._smartBannerAd->_impressionId, shippedAdIdentifiers()[1]);   // the default
    EXPECT_TRUE(run.core()._smartBannerAd->mBannerIdHf.empty());
    EXPECT_TRUE(run.core()._smartBannerAd->mBannerIdMf.empty());
    EXPECT_TRUE(run.core().IsBannerLoaded() && run.core().IsRectBannerLoaded());
    EXPECT_FALSE(run.core().IsBannerShowing() || run.core().IsRectBannerShowing());
    EXPECT_FALSE(smallView(run)->displayed() || rectView(run)->displayed());
    // The banners come after the four full-screen loads and before the debug line.
    const auto firstCreate = run.platform->journal().find("banner", "create")[0].time;
    EXPECT_GE(firstCreate, run.platform->journal().find("ads", "load")[3].time);
    EXPECT_EQ(engine::test::linesExactly(run.log, "<color=green>Calling :- Initialized AD </color>"), 1);
    run.expectSoundRun();
}

// Through the facade on the default 360 × 640 screen: the small banner across the top, the
// medium rectangle at the bottom left; hidden together; shown again without a new load.
TEST(AdNetworkManager, TheFacadeShowsAndHidesBothBannersWhereTheyBelong) {
    AdsTestRun run(adsTestConfig("all_fill"), {}, "ServicesTest");
    run.runUntil(5.0);
    AdsHandler& facade = *AdsHandler::instance;
    facade.ShowAdBannerAd();
    run.world.frame();
    ASSERT_TRUE(smallView(run) && rectView(run));
    EXPECT_TRUE(smallView(run)->displayed());
    EXPECT_TRUE(same(smallView(run)->rect(), {0, 0, 360, 54}));
    facade.ShowRectBannerAd();
    run.world.frame();
    EXPECT_TRUE(rectView(run)->displayed());
    EXPECT_TRUE(same(rectView(run)->rect(), {0, 390, 300, 250}));
    EXPECT_TRUE(run.core().IsBannerShowing() && run.core().IsRectBannerShowing());

    facade.HideAds();
    run.world.frame();
    EXPECT_FALSE(smallView(run)->displayed() || rectView(run)->displayed());
    EXPECT_FALSE(run.core().IsBannerShowing() || run.core().IsRectBannerShowing());
    facade.ShowAdBannerAd();
    facade.ShowRectBannerAd();
    run.runFor(1.0);
    EXPECT_TRUE(smallView(run)->displayed() && rectView(run)->displayed());
    facade.HideAdBannerAd();
    facade.HideRectBannerAd();
    run.world.frame();
    EXPECT_FALSE(smallView(run)->displayed() || rectView(run)->displayed());
    EXPECT_EQ(run.banners("load"), (std::vector<std::string>{"…0015", "…0017"}));   // one load per view
    run.expectSoundRun();
}

// Banners asked for through the facade while they still load appear when they have loaded.
TEST(AdNetworkManager, BannersAskedWhileLoadingAppearOnceLoaded) {
    AdsTestRun run(adsTestConfig("banners_slow"));
    while (!run.core()._smartBannerAd) run.world.frame();
    AdsHandler::instance->ShowAdBannerAd();
    AdsHandler::instance->ShowRectBannerAd();
    run.runFor(3.0);
    EXPECT_FALSE(smallView(run)->displayed() || rectView(run)->displayed());
    EXPECT_FALSE(run.core().IsBannerShowing() || run.core().IsRectBannerShowing());
    run.runFor(3.0);
    EXPECT_TRUE(smallView(run)->displayed() && rectView(run)->displayed());
    EXPECT_TRUE(run.core().IsBannerShowing() && run.core().IsRectBannerShowing());
    run.expectSoundRun();
}

// Without banner units (ads off, or not started yet) a show with a callback hears Skipped at
// once, the queries say no and the hides do nothing.
TEST(AdNetworkManager, WithoutBannerUnitsAShowReportsSkippedAtOnce) {
    PlatformConfig offline = adsTestConfig("all_fill");
    offline.reachability = engine::Reachability::NotReachable;
    struct Case { const char* name; PlatformConfig config; double at; };
    for (const Case& c : {Case{"offline at start", offline, 5.0}, Case{"before the start", adsTestConfig("all_fill"), 0.2}}) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(c.config);
        run.runUntil(c.at);
        std::vector<AdsResult> heard;
        run.core().ShowBanner([&](AdsResult r) { heard.push_back(r); });
        run.core().ShowRectBanner([&](AdsResult r) { heard.push_back(r); });
        EXPECT_EQ(heard, (std::vector<AdsResult>{AdsResult::Skipped, AdsResult::Skipped}));
        run.core().ShowSmallBanner();
        run.core().ShowBanner({});
        run.core().HideBanner();
        run.core().HideRectBanner();
        EXPECT_FALSE(run.core().IsBannerLoaded() || run.core().IsBannerShowing() || run.core().IsRectBannerLoaded() ||
                     run.core().IsRectBannerShowing());
        EXPECT_TRUE(run.banners("create").empty());
    }
}

// A medium rectangle asked for before consent is settled starts nothing and makes no view; the
// start-up re-initialises that unit instead of making one, so it stays viewless.
TEST(AdNetworkManager, AMediumRectangleAskedBeforeConsentStaysViewless) {
    AdsTestRun run(adsTestConfig("consent_slow"));
    run.runUntil(0.5);
    run.core().InitializeRectBanner(10, 20);
    run.runFor(1.0);
    ASSERT_TRUE(run.core()._rectBannerAd);
    EXPECT_FALSE(run.core()._rectBannerAd->IsInitialized());
    EXPECT_EQ(run.count("ads", "initialize"), 0);
    run.runUntil(12.0);
    EXPECT_TRUE(run.core()._rectBannerAd->IsInitialized());   // started once consent was settled
    EXPECT_FALSE(run.core()._rectBannerAd->mBannerAd);
    EXPECT_EQ(run.banners("create"), std::vector<std::string>{"…0015"});   // the small banner alone
    std::vector<AdsResult> heard;
    run.core().ShowRectBanner([&](AdsResult r) { heard.push_back(r); });
    run.runFor(5.0);
    EXPECT_TRUE(heard.empty());   // a unit there: the show waits for a view that never comes
    EXPECT_TRUE(run.core()._rectBannerAd->isBannerNeedToShow);
    run.expectSoundRun();
}

// The network lost right after the start: each banner tries its three identifiers and stays
// unloaded, also once the network is back; the full-screen formats recover through their retry.
TEST(AdNetworkManager, BannersThatFailOfflineAreNotRetried) {
    AdsTestRun run(adsTestConfig("all_fill"));
    while (!run.core()._smartBannerAd) run.world.frame();
    run.tap(engine::Key::F9);   // not reachable
    ASSERT_EQ(run.platform->reachability(), engine::Reachability::NotReachable);
    run.runFor(10.0);
    EXPECT_EQ(run.banners("create"),
              (std::vector<std::string>{"…0015", "…0017", "…0016", "…0018", "…0013", "…0014"}));
    EXPECT_FALSE(run.core().IsBannerLoaded() || run.core().IsRectBannerLoaded());
    run.tap(engine::Key::F9);   // back on carrier data
    run.runFor(60.0);
    EXPECT_EQ(run.banners("create").size(), 6u);
    EXPECT_EQ(run.banners("load").size(), 6u);
    run.core().ShowSmallBanner();
    run.world.frame();
    EXPECT_FALSE(smallView(run)->displayed());
    EXPECT_TRUE(run.core()._interstitials[AdPriority::Hf]);
    run.expectSoundRun();
}

TEST(AdNetworkManager, DisplayedOrLoadingBannersAllocateNothingPerFrame) {
    struct Case { const char* name; PlatformConfig config; bool displayed; };
    PlatformConfig loading = adsTestConfig("all_fill");
    for (const char* unit : {"test-banner-high-0015", "test-rect-banner-high-0017"})
        loading = withUnit(loading, unit, [](engine::AdUnitScript& s) { s.latency = 20.0; });
    for (const Case& c : {Case{"both displayed", adsTestConfig("all_fill"), true}, Case{"both loading", loading, false}}) {
        SCOPED_TRACE(c.name);
        AdsTestRun run(c.config);
        while (!run.core()._smartBannerAd) run.world.frame();
        run.runFor(1.5);
        run.core().ShowSmallBanner();
        run.core().ShowRectBanner();
        run.world.frame();
        ASSERT_EQ(smallView(run)->displayed(), c.displayed);
        ASSERT_EQ(rectView(run)->displayed(), c.displayed);
        engine::test::AllocationScope scope;
        run.world.runFrames(300);
        EXPECT_EQ(scope.count(), 0u);
    }
}
