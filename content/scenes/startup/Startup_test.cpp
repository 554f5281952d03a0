/*
 * Loads the start-up scenes in a simulated world, steps them frame by frame and checks when each
 * hand-over happens, what survives it and what the menu shows after damaged prefs. The tests that
 * follow a chain of scenes wait with runUntilLoaded; the others load the scene they need directly.
 * The scenes switch off the log, which is process-wide, so each test makes its LogSwitchGuard
 * before its world and the guard is destroyed after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreensController.h"
#include "services/ads/AdsHandler.h"
#include "services/startup/FakeLoadingScreen.h"
#include "services/startup/LoadingTextAnimator.h"
#include "services/startup/LoadingTips.h"
#include "services/startup/SplashLogoAnimator.h"
#include "services/startup/Starter.h"
#include "services/startup/testing/log_switch_guard.h"

namespace {

using engine::Prefs;

// Runs until `scene` is loaded; the unscaled time then, or -1 by `until`.
double runUntilLoaded(engine::test::World& world, const char* scene, double until) {
    // `until` is a point on the unscaled clock, not a duration. A frame runs before each check, so
    // the time returned is that of the first frame that ends with the scene loaded; if `until` has
    // already passed, no frame runs and the result is -1.
    while (engine::unscaledTime() < until) {
        world.frame();
        if (engine::test::sceneLoaded(scene)) return engine::unscaledTime();
    }
    return -1.0;
}

}  // namespace

TEST(StartupScenes, TheFirstScenesLeadToTheMenuWithTheServicesKept) {
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    engine::test::TempFolder folder;
    engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    engine::LogCapture log(true);
    EXPECT_EQ(engine::Scenes::startScene(), "Startup");
    ASSERT_TRUE(engine::Scenes::load("Startup"));
    world.runFrames(2);
    EXPECT_FALSE(engine::Log::enabled());
    ASSERT_NE(engine::findFirstOfType<SplashLogoAnimator>(), nullptr);
    // Taken in the first scene and compared by address after both loads, so a service that was
    // created anew would not pass for the kept one.
    AdsHandler* facade = AdsHandler::instance.get();
    ASSERT_NE(facade, nullptr);
    EXPECT_NEAR(runUntilLoaded(world, "Loading", 12.0), 10.0, 0.05);
    const FakeLoadingScreen* screen = engine::findFirstOfType<FakeLoadingScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->targetScene, "MainMenue");
    EXPECT_TRUE(screen->showAds);
    EXPECT_EQ(screen->loadingTime, 3.0f);
    EXPECT_NE(engine::findFirstOfType<LoadingTextAnimator>(), nullptr);
    EXPECT_EQ(engine::findFirstOfType<LoadingTips>()->tips.size(), 3u);
    // Loading arrives at about 10.0 s and its bar lasts 3 s, so 0.55 s of the expected 13.55 lies
    // outside the bar. A change to LoadingWait or loadingTime in the scenes moves this number.
    EXPECT_NEAR(runUntilLoaded(world, "MainMenue", 16.0), 13.55, 0.05);
    world.runFrames(5);
    EXPECT_EQ(AdsHandler::instance.get(), facade) << "the services stay across both loads";
    EXPECT_TRUE(MenueScreensController::instance);
    EXPECT_FALSE(engine::Log::enabled()) << "the log stays off for the process";
    int engineErrors = 0;
    // Muted errors are passed over. Each remaining one fails with its own text, so the cause shows
    // and not just the count.
    for (const engine::LogLine& line : log.lines())
        if (line.level == engine::LogLevel::Error && !line.muted) {
            ++engineErrors;
            ADD_FAILURE() << line.text;
        }
    EXPECT_EQ(engineErrors, 0);
}

TEST(StartupScenes, ShippedStartersKeepTheLogOff) {
    test_startup::LogSwitchGuard guard;
    for (const char* scene : {"Startup", "Loading", "SplashTest", "StarterTest", "MainMenue"}) {
        SCOPED_TRACE(scene);
        // A fresh world for each scene keeps objects of the previous one out of the search. A
        // scene without a Starter passes with an empty list.
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load(scene));
        world.runFrames(2);
        std::vector<Starter*> starters;
        engine::findAllOfType(starters, true);
        for (const Starter* s : starters) EXPECT_FALSE(s->enableLogs);
    }
}

TEST(StartupScenes, BadStoredStateStillReachesTheMenu) {
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    // The prefs go in before the load so that the scenes meet them from their first frame: a
    // broken record, a word where coins are a number and a negative rank. The menu has to show 0
    // coins and rank 1, and the record has to turn up under a ".damaged" key.
    Prefs::setString("PlayerMatchesRecordKey", "[[[");
    Prefs::setString("Coins", "plenty");
    Prefs::setInt("PLAYER_RANK", -3);
    ASSERT_TRUE(engine::Scenes::load("Startup"));
    // A timeout gives -1, which fails here and ends the test before the menu is looked at.
    ASSERT_GT(runUntilLoaded(world, "MainMenue", 16.0), 0.0);
    world.runFrames(5);
    const MainMenueController* hub = MainMenueController::instance.get();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->coinsTxt->text, "0");
    EXPECT_EQ(hub->CurrentRank->text, "1");
    EXPECT_TRUE(Prefs::hasKey("PlayerMatchesRecordKey.damaged"));
}

TEST(StartupScenes, TheLoopingLogoAndTheLoadingBarAllocateNothing) {
    test_startup::LogSwitchGuard guard;
    {
        SCOPED_TRACE("Startup while the logo loops");
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("Startup"));
        world.runUntil(3.0);   // after the pop, the spin and the first loop
        engine::test::AllocationScope allocations;
        // The window ends at 8 s, before the hand-over at 10 s, so the work of loading the next
        // scene is not counted.
        world.runUntil(8.0);
        EXPECT_EQ(allocations.count(), 0u);
    }
    {
        SCOPED_TRACE("Loading during the bar, after the caption's first pass");
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("Loading"));
        engine::Scenes::setBackgroundLoadFrames(600);   // the menu stays away for the whole check
        // Around the banner request at 3 s, a one-off call rather than a frame's work.
        for (const auto& [from, to] : {std::pair{2.4, 2.95}, std::pair{3.05, 3.45}}) {
            world.runUntil(from);
            // Made after the run up to `from`, so allocations outside the window do not count.
            engine::test::AllocationScope allocations;
            world.runUntil(to);
            EXPECT_EQ(allocations.count(), 0u) << from;
        }
        // The frame count is set on Scenes, not on this world, so the long wait is taken back
        // before other tests load scenes.
        engine::Scenes::setBackgroundLoadFrames(2);
    }
}
