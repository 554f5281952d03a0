/*
 * Drives the consent flow and the ads service through a Platform whose clock the harness steps in
 * 0.25 s frames, then compares results, journal entries and a main-thread timeline with expected
 * values. Ad and banner event handlers hop to the main thread before they record, so the lists
 * show the order the game would see. Order matters: consent has to end as obtained or not
 * required, then the SDK starts, then loads are accepted. Answers arrive asynchronously, so time
 * is run forward before they are checked. A tier driver imitates the game's loading loop, while
 * the show and banner fixtures begin with a started SDK.
 */
#include <gtest/gtest.h>

#include "engine/platform/ads/ads_service.h"
#include "engine/platform/ads/ads_test_support.h"
#include "engine/platform/ads/consent_service.h"

namespace engine {
namespace {

using test::PlatformHarness;
using test::TempFolder;

// What one pass through update and form left behind. The two errors stay empty both on success and
// when the step was not reached, so the status and the form count tell those cases apart.
struct ConsentRun {
    std::optional<std::string> updateError;
    std::optional<std::string> formError;
    ConsentStatus status = ConsentStatus::Unknown;
    std::size_t formsShown = 0;
};

// Runs the update, then the form if the update succeeded, giving each one second of clock. That
// second has to outlast the configured latency of 0.25 s, because the completions write into
// locals of this function by reference.
ConsentRun runConsent(PlatformHarness& h, Platform& p, bool underAge = false) {
    ConsentRun run;
    bool updated = false;
    p.consent().update(underAge, [&](const std::optional<std::string>& e) {
        run.updateError = e;
        updated = true;
    });
    h.runUntil(p, p.scheduler().now() + 1.0, 0.25);
    // A failed update ends the pass here, which is why the offline and server error cases expect
    // no form error and no form shown.
    if (updated && !run.updateError) {
        p.consent().runForm([&](const std::optional<std::string>& e) { run.formError = e; });
        h.runUntil(p, p.scheduler().now() + 1.0, 0.25);
    }
    run.status = p.consent().status();
    // The count covers the whole journal of this Platform, not just this call. A second pass on
    // the same Platform would add to the number of the first.
    run.formsShown = p.journal().count("consent", "form shown");
    return run;
}

// Walks the consent outcomes in a table. Declining still ends as Obtained, because the status says
// that the user answered and not what was chosen. A form that breaks leaves the status at
// Required, and it still counts as one form shown.
TEST(PlatformConsent, OutcomesOfUpdateAndForm) {
    struct Case {
        const char* name;
        std::function<void(PlatformConfig&)> setUp;
        bool offline;
        std::optional<std::string> updateError, formError;
        ConsentStatus status;
        std::size_t forms;
    } cases[] = {
        {"consent given", [](PlatformConfig&) {}, false, {}, {}, ConsentStatus::Obtained, 1},
        {"decline also ends obtained", [](PlatformConfig& c) { c.consent.userConsents = false; }, false, {}, {},
         ConsentStatus::Obtained, 1},
        {"offline: network error, no form", [](PlatformConfig&) {}, true, "network error", {}, ConsentStatus::Unknown, 0},
        {"update error", [](PlatformConfig& c) { c.consent.updateError = "server down"; }, false, "server down", {},
         ConsentStatus::Unknown, 0},
        {"form error", [](PlatformConfig& c) { c.consent.formError = "form broke"; }, false, {}, "form broke",
         ConsentStatus::Required, 1},
        {"form never", [](PlatformConfig& c) { c.consent.form = ConsentFormMode::Never; }, false, {}, {},
         ConsentStatus::NotRequired, 0},
    };
    // A new folder and harness per case keep the consent stored by one case from suppressing the
    // form in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        PlatformHarness h(folder.path());
        PlatformConfig config = test::adsConfig();
        c.setUp(config);
        if (c.offline) config.reachability = Reachability::NotReachable;
        auto p = h.platform(config);
        ConsentRun run = runConsent(h, *p);
        EXPECT_EQ(run.updateError, c.updateError);
        EXPECT_EQ(run.formError, c.formError);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.formsShown, c.forms);
    }
}

// Two Platforms built from one harness stand for two launches. The inner block destroys the first
// before the second is made, so what carries over is the stored consent and not the state of the
// process.
TEST(PlatformConsent, FormShowsAtTheFirstLaunchOnly) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    {
        auto p = h.platform(test::adsConfig());
        EXPECT_EQ(runConsent(h, *p).formsShown, 1u);
    }
    auto p = h.platform(test::adsConfig());
    EXPECT_EQ(p->consent().status(), ConsentStatus::Unknown) << "this process has not asked yet";
    ConsentRun second = runConsent(h, *p);
    EXPECT_EQ(second.formsShown, 0u);
    EXPECT_EQ(second.status, ConsentStatus::Obtained);

    // The journal of this second Platform holds no form entry yet, so the expected count of 1 is
    // the form shown after the reset.
    p->consent().reset();
    EXPECT_EQ(runConsent(h, *p).formsShown, 1u) << "after a reset the form shows again";
}

// With the under-age flag set the status becomes NotRequired, which is enough for the SDK to start
// without a form. The flag then follows the requests as the word "restricted" in the journal.
TEST(PlatformConsent, UnderAgeSkipsTheFormAndRestrictsRequests) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    auto p = h.platform(test::adsConfig());
    test::consentAndStart(h, *p, true);
    EXPECT_EQ(p->consent().status(), ConsentStatus::NotRequired);
    EXPECT_EQ(p->journal().count("consent", "form shown"), 0u);
    ASSERT_TRUE(p->ads().initialized());
    // The journal entry is written inside the call to load, so it can be read at once without
    // running the clock. The completion is left empty because the result does not matter here.
    p->ads().load(AdFormat::Interstitial, "ca-app-test-0001", {}, {});
    auto loads = p->journal().find("ads", "load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads[0].arguments.find("restricted"), std::string::npos);
    EXPECT_EQ(loads[0].arguments.find("ca-app-test"), std::string::npos) << "ids are masked: " << loads[0].arguments;
}

// Neither refusal is reported inside the call; both answers are queued and arrive once the clock
// runs. The refused load passes a null ad together with its error.
TEST(PlatformAds, StartIsRefusedBeforeConsentAndLoadsBeforeStart) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    auto p = h.platform(test::adsConfig());
    std::optional<std::string> startError, loadError;
    bool loadAnswered = false;
    p->ads().initialize([&](const std::optional<std::string>& e) { startError = e; });
    p->ads().load(AdFormat::Rewarded, "unit", {}, [&](std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>& e) {
        loadAnswered = true;
        loadError = e;
        EXPECT_EQ(ad, nullptr);
    });
    h.runUntil(*p, 2.0, 0.25);
    EXPECT_EQ(startError, "consent not obtained");
    EXPECT_FALSE(p->ads().initialized());
    EXPECT_TRUE(loadAnswered);
    EXPECT_EQ(loadError, "not initialised");
}

TEST(PlatformAds, StartTwiceCompletesTwiceButStartsOnce) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    auto p = h.platform(test::adsConfig());
    runConsent(h, *p);
    int completions = 0;
    // Adds 1 only when the completion carries no error, so the final count of 2 also proves that
    // both starts succeeded.
    p->ads().initialize([&](const std::optional<std::string>& e) { completions += !e; });
    h.runUntil(*p, p->scheduler().now() + 1.0, 0.25);
    p->ads().initialize([&](const std::optional<std::string>& e) { completions += !e; });
    h.runUntil(*p, p->scheduler().now() + 1.0, 0.25);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(p->journal().count("ads", "started"), 1u);
}

// The game's tiered loading: on a failure the next tier at once; after the last tier, all
// tiers again 30 scaled seconds later. Handlers hop to the main thread as the game's do.
struct TierDriver {
    // Keeps references to the harness and the Platform, so both have to outlive the driver. Queued
    // handlers capture the driver itself, so it also has to exist while frames are run.
    TierDriver(PlatformHarness& harness, Platform& platform) : h(harness), p(platform) {}
    PlatformHarness& h;
    Platform& p;
    std::vector<std::string> units{"hf", "mf", "lf"};
    // Game seconds, advanced by the clock step times the scale. It parts from the SDK clock as
    // soon as the scale is not 1.
    double gameTime = 0.0;
    double scale = 1.0;
    // Game time of the pending retry; a negative value means that none is waiting.
    double retryAt = -1.0;
    std::shared_ptr<FullScreenAd> ad;
    // Tier of the most recent fill, or -1 before the first one. It keeps its value after the ad
    // closes, until another load fills.
    int adTier = -1;
    std::vector<std::optional<std::string>> errors;

    // Requests one tier. The answer comes on the SDK thread and is posted to the main thread, so
    // the driver's fields are changed from there.
    void load(int tier) {
        p.ads().load(AdFormat::Interstitial, units[tier], {},
                     [this, tier](std::shared_ptr<FullScreenAd> loaded, const std::optional<std::string>& error) {
                         h.host().postToMain([this, tier, loaded, error] { answered(tier, loaded, error); });
                     });
    }
    // Decides the next move on the main thread. A fill is kept and ends the chain; a failure
    // records its error, which may be empty, and tries the next tier or sets the retry time.
    void answered(int tier, std::shared_ptr<FullScreenAd> loaded, const std::optional<std::string>& error) {
        if (loaded) {
            ad = loaded;
            adTier = tier;
            FullScreenAdEvents events;
            // Closing drops the used ad and begins again at tier 0, whichever tier had filled. The
            // handler captures the driver and not the ad, so the ad does not keep itself alive
            // through its own events.
            events.closed = [this] { h.host().postToMain([this] { ad.reset(); load(0); }); };
            ad->setEvents(events);
            return;
        }
        errors.push_back(error);
        if (tier + 1 < static_cast<int>(units.size())) load(tier + 1);
        else retryAt = gameTime + 30.0;
    }
    // Steps the clock to t in quarter seconds. Game time moves before the frame, so a failure
    // handled in that frame counts its 30 s from the frame's own time: a last failure at 3 sets
    // the retry to 33, and the check after the frame at 33 starts it.
    void runUntil(double t) {
        const double step = 0.25;
        // The small tolerance keeps rounding in the sum from dropping the final step.
        for (double now = p.scheduler().now() + step; now <= t + 1e-9; now += step) {
            gameTime += step * scale;
            h.frame(p, now);
            if (retryAt >= 0 && gameTime >= retryAt) {  // the game's per-frame check
                retryAt = -1;
                load(0);
            }
        }
    }
    // Turns the journal's load entries into short texts such as "mf@1", meaning unit mf requested
    // at second 1.
    std::vector<std::string> loads() const {
        std::vector<std::string> out;
        for (const auto& e : p.journal().find("ads", "load")) {
            char buf[64];
            // Takes the last two characters of the arguments as the unit, so the unit ids need to
            // be two letters long and the requests not restricted, since that word is added after
            // the id.
            std::snprintf(buf, sizeof buf, "%s@%g", e.arguments.substr(e.arguments.size() - 2).c_str(), e.time);
            out.push_back(buf);
        }
        return out;
    }
};

// Builds a configuration with one outcome script per tier. Consent and start take no time and a
// load takes exactly 1 s, so tiers that fail in turn are requested at 0, 1 and 2.
PlatformConfig tierConfig(std::vector<std::string> hf, std::vector<std::string> mf, std::vector<std::string> lf) {
    PlatformConfig c = test::adsConfig();
    c.consent.form = ConsentFormMode::Never;
    c.consent.latency = 0.0;
    c.ads.initLatency = 0.0;
    for (auto [id, script] : {std::pair{"hf", hf}, std::pair{"mf", mf}, std::pair{"lf", lf}}) {
        AdUnitScript unit = c.ads.defaultUnit;
        unit.load = script;
        unit.latency = 1.0;
        c.ads.units[id] = unit;
    }
    return c;
}

// Starts the SDK and puts the clock back at 0 for the tier tables' numbers.
std::unique_ptr<Platform> startedAtZero(PlatformHarness& h, const PlatformConfig& c) {
    // Relies on a configuration that needs no form, as tierConfig gives: the SDK is started
    // straight from the update's completion, and a status of Required would make it refuse.
    auto p = h.platform(c);
    p->consent().update(false, [&](const std::optional<std::string>&) { p->ads().initialize({}); });
    // The update's completion queues the start as a further task, so the second step at time 0
    // gives that task its turn without moving the clock.
    p->advanceTo(0.0);
    p->advanceTo(0.0);
    EXPECT_TRUE(p->ads().initialized());
    // Drops the entries made while starting, so the journal begins with the test's own loads.
    p->journal().clear();
    return p;
}

// Checks which tiers are asked and when. In the last case the answers come at 1, 2 and 3, the
// retry waits until 33, and its own answers come at 34, 35 and 36. Running to 36 therefore
// includes the sixth error.
TEST(PlatformAds, TierFallThroughWithRetry) {
    struct Case {
        const char* name;
        std::vector<std::string> hf, mf, lf;
        double until;
        std::vector<std::string> loads;
        int adTier;
        std::vector<std::optional<std::string>> errors;
    } cases[] = {
        {"fill at the top tier", {"fill"}, {"fill"}, {"fill"}, 5, {"hf@0"}, 0, {}},
        {"no fill falls to the middle", {"no_fill"}, {"fill"}, {"fill"}, 5, {"hf@0", "mf@1"}, 1, {"No fill."}},
        {"errors fall to the last",
         {"error:x"}, {"error_without_object"}, {"fill"}, 5, {"hf@0", "mf@1", "lf@2"}, 2, {"x", std::nullopt}},
        {"no fill anywhere retries 30 s after the last",
         {"no_fill"}, {"no_fill"}, {"no_fill"}, 36, {"hf@0", "mf@1", "lf@2", "hf@33", "mf@34", "lf@35"}, -1,
         {"No fill.", "No fill.", "No fill.", "No fill.", "No fill.", "No fill."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        PlatformHarness h(folder.path());
        auto p = startedAtZero(h, tierConfig(c.hf, c.mf, c.lf));
        TierDriver driver(h, *p);
        driver.load(0);
        driver.runUntil(c.until);
        EXPECT_EQ(driver.loads(), c.loads);
        EXPECT_EQ(driver.adTier, c.adTier);
        EXPECT_EQ(driver.errors, c.errors);
    }
}

// The third failure comes at 3 with game time 3, so the retry is due at game time 33. While the
// scale is 0 game time stays at 3 up to second 100, and the 30 s still owed then end at 130.
TEST(PlatformAds, RetryWaitsOnScaledTime) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    auto p = startedAtZero(h, tierConfig({"no_fill"}, {"no_fill"}, {"no_fill"}));
    TierDriver driver(h, *p);
    driver.load(0);
    driver.runUntil(3.0);
    driver.scale = 0.0;
    driver.runUntil(100.0);
    EXPECT_EQ(driver.loads().size(), 3u) << "no retry while the game is frozen";
    driver.scale = 1.0;
    driver.runUntil(130.5);
    ASSERT_EQ(driver.loads().size(), 4u);
    EXPECT_EQ(driver.loads()[3], "hf@130");
}

TEST(PlatformAds, AfterAShowTheNextLoadStartsAtTheTopAgain) {
    TempFolder folder;
    PlatformHarness h(folder.path());
    // The first load of hf fills and its second does not, so the reload after the show has to fall
    // through to mf.
    auto p = startedAtZero(h, tierConfig({"fill", "no_fill"}, {"fill"}, {"fill"}));
    TierDriver driver(h, *p);
    driver.load(0);
    driver.runUntil(1.0);
    ASSERT_EQ(driver.adTier, 0);
    driver.ad->show();
    driver.runUntil(10.0);  // shown for 2 s, closed at 3
    EXPECT_EQ(driver.loads(), (std::vector<std::string>{"hf@0", "hf@3", "mf@4"}));
    EXPECT_EQ(driver.adTier, 1) << "the next show comes from the middle tier";
    EXPECT_TRUE(driver.ad && driver.ad->canShow());
}

// One loaded ad of a kind, on a started SDK.
struct ShowFixture {
    // Declared before the harness, which is built from its path, and the Platform comes after
    // both. Members are destroyed in reverse order, so the Platform goes first and the folder
    // last.
    TempFolder folder;
    PlatformHarness h{folder.path()};
    std::unique_ptr<Platform> p;
    std::vector<std::string> events;  // as seen on the main thread

    explicit ShowFixture(PlatformConfig c = test::adsConfig()) {
        p = h.platform(c);
        test::consentAndStart(h, *p);
    }
    // Loads an ad and attaches handlers that mark the timeline, or returns null when nothing was
    // filled. The 1.5 s run outlasts the 1 s load latency, which is needed because the completion
    // writes to a local by reference.
    std::shared_ptr<FullScreenAd> load(AdFormat f, const std::string& unit = "unit") {
        std::shared_ptr<FullScreenAd> result;
        p->ads().load(f, unit, {}, [&](std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>&) { result = ad; });
        h.runUntil(*p, p->scheduler().now() + 1.5, 0.25);
        if (!result) return nullptr;
        FullScreenAdEvents e;
        auto post = [this](std::string what) { h.host().postToMain([this, what] { h.mark(what); }); };
        e.opened = [post] { post("opened"); };
        e.closed = [post] { post("closed"); };
        e.clicked = [post] { post("clicked"); };
        e.failedToShow = [post](const std::string& m) { post("failed:" + m); };
        result->setEvents(e);
        return result;
    }
    // Makes a reward handler that marks type and amount, for example "reward:coins:1". It posts
    // like the other handlers, so its place among them is the order in which they were raised.
    std::function<void(const AdReward&)> rewardMark() {
        return [this](const AdReward& r) {
            h.host().postToMain([this, r] { h.mark("reward:" + r.type + ":" + std::to_string(r.amount)); });
        };
    }
    void run(double seconds) { h.runUntil(*p, p->scheduler().now() + seconds, 0.25); }
    // The timeline without its pause entries, for tests that care about ad events alone. Tests of
    // the pause order read the harness timeline directly.
    std::vector<std::string> seen() const {
        std::vector<std::string> out;
        for (auto& e : h.timeline())
            if (e.rfind("pause", 0) != 0) out.push_back(e);
        return out;
    }
};

// A watched ad stays up for 2 s and rewards before it closes; one closed early stays for half of
// that and gives nothing. Both end within the 5 s run, and either way the ad is used up.
TEST(PlatformAds, RewardedShowRewardsOnlyWhenWatched) {
    for (auto [outcome, expected] : {std::pair{"watched", std::vector<std::string>{"opened", "reward:coins:1", "closed"}},
                                     std::pair{"closed_early", std::vector<std::string>{"opened", "closed"}}}) {
        SCOPED_TRACE(outcome);
        PlatformConfig c = test::adsConfig();
        c.ads.defaultUnit.show = outcome;
        ShowFixture f(c);
        auto ad = f.load(AdFormat::Rewarded);
        ASSERT_TRUE(ad);
        ad->show(f.rewardMark());
        f.run(5.0);
        EXPECT_EQ(f.seen(), expected);
        EXPECT_FALSE(ad->canShow());
    }
}

TEST(PlatformAds, FailedToShowCases) {
    {
        SCOPED_TRACE("can-show false");
        PlatformConfig c = test::adsConfig();
        c.ads.defaultUnit.canShow = false;
        ShowFixture f(c);
        auto ad = f.load(AdFormat::Interstitial);
        ASSERT_TRUE(ad);
        ad->show();
        f.run(1.0);
        EXPECT_EQ(f.seen(), (std::vector<std::string>{"failed:ad cannot be shown"}));
    }
    {
        SCOPED_TRACE("shown twice");
        ShowFixture f;
        auto ad = f.load(AdFormat::Interstitial);
        ad->show();
        // The ad is up for 2 s, so after 3 s it has closed and the second show is refused for
        // being used, not for finding an ad on screen.
        f.run(3.0);
        ad->show();
        f.run(1.0);
        EXPECT_EQ(f.seen(), (std::vector<std::string>{"opened", "closed", "failed:ad already shown"}));
    }
    {
        SCOPED_TRACE("another ad is up");
        ShowFixture f;
        auto first = f.load(AdFormat::Interstitial);
        auto second = f.load(AdFormat::AppOpen);
        first->show();
        f.run(0.5);
        // Half a second in, the first ad is still up. The refusal does not use up the second ad,
        // and the first one closes as usual.
        second->show();
        f.run(3.0);
        EXPECT_EQ(f.seen(), (std::vector<std::string>{"opened", "failed:another full-screen ad is showing", "closed"}));
        EXPECT_TRUE(second->canShow()) << "a refused show can be tried again";
    }
}

// The show would last 2 s and is destroyed after 0.5 s. The queued end of the show still runs but
// finds the ad destroyed, so there is neither a reward nor a close. The final "pause:false"
// therefore comes from destroy() itself.
TEST(PlatformAds, DestroyedMidShowRaisesNothingMore) {
    ShowFixture f;
    auto ad = f.load(AdFormat::Rewarded);
    ad->show(f.rewardMark());
    f.run(0.5);
    ad->destroy();
    f.run(5.0);
    EXPECT_EQ(f.seen(), (std::vector<std::string>{"opened"}));
    EXPECT_EQ(f.h.timeline().back(), "pause:false") << "the game is not left paused";
    auto next = f.load(AdFormat::Interstitial);
    next->show();
    f.run(3.0);
    EXPECT_EQ(f.seen().back(), "closed") << "the slot is free again";
}

TEST(PlatformAds, ShowFaultOptionThrows) {
    PlatformConfig c = test::adsConfig();
    c.ads.showThrows = true;
    ShowFixture f(c);
    auto ad = f.load(AdFormat::Interstitial);
    ASSERT_TRUE(ad);
    EXPECT_THROW(ad->show(), std::runtime_error);
}

// Compares the full timeline, pause entries included. Opening and closing follow the same order
// setting, so with BeforeOpened the release also comes ahead of "closed".
TEST(PlatformAds, PauseOrderDecidesWhereThePauseCallsFall) {
    struct Case {
        PauseOrder order;
        std::vector<std::string> timeline;
    } cases[] = {
        {PauseOrder::None, {"opened", "closed"}},
        {PauseOrder::AfterOpened, {"opened", "pause:true", "closed", "pause:false"}},
        {PauseOrder::BeforeOpened, {"pause:true", "opened", "pause:false", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        PlatformConfig config = test::adsConfig();
        config.ads.pauseOrder = c.order;
        ShowFixture f(config);
        auto ad = f.load(AdFormat::Interstitial);
        ad->show();
        f.run(4.0);
        EXPECT_EQ(f.h.timeline(), c.timeline);
    }
}

TEST(PlatformAds, BackgroundAndForegroundPauseInOrder) {
    PlatformConfig c = test::adsConfig();
    c.ads.pauseSchedule = {{1.0, true}, {2.0, false}};
    ShowFixture f(c);  // consent and start run to t = 1
    f.p->enterBackground();
    f.p->returnToForeground();
    // Takes the clock from 1 to 3, past the scheduled release at 2, so the timeline ends with both
    // releases.
    f.run(2.0);
    EXPECT_EQ(f.h.timeline(), (std::vector<std::string>{"pause:true", "pause:true", "pause:false", "pause:false"}));
}

// ---------------------------------------------------------------- banners

struct BannerFixture : ShowFixture {
    using ShowFixture::ShowFixture;
    // Creates a slot and attaches its handlers without loading, so each test chooses what happens
    // before the load. A paid event becomes one word, such as "paid:1500USD".
    std::shared_ptr<BannerSlot> create(BannerPosition where = BannerPosition::Bottom) {
        auto slot = p->ads().createBanner("banner-unit", BannerSize::Adaptive, where);
        BannerEvents e;
        auto post = [this](std::string what) { h.host().postToMain([this, what] { h.mark(what); }); };
        e.loaded = [post] { post("loaded"); };
        e.loadFailed = [post](const std::string& m) { post("failed:" + m); };
        e.impression = [post] { post("impression"); };
        e.paid = [post](long long micros, const std::string& currency) { post("paid:" + std::to_string(micros) + currency); };
        e.fullScreenOpened = [post] { post("opened"); };
        e.fullScreenClosed = [post] { post("closed"); };
        slot->setEvents(e);
        return slot;
    }
};

TEST(PlatformBanner, FillIsDisplayedWithOneImpressionAndOnePaid) {
    BannerFixture f;
    auto slot = f.create();
    slot->load({});
    f.run(2.0);
    EXPECT_TRUE(slot->displayed());
    // Hiding and showing the same loaded ad must not earn again; only another successful load
    // would allow a second impression.
    slot->hide();
    slot->show();
    f.run(1.0);
    EXPECT_EQ(f.seen(), (std::vector<std::string>{"loaded", "impression", "paid:1500USD"}));
}

// Loading goes on while the slot is hidden, so "loaded" is still raised. The impression and the
// payment wait for the show.
TEST(PlatformBanner, HiddenBeforeTheLoadEndsStaysHidden) {
    BannerFixture f;
    auto slot = f.create();
    slot->load({});
    slot->hide();
    f.run(2.0);
    EXPECT_FALSE(slot->displayed());
    EXPECT_EQ(f.seen(), (std::vector<std::string>{"loaded"}));
    slot->show();
    f.run(0.5);
    EXPECT_TRUE(slot->displayed());
    EXPECT_EQ(f.seen(), (std::vector<std::string>{"loaded", "impression", "paid:1500USD"}));
}

TEST(PlatformBanner, FailureCarriesItsMessage) {
    PlatformConfig c = test::adsConfig();
    c.ads.defaultUnit.load = {"error:Request throttled."};
    BannerFixture f(c);
    auto slot = f.create();
    slot->load({});
    f.run(2.0);
    EXPECT_FALSE(slot->displayed());
    EXPECT_EQ(f.seen(), (std::vector<std::string>{"failed:Request throttled."}));
}

TEST(PlatformBanner, ClickOpensAndLaterCloses) {
    BannerFixture f;
    auto slot = f.create();
    slot->load({});
    f.run(2.0);
    slot->click();
    // The full-screen view lasts 2 s: after 1 s it is still open, and the next 2 s include its
    // closing.
    f.run(1.0);
    EXPECT_EQ(f.seen().back(), "opened");
    f.run(2.0);
    EXPECT_EQ(f.seen().back(), "closed");
}

TEST(PlatformBanner, CallsOnADestroyedSlotOnlyWarn) {
    BannerFixture f;
    auto slot = f.create();
    slot->destroy();
    slot->load({});
    slot->show();
    f.run(2.0);
    EXPECT_TRUE(f.seen().empty());
    // The two warnings belong to load and show; the first destroy gives none.
    EXPECT_EQ(f.h.countLog(PlatformLogLevel::Warning, "destroyed banner"), 2u);
}

// The height is 15 percent of the width, kept between 50 and 90: 360 gives 54, 800 would give 120
// and is held at 90, and 200 would give 30 and is raised to 50.
TEST(PlatformBanner, SizesFollowTheScreen) {
    EXPECT_FLOAT_EQ(adaptiveBannerHeight(360.0f), 54.0f);
    EXPECT_FLOAT_EQ(adaptiveBannerHeight(800.0f), 90.0f);
    EXPECT_FLOAT_EQ(adaptiveBannerHeight(200.0f), 50.0f);
    BannerFixture f;
    BannerRect rectangle = f.p->ads().bannerSize(BannerSize::MediumRectangle);
    EXPECT_FLOAT_EQ(rectangle.width, 300.0f);
    EXPECT_FLOAT_EQ(rectangle.height, 250.0f);
}

TEST(PlatformBanner, PresetsSitInTheSafeArea) {
    PlatformConfig c = test::adsConfig();
    c.ads.screenWidth = 360.0f;
    c.ads.screenHeight = 640.0f;
    c.ads.safeTop = 24.0f;
    c.ads.safeBottom = 16.0f;
    c.ads.safeLeft = 10.0f;
    BannerFixture f(c);
    auto top = f.p->ads().createBanner("u", BannerSize::MediumRectangle, BannerPosition::Top);
    auto bottomLeft = f.p->ads().createBanner("u", BannerSize::MediumRectangle, BannerPosition::BottomLeft);
    auto custom = f.p->ads().createBanner("u", BannerSize::Adaptive, 12.0f, 34.0f);
    // Top is centred in the safe width: 10 + (360 - 10 - 300) / 2 = 35. Bottom left ends above the
    // lower inset: 640 - 16 - 250 = 374. Custom coordinates are used as given, without the safe
    // area.
    struct Expect {
        std::shared_ptr<BannerSlot> slot;
        BannerRect r;
    } cases[] = {{top, {35.0f, 24.0f, 300.0f, 250.0f}},
                 {bottomLeft, {10.0f, 374.0f, 300.0f, 250.0f}},
                 {custom, {12.0f, 34.0f, 360.0f, 54.0f}}};
    for (const auto& e : cases) {
        BannerRect r = e.slot->rect();
        EXPECT_FLOAT_EQ(r.x, e.r.x);
        EXPECT_FLOAT_EQ(r.y, e.r.y);
        EXPECT_FLOAT_EQ(r.width, e.r.width);
        EXPECT_FLOAT_EQ(r.height, e.r.height);
    }
    top->setPosition(BannerPosition::Bottom);
    EXPECT_FLOAT_EQ(top->rect().y, 374.0f);
}

}  // namespace
}  // namespace engine
