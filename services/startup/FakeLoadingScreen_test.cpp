/*
 * Runs the loading screen frame by frame in a test world and checks when the target scene appears,
 * which errors are logged and which ad calls go out. Loading builds the screen inactive, so a test
 * can change its fields before start() activates it. After that, runUntil moves time to a chosen
 * moment, and targetAt steps on until the target scene is seen. Expected times include the half
 * second that onStart waits before it loads.
 */
#include "services/startup/FakeLoadingScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_call_recorder.h"
#include "services/startup/testing/log_switch_guard.h"

ENGINE_SCENE(LoadingTestTarget) { engine::SceneObject::create("Target"); }
ENGINE_SCENE(LoadingTestElsewhere) { engine::SceneObject::create("Elsewhere"); }

namespace {

// A loading screen in the running scene with its bar, aimed at "LoadingTestTarget"; its start
// mutes the game log, so the capture keeps muted lines.
struct Loading {
    // Declared first, so it is destroyed last, after the world and the log capture.
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    engine::LogCapture log{true};
    engine::Ref<engine::SceneObject> o;
    engine::Ref<FakeLoadingScreen> screen;
    engine::Ref<engine::Image> bar;

    Loading() {
        o = world.spawnObject("LoadingScreen");
        // Inactive from here on, so onStart does not read showAds or queue its calls before the
        // test has set the fields.
        o->setActive(false);
        screen = o->add<FakeLoadingScreen>();
        bar = engine::SceneObject::create("Bar", *o)->add<engine::Image>();
        // A fill that is neither empty nor full, so the reset to 0 at the start of a load can be
        // seen.
        bar->setFillAmount(0.5f);
        screen->loadingBarFill = bar;
        screen->targetScene = "LoadingTestTarget";
    }
    void start() {
        o->setActive(true);
        world.frame();
    }
    // The unscaled time the target was first seen loaded, or -1 by `until`.
    double targetAt(double until) {
        // A frame runs before each look, so a target that is already loaded is reported one frame
        // late; callers allow for this in their tolerance.
        while (engine::unscaledTime() < until) {
            world.frame();
            if (engine::test::sceneLoaded("LoadingTestTarget")) return engine::unscaledTime();
        }
        return -1.0;
    }
    // The value -1 tells a bar that went away with its scene from an empty one.
    float fill() const { return bar ? bar->fillAmount() : -1.0f; }
};

}  // namespace

TEST(FakeLoadingScreen, TheTargetWaitsForTheBar) {
    struct Case {
        const char* name;
        float loadingTime;
        int loadFrames;     // frames the background load takes
        double barFullAt;   // unscaled seconds
        double targetAt;
    };
    // The load starts at 0.5 s, so a 3 s bar is full at 3.5 s and the shortest, 0.1 s, at 0.6 s.
    // The 300 frames last 5 s at 60 frames a second, which puts the slow target at 5.5 s.
    const Case cases[] = {
        {"a quick load waits for the 3 s bar", 3.0f, 2, 3.5, 3.5},
        {"a slow load keeps the full bar until it is ready", 3.0f, 300, 3.5, 5.5},
        {"no time still fills over 0.1 s", 0.0f, 2, 0.6, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loading l;
        l.screen->loadingTime = c.loadingTime;
        engine::Scenes::setBackgroundLoadFrames(c.loadFrames);
        l.start();
        EXPECT_FALSE(engine::Log::enabled());
        // Even the 0.1 s bar has gained only a frame or two here, about 0.17 each at 60 frames a
        // second. The 0.5 from the constructor would fail the check.
        l.world.runUntil(0.51);
        EXPECT_LT(l.fill(), 0.4f) << "reset at the start of the load";
        l.world.runUntil(c.barFullAt - 0.04);
        EXPECT_LT(l.fill(), 1.0f);
        EXPECT_FALSE(engine::test::sceneLoaded("LoadingTestTarget"));
        l.world.runUntil(c.barFullAt + 0.03);
        // With a quick load the switch may already have taken the bar, and fill() would give -1;
        // the full bar is checked only while the loading scene is still there.
        if (!engine::test::sceneLoaded("LoadingTestTarget")) {
            EXPECT_EQ(l.fill(), 1.0f);
        }
        EXPECT_NEAR(l.targetAt(c.targetAt + 1.0), c.targetAt, 0.06);
        EXPECT_FALSE(l.o) << "the loading scene was replaced";
    }
}

TEST(FakeLoadingScreen, TheBarRunsOnRealTime) {
    Loading l;
    l.start();
    engine::setTimeScale(0.0f);
    // Called directly, the bar runs from about 0 s: at 1.5 s of 3 s it is half full, and the
    // target comes at 3.0 s. On scaled time it would stay at 0, because the time scale is 0.
    l.screen->StartLoading();
    l.world.runUntil(1.5);
    EXPECT_NEAR(l.fill(), 0.5f, 0.02f);
    EXPECT_NEAR(l.targetAt(4.0), 3.0, 0.06);
}

TEST(FakeLoadingScreen, StartingTwiceIsOneLoad) {
    Loading l;
    l.start();
    l.screen->StartLoading();
    l.screen->StartLoading();
    // If the call queued for 0.5 s started a second load, the handle would change and the target
    // would come near 3.5 s instead of 3.0 s.
    const engine::RoutineHandle first = l.screen->loadingRoutine;
    l.world.runUntil(1.0);   // the call by name at 0.5 s too
    EXPECT_EQ(l.screen->loadingRoutine, first);
    EXPECT_NEAR(l.targetAt(4.0), 3.0, 0.06);
}

TEST(FakeLoadingScreen, ItsErrorLines) {
    struct Case {
        const char* name;
        bool bar;
        std::string target;
        std::string line;
    };
    // The first three cases return from StartLoading before a routine exists; the unknown scene
    // gets as far as LoadRoutine, which has to leave the handle empty as well.
    const Case cases[] = {
        {"no bar", false, "LoadingTestTarget", "Loading Bar Fill assign nahi hai."},
        {"no target", true, "", "Target Scene assign nahi hai."},
        {"a blank target", true, "  ", "Target Scene assign nahi hai."},
        {"an unknown target", true, "NoSuchScene", "Scene load start nahi hua: NoSuchScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loading l;
        if (!c.bar) l.screen->loadingBarFill = {};
        l.screen->targetScene = c.target;
        l.start();
        l.world.runUntil(2.0);
        EXPECT_EQ(engine::test::linesWith(l.log, engine::LogLevel::Error, c.line), 1);
        EXPECT_EQ(l.log.count(engine::LogLevel::Error), 1) << "no engine error";
        EXPECT_TRUE(l.o) << "the loading screen stays";
        EXPECT_TRUE(l.screen->loadingRoutine.empty());
    }
}

TEST(FakeLoadingScreen, DisabledMidLoadItsSceneNeverComes) {
    Loading l;
    l.start();
    l.world.runUntil(2.0);
    l.o->setActive(false);
    EXPECT_TRUE(l.screen->loadingRoutine.empty());
    // Undisturbed, the target would have come at 3.5 s, so looking until 6 s leaves ample room.
    EXPECT_EQ(l.targetAt(6.0), -1.0);
    // Another load must bring in its own scene without the held target turning up beside it.
    EXPECT_TRUE(engine::Scenes::load("LoadingTestElsewhere"));
    l.world.runFrames(3);
    EXPECT_TRUE(engine::test::sceneLoaded("LoadingTestElsewhere"));
    EXPECT_FALSE(engine::test::sceneLoaded("LoadingTestTarget"));
}

TEST(FakeLoadingScreen, TheThreeAdsComeAtTheirTimesAndDieWithTheScene) {
    for (const bool replacedAt4 : {false, true}) {
        SCOPED_TRACE(replacedAt4);
        Loading l;
        engine::create("AppServices");
        l.world.frame();
        // The recorder takes its place before the screen starts, so the first ad call at 3 s
        // already reaches it.
        engine::Ref<AdsCallRecorder> core = standInForAdsCore<AdsCallRecorder>();
        ASSERT_TRUE(core);
        l.screen->showAds = true;
        l.screen->loadingTime = 20.0f;   // the scene stays for the whole test
        l.start();
        l.world.runUntil(4.0);
        // At 4 s the banner has been asked for and the rectangle, due at 5 s, has not, so one
        // recorded call is expected.
        if (replacedAt4) engine::Scenes::load("LoadingTestElsewhere");
        l.world.runUntil(8.0);
        const std::vector<std::string> all{"ShowSmallBanner", "ShowRectBanner", "ShowAppOpenAd"};
        const std::vector<std::string> first{"ShowSmallBanner"};
        EXPECT_EQ(core->calls, replacedAt4 ? first : all);
        const double at[] = {3.0, 5.0, 7.0};
        // Goes by the recorded calls, so it fits both the run with one call and the run with
        // three.
        for (size_t i = 0; i < core->callTimes.size(); ++i) EXPECT_NEAR(core->callTimes[i], at[i], 0.05) << i;
    }
}

TEST(FakeLoadingScreen, AdsWithoutTheFacadeAreSkipped) {
    Loading l;
    l.screen->showAds = true;
    l.screen->loadingTime = 20.0f;
    l.start();
    l.world.runUntil(8.0);
    // AppServices is not created in this test, so the banner, rectangle and app-open steps log one
    // line each, and the screen stays.
    EXPECT_EQ(engine::test::linesWith(l.log, engine::LogLevel::Error, "no ads facade"), 3);
    EXPECT_TRUE(l.o);
}
