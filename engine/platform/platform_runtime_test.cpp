/*
 * Runs the platform inside a real test world and checks its place in the frame: SDK work first,
 * then posted main-thread work, then pause calls, then per-frame calls. It also covers manual
 * clock mode, the stop on engine reset, the two developer keys and the wall clock. Tests that need
 * exact SDK times turn on manual mode and move the clock with advanceTo(); the others let world
 * frames drive it.
 */
#include "engine/platform/platform_runtime.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/ads/ads_service.h"
#include "engine/platform/ads/ads_test_support.h"
#include "engine/platform/ads/consent_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Records the order in which the main thread sees posted work, per-frame calls and pauses.
class OrderProbe : public Component {
    ENGINE_COMPONENT(OrderProbe, Component)
public:
    // Shared by all probes; null turns recording off. The tests declare their vector after the
    // world, so the world outlives it and the pointer must be set back to null before the test
    // ends.
    static std::vector<std::string>* seen;

protected:
    void onFrame() override {
        if (seen) seen->push_back("frame");
    }
    void onAppPause(bool paused) override {
        if (seen) seen->push_back(paused ? "pause:true" : "pause:false");
    }
};
std::vector<std::string>* OrderProbe::seen = nullptr;

TEST(PlatformRuntime, HandOverRunsInTheFrameLoopBeforeFrameCalls) {
    test::World world;
    test::TempFolder folder;
    std::vector<std::string> seen;
    OrderProbe::seen = &seen;
    world.spawn<OrderProbe>("Probe");
    Platform& p = PlatformRuntime::start(folder.path(), PlatformConfig{});
    // Lets the spawned probe go through its first frame; the records are then dropped, so the
    // checks see only the frames that follow.
    world.frame();
    seen.clear();

    bool ranOnSdk = false;
    // Due at 0.0, so it runs at the next hand-over. The plain bool is enough because the main
    // thread waits while the SDK thread works.
    p.scheduler().schedule(0.0, [&] {
        ranOnSdk = p.scheduler().onSdkThread();
        MainThread::post([&] {
            seen.push_back("posted");
            MainThread::post([&] { seen.push_back("posted during a drain"); });
        });
    });
    world.frame();
    world.frame();
    EXPECT_TRUE(ranOnSdk);
    // The work posted by the SDK thread runs in the same frame, ahead of the frame call. Work
    // posted from within that drain waits for the next frame, so a callback that reposts itself
    // cannot hold up a frame forever.
    EXPECT_EQ(seen, (std::vector<std::string>{"posted", "frame", "posted during a drain", "frame"}));
    OrderProbe::seen = nullptr;
}

TEST(PlatformRuntime, PausesReachComponentsInTheSameFrameAfterTheDrain) {
    test::World world;
    test::TempFolder folder;
    std::vector<std::string> seen;
    OrderProbe::seen = &seen;
    world.spawn<OrderProbe>("Probe");
    Platform& p = PlatformRuntime::start(folder.path(), PlatformConfig{});
    world.frame();
    seen.clear();
    // The pause is raised before the post, yet the expected order has "posted" first: pauses are
    // delivered after the drain, whatever order they were raised in.
    p.enterBackground();
    MainThread::post([&] { seen.push_back("posted"); });
    world.frame();
    p.returnToForeground();
    world.frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"posted", "pause:true", "frame", "pause:false", "frame"}));
    OrderProbe::seen = nullptr;
}

TEST(PlatformRuntime, ManualModeLeavesTheClockToTheTest) {
    test::World world;
    test::TempFolder folder;
    Platform& p = PlatformRuntime::start(folder.path(), PlatformConfig{});
    PlatformRuntime::setManual(true);
    bool ran = false;
    p.scheduler().schedule(0.5, [&] { ran = true; });
    // If the frame loop drove the clock, 600 frames would pass the 0.5 seconds and run the
    // callback.
    world.runFrames(600);
    EXPECT_FALSE(ran);
    // Work due exactly at the given time counts as due and has finished when advanceTo() returns.
    PlatformRuntime::advanceTo(0.5);
    EXPECT_TRUE(ran);
}

TEST(PlatformRuntime, EngineResetStopsThePlatform) {
    // The folder is declared outside the world's scope, so it still exists when the end of the
    // world resets the engine and stops the platform.
    test::TempFolder folder;
    {
        test::World world;
        PlatformRuntime::start(folder.path(), PlatformConfig{});
        EXPECT_NE(PlatformRuntime::current(), nullptr);
    }
    EXPECT_EQ(PlatformRuntime::current(), nullptr);
}

// A key press is sampled in one frame and acted on at the next frame's platform step.
void tap(test::World& world, Key key) {
    Input::source().keyDown(key);
    world.frame();
    // The release before the second frame makes the next tap a new press instead of a held key.
    Input::source().keyUp(key);
    world.frame();
}

TEST(PlatformRuntime, DeveloperKeyStepsTheReachabilityRound) {
    test::World world;
    test::TempFolder folder;
    PlatformConfig c;
    c.reachability = Reachability::LocalNetwork;
    Platform& p = PlatformRuntime::start(folder.path(), c);
    std::vector<Reachability> seen;
    // Three taps make a full round: from LocalNetwork to NotReachable, CarrierData and back to
    // LocalNetwork.
    for (int i = 0; i < 3; ++i) {
        tap(world, Key::F9);
        seen.push_back(p.reachability());
    }
    EXPECT_EQ(seen, (std::vector<Reachability>{Reachability::NotReachable, Reachability::CarrierData,
                                               Reachability::LocalNetwork}));
    world.runFrames(3);   // held or idle frames change nothing
    EXPECT_EQ(p.reachability(), Reachability::LocalNetwork);
}

TEST(PlatformRuntime, DeveloperKeyClicksTheDisplayedBanner) {
    test::World world;
    test::TempFolder folder;
    Platform& p = PlatformRuntime::start(folder.path(), test::adsConfig());
    PlatformRuntime::setManual(true);
    double now = 0.0;
    // Moves the SDK clock in steps of 0.25 with a world frame after each, so main-thread work
    // posted by one step runs before the next. A quarter is exact in binary, so runFor(1.0) makes
    // exactly 4 steps with no rounding drift.
    auto runFor = [&](double seconds) {
        for (const double end = now + seconds; now < end;) {
            now += 0.25;
            PlatformRuntime::advanceTo(now);
            world.frame();
        }
    };
    // Each stage starts in the callback of the one before: consent update, form, then ads
    // initialization. An update error ends the chain, and the initialized() check below then stops
    // the test.
    p.consent().update(false, [&p](const std::optional<std::string>& error) {
        if (!error) p.consent().runForm([&p](const std::optional<std::string>&) { p.ads().initialize({}); });
    });
    runFor(1.0);
    ASSERT_TRUE(p.ads().initialized());

    // Atomic, so the counts hold whichever thread runs the callbacks.
    std::atomic<int> opened{0}, closed{0};
    // The newer slot is hidden: the tap must reach the older one on screen.
    auto shown = p.ads().createBanner("bottom-unit", BannerSize::Adaptive, BannerPosition::Bottom);
    auto hidden = p.ads().createBanner("top-unit", BannerSize::Adaptive, BannerPosition::Top);
    BannerEvents hiddenEvents;
    // Adds 100 where the shown banner adds 1, so the total tells who was clicked: 1 is the shown
    // slot alone, 100 the hidden one, 101 both.
    hiddenEvents.fullScreenOpened = [&opened] { opened += 100; };
    hidden->setEvents(hiddenEvents);
    BannerEvents events;
    events.fullScreenOpened = [&opened] { ++opened; };
    events.fullScreenClosed = [&closed] { ++closed; };
    shown->setEvents(events);
    tap(world, Key::F10);   // nothing displayed yet: nothing happens
    hidden->load({});
    shown->load({});
    runFor(1.5);
    hidden->hide();
    ASSERT_TRUE(shown->displayed());
    EXPECT_EQ(opened.load(), 0);

    tap(world, Key::F10);
    // tap() runs frames without moving the SDK clock in manual mode, so time must be advanced here
    // for the click to play out, and again below for the close.
    runFor(0.5);
    EXPECT_EQ(opened.load(), 1) << "only the displayed slot is clicked";
    runFor(2.5);
    EXPECT_EQ(closed.load(), 1);
}

TEST(PlatformRuntime, WallClockFollowsTheEngineClock) {
    test::World world;
    Clock::setNowForTests(DateTime(2026, 1, 1, 10, 0, 0));
    // 2026-01-01 is 20454 days after the epoch: 20454 * 86400 = 1767225600, plus 36000 for ten
    // hours.
    EXPECT_EQ(engineWallClockSeconds(), 1767261600);
    // Removes the fixed time, which would otherwise carry over into later tests.
    Clock::setNowForTests(std::nullopt);
}

}  // namespace
}  // namespace engine
