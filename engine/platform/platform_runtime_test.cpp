#include "engine/platform/platform_runtime.h"

#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Records the order in which the main thread sees posted work, per-frame calls and pauses.
class OrderProbe : public Component {
    ENGINE_COMPONENT(OrderProbe, Component)
public:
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
    world.frame();
    seen.clear();

    bool ranOnSdk = false;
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
    world.runFrames(600);
    EXPECT_FALSE(ran);
    PlatformRuntime::advanceTo(0.5);
    EXPECT_TRUE(ran);
}

TEST(PlatformRuntime, EngineResetStopsThePlatform) {
    test::TempFolder folder;
    {
        test::World world;
        PlatformRuntime::start(folder.path(), PlatformConfig{});
        EXPECT_NE(PlatformRuntime::current(), nullptr);
    }
    EXPECT_EQ(PlatformRuntime::current(), nullptr);
}

TEST(PlatformRuntime, WallClockFollowsTheEngineClock) {
    test::World world;
    Clock::setNowForTests(DateTime(2026, 1, 1, 10, 0, 0));
    EXPECT_EQ(engineWallClockSeconds(), 1767261600);
    Clock::setNowForTests(std::nullopt);
}

}  // namespace
}  // namespace engine
