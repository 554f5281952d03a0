#include "services/ads/AdsHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/render/screen.h"
#include "engine/testing/world.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/RemoteServicesInit.h"
#include "services/ads/testing/ads_call_recorder.h"
#include "services/ads/testing/ads_core_stand_in.h"
#include "services/ads/testing/analytics_journal.h"

// Creates a further "AppServices" object on load, which gives the first test its second facade.
ENGINE_SCENE(ServicesTestSecond) { engine::create("AppServices"); }
ENGINE_SCENE(ServicesTestEmpty) {}

namespace {

// Stands behind the facade and records what it is asked; it holds the reward callback of the
// last rewarded show the way the ads core does until the user earns the reward.
class RecordingAdsCore : public AdsCallRecorder {
    ENGINE_COMPONENT(RecordingAdsCore, AdsCallRecorder)

public:
    // False plays a core with no video to show: the request is still recorded, but its callback is
    // not kept.
    bool rewardedReady = true;
    std::function<void()> heldReward;

    void ShowRewarded(std::function<void()> callback) override {
        record("ShowRewarded");
        if (rewardedReady) heldReward = std::move(callback);
    }

    // The user earned the reward; the SDK reports it on its own thread.
    void EarnRewardOnWorker() {
        // The callback is copied before the thread starts, so the worker never touches the member.
        // The join means the handover is finished on return, while the grant itself still waits
        // for the next frame.
        std::thread sdk([callback = heldReward] { GrantOnMainThread(callback); });
        sdk.join();
    }
};

// A facade in the running "ServicesTest" scene with a recording core behind it.
struct Facade {
    engine::test::World world;
    engine::Ref<AdsHandler> facade;
    engine::Ref<RecordingAdsCore> core;

    Facade() {
        engine::Scenes::load("ServicesTest");
        world.runFrames(2);
        facade = AdsHandler::instance;
        core = standInForAdsCore<RecordingAdsCore>();
    }
};

TEST(AdsHandler, FirstFacadeStaysAndALaterCopyRemovesItself) {
    engine::test::World world;
    engine::Scenes::load("ServicesTest");
    world.runFrames(2);
    const engine::Ref<AdsHandler> first = AdsHandler::instance;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->object().scene()->isPersistent());
    EXPECT_EQ(engine::Screen::frameRateTarget(), 60);
    EXPECT_EQ(engine::Screen::vsyncInterval(), 0);

    // Both values are moved off 60 and 0 first; otherwise the checks at the end would pass even if
    // the second copy applied nothing.
    engine::Screen::setFrameRateTarget(30);
    engine::Screen::setVsyncInterval(1);
    engine::Scenes::load("ServicesTestSecond");
    world.runFrames(3);
    EXPECT_EQ(AdsHandler::instance, first);
    std::vector<AdsHandler*> facades;
    engine::findAllOfType(facades, true);
    EXPECT_EQ(facades.size(), 1u) << "the second copy destroyed its own object";
    EXPECT_EQ(engine::Screen::frameRateTarget(), 60) << "the second copy applies the frame rate again";
    EXPECT_EQ(engine::Screen::vsyncInterval(), 0);
}

TEST(AdsHandler, ForwardsEachRequestToTheAdsCore) {
    struct Case {
        const char* operation;
        std::vector<std::string> calls;
    };
    // HideAds expands to two core calls, and their order counts because whole lists are compared.
    // LaunchInAppReview expects an empty list: it is a valid operation that asks nothing of the
    // ads core.
    const Case cases[] = {
        {"ShowInterstitialAd", {"Show_InterstitialAd"}},
        {"ShowAdBannerAd", {"ShowSmallBanner"}},
        {"HideAdBannerAd", {"HideBanner"}},
        {"ShowRectBannerAd", {"ShowRectBanner"}},
        {"HideRectBannerAd", {"HideRectBanner"}},
        {"HideAds", {"HideBanner", "HideRectBanner"}},
        {"ShowAppOPen", {"ShowAppOpenAd"}},
        {"ShowRewardedVideoAd", {"ShowRewarded"}},
        {"LaunchInAppReview", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Facade f;
        ASSERT_TRUE(engine::invokeMethod(*f.facade, c.operation));
        EXPECT_EQ(f.core->calls, c.calls);
    }
}

TEST(AdsHandler, WithoutAdsCoreEachRequestIsAnErrorLineOnly) {
    for (const char* operation : {"ShowInterstitialAd", "ShowAdBannerAd", "HideAdBannerAd", "ShowRectBannerAd",
                                  "HideRectBannerAd", "HideAds", "ShowAppOPen", "ShowRewardedVideoAd"}) {
        SCOPED_TRACE(operation);
        Facade f;
        // Only the facade's link is cut. The recorder stays alive, so its empty list shows that no
        // request reached it.
        f.facade->adManager = nullptr;
        engine::LogCapture log;
        ASSERT_TRUE(engine::invokeMethod(*f.facade, operation));
        EXPECT_TRUE(log.contains("adManager is not set"));
        EXPECT_TRUE(f.core->calls.empty());
    }
}

// The menu's free reward: clear the slot, add its grant, ask for the video.
TEST(AdsHandler, RewardedVideoGrantsWhatTheSlotHeldAtTheShow) {
    Facade f;
    int a = 0, b = 0;
    f.facade->ClearRewardedEvent();
    AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++a; });
    f.facade->ShowRewardedVideoAd();
    AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++b; });
    // The show took the slot's contents as they stood, with only the first grant in it, so calling
    // the held callback gives a = 1 and b = 0.
    ASSERT_TRUE(f.core->heldReward);
    f.core->heldReward();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "a grant added after the show does not belong to that ad";
}

TEST(AdsHandler, RewardEarnedOnTheSdkThreadRunsOnTheMainThread) {
    Facade f;
    std::thread::id ranOn;
    int runs = 0;
    f.facade->ClearRewardedEvent();
    AdsHandler::OnRewardedAdCompleteEvent.add([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    f.facade->ShowRewardedVideoAd();
    // On return the worker has ended and its grant is queued; the count stays 0 until the frame
    // below runs the queue on this thread.
    f.core->EarnRewardOnWorker();
    EXPECT_EQ(runs, 0) << "not inside the SDK's thread";
    f.world.frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(AdsHandler, EmptySlotOrNoReadyAdGrantsNothing) {
    {
        Facade f;
        f.facade->ClearRewardedEvent();
        f.facade->ShowRewardedVideoAd();
        EXPECT_FALSE(f.core->heldReward) << "an empty slot hands the core an empty callback";
        // Sends the empty callback along the whole route. Calling an empty std::function throws
        // std::bad_function_call, so emptiness has to be handled somewhere before the frame below
        // is through.
        f.core->EarnRewardOnWorker();
        f.world.frame();
    }
    {
        Facade f;
        f.core->rewardedReady = false;
        int a = 0;
        f.facade->ClearRewardedEvent();
        AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++a; });
        f.facade->ShowRewardedVideoAd();
        f.world.runFrames(3);
        EXPECT_EQ(a, 0);
        EXPECT_FALSE(AdsHandler::OnRewardedAdCompleteEvent.empty()) << "the grant stays until the next clear";
    }
}

// A panel whose button asks for a video straight to one of its own grants.
class RewardedGrantOwner : public engine::Behaviour {
    ENGINE_COMPONENT(RewardedGrantOwner, engine::Behaviour)

public:
    int grants = 0;
    void Grant() { ++grants; }
};

TEST(AdsHandler, RewardedVideoStraightToAGrantRunsItOnlyForAnEarnedRewardAndALivingOwner) {
    // The six flags set up the situation; `shown` is the expected return value and `grants` the
    // expected number of runs on a living owner.
    struct Case {
        const char* name;
        bool withFacade, withCore, ready, earn, ownerGone, byCallable;
        bool shown;
        int grants;
    };
    // The first row is the plain success and the others alter it. The row with no ready ad still
    // expects `shown` to be true: the result says that a core was asked, not that a video appeared
    // or a reward will follow.
    const Case cases[] = {
        {"earned reward runs the member grant", true, true, true, true, false, false, true, 1},
        {"earned reward runs a callable grant", true, true, true, true, false, true, true, 1},
        {"no reward earned", true, true, true, false, false, false, true, 0},
        {"no ad ready", true, true, false, true, false, false, true, 0},
        {"owner destroyed before the reward", true, true, true, true, true, false, true, 0},
        {"no ads core", true, false, true, true, false, false, false, 0},
        {"no facade", false, false, true, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Ref<RecordingAdsCore> core;
        if (c.withFacade) {
            engine::Scenes::load("ServicesTest");
            world.runFrames(2);
            core = standInForAdsCore<RecordingAdsCore>();
            core->rewardedReady = c.ready;
            if (!c.withCore) AdsHandler::instance->adManager = nullptr;
        }
        engine::Ref<RewardedGrantOwner> owner = world.spawn<RewardedGrantOwner>("Panel");
        world.frame();
        int counted = 0;
        engine::LogCapture log;
        const bool shown =
            c.byCallable ? AdsHandler::ShowRewardedThenGrant("Panel", *owner,
                                                             [&counted](RewardedGrantOwner& o) {
                                                                 ++counted;
                                                                 o.Grant();
                                                             })
                         : AdsHandler::ShowRewardedThenGrant("Panel", *owner, &RewardedGrantOwner::Grant);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(log.contains("Panel: no ads core to show the rewarded video"), !c.shown);
        if (core) {
            EXPECT_EQ(core->calls.size(), c.withCore ? 1u : 0u);
        }
        // Destroyed between the show and the reward, the moment when a callback holding a bare
        // pointer to the owner would reach a dead object.
        if (c.ownerGone) engine::destroyNow(owner->object());
        if (c.earn && core && core->heldReward) core->EarnRewardOnWorker();
        world.runFrames(2);
        if (c.ownerGone) {
            EXPECT_FALSE(owner);
        } else {
            EXPECT_EQ(owner->grants, c.grants);
        }
        // Only the callable raises this counter, so it must stay 0 in rows that pass the member
        // function.
        EXPECT_EQ(counted, c.byCallable ? c.grants : 0);
    }
}

TEST(AdsHandler, GrantRewardRaisesTheSlotOnlyWithSubscribers) {
    Facade f;
    f.facade->ClearRewardedEvent();
    // With an empty slot this must simply return. The count of 1 at the end comes from the second
    // call, which runs the grant at once, without a frame.
    f.facade->GrantReward();
    int a = 0;
    AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++a; });
    f.facade->GrantReward();
    EXPECT_EQ(a, 1);
}

TEST(AdsHandler, SlotRefusesChangesFromAnotherThread) {
    Facade f;
    engine::LogCapture log;
    std::thread other([] { AdsHandler::OnRewardedAdCompleteEvent.add([] {}); });
    other.join();
    EXPECT_TRUE(AdsHandler::OnRewardedAdCompleteEvent.empty());
    EXPECT_GE(log.count(engine::LogLevel::Error), 1);
}

TEST(AdsHandler, LoadingInterstitialPausesForTwoRealSecondsAndEndsAtFullSpeed) {
    struct Case {
        const char* name;
        float scaleBefore;
        bool leaveScene;
    };
    // Each row ends at scale 1, also those starting at 0.01 or 0: the earlier scale is not
    // restored.
    const Case cases[] = {
        {"from full speed", 1.0f, false},
        {"from a death panel", 0.01f, false},
        {"from a pause", 0.0f, false},
        {"requester gone and scene changed", 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facade f;
        engine::Ref<engine::SceneObject> canvas = f.facade->adLoadingCanvas;
        ASSERT_TRUE(canvas);
        engine::setTimeScale(c.scaleBefore);
        // Real time is the clock here because scaled time stands still while the scale is 0.
        const double t0 = engine::realTime();
        f.facade->ShowInteInterstitialWithLoading();
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_EQ(engine::timeScale(), 0.0f);
        if (c.leaveScene) {
            engine::Scenes::load("ServicesTestEmpty");
            f.world.frame();
        }
        // 1.9 s lies between the ad request at 1.5 s and the end at 2 s, so the request is already
        // recorded while the canvas and the pause still hold.
        f.world.runUntil(t0 + 1.9);
        ASSERT_EQ(f.core->calls, std::vector<std::string>{"Show_InterstitialAd"});
        // The margin is one frame at 60 per second, about 0.0167 s, plus a little for rounding: a
        // wait ends on a frame, so the request may be recorded up to 1.5168 s after the start.
        EXPECT_NEAR(f.core->callTimes[0] - t0, 1.5, 1.0 / 60 + 1e-4);
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_EQ(engine::timeScale(), 0.0f);
        f.world.runUntil(t0 + 2.05);
        EXPECT_FALSE(canvas->activeSelf());
        EXPECT_EQ(engine::timeScale(), 1.0f);
    }
}

TEST(AdsHandler, LogEventWritesOneAnalyticsEventWithTheNameUnchanged) {
    engine::test::World world;
    engine::test::TempFolder folder;
    engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    engine::Scenes::load("ServicesTest");
    world.runFrames(2);
    AdsHandler::instance->LogEvent("EP1_Mission1_Started");
    AdsHandler::instance->LogEvent("RewardedAd_penal_Grenade");
    // Compares the whole list, so a doubled, reordered or respelled event fails, including the odd
    // spelling in the second name.
    EXPECT_EQ(analyticsEventNames(folder), (std::vector<std::string>{"EP1_Mission1_Started", "RewardedAd_penal_Grenade"}));
}

TEST(AdsHandler, LogEventNeverFailsItsCaller) {
    {
        engine::test::World world;
        engine::test::TempFolder folder;
        engine::PlatformConfig unavailable;
        unavailable.analytics.dependencyStatus = "missing_dependencies";
        engine::PlatformRuntime::start(folder.path(), unavailable);
        engine::Scenes::load("ServicesTest");
        world.runFrames(2);
        engine::LogCapture log;
        EXPECT_NO_THROW(AdsHandler::instance->LogEvent("EP1_Mission1_Started"));
        EXPECT_TRUE(log.contains("LogEvent failed"));
        EXPECT_TRUE(analyticsEventNames(folder).empty());
    }
    {
        engine::test::World world;
        engine::test::TempFolder folder;
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        engine::Scenes::load("ServicesTest");
        world.runFrames(2);
        AdsHandler::instance->servicesManager = nullptr;
        engine::LogCapture log;
        AdsHandler::instance->LogEvent("EP1_Mission1_Started");
        EXPECT_TRUE(log.contains("servicesManager is not set"));
        EXPECT_TRUE(analyticsEventNames(folder).empty());
    }
}

}  // namespace
