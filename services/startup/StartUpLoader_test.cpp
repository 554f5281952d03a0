/*
 * Runs the start-up components in a simulated world and checks what each does to the log switch,
 * the screen, the ads facade and the loaded scene. The usual path is to spawn a component, set its
 * fields, run one frame so that its start code sees them, and then step time until a scene
 * appears. The log switch outlives a world, so the tests that start a `StartUpLoader` or a
 * `Starter` hold a `LogSwitchGuard`. It is declared before the world and therefore restores the
 * switch after the world is gone.
 */
#include "services/startup/StartUpLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/kits/loading/loading_screen.h"
#include "engine/render/screen.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_call_recorder.h"
#include "services/startup/SplashScreen.h"
#include "services/startup/Starter.h"
#include "services/startup/testing/log_switch_guard.h"

ENGINE_SCENE(StartupTestNext) { engine::SceneObject::create("Next"); }

namespace {

// The unscaled time at which `scene` was first seen loaded, running up to `until` seconds.
double loadedAt(engine::test::World& world, const char* scene, double until) {
    // `until` is compared with the clock itself, not counted from the call. A scene that never
    // shows up gives -1, which fails both the near checks and the greater-than-zero checks of the
    // callers.
    while (engine::unscaledTime() < until) {
        world.frame();
        if (engine::test::sceneLoaded(scene)) return engine::unscaledTime();
    }
    return -1.0;
}

}  // namespace

TEST(SplashScreen, NeverSleepsAndLoadsTheMenuAfterItsWait) {
    engine::test::World world;
    // Starting from the system setting means that `sleepNever` below can only come from the
    // component.
    engine::Screen::setSleepAfter(engine::Screen::sleepSystem);
    world.spawn<SplashScreen>("Splash");
    world.frame();
    EXPECT_EQ(engine::Screen::sleepAfter(), engine::Screen::sleepNever);
    EXPECT_NEAR(loadedAt(world, "MainMenue", 3.0), 1.0, 0.05);
    // A count of one shows that the menu replaced the splash scene instead of being added to it.
    EXPECT_EQ(engine::Scenes::count(), 1u);
}

TEST(StartUpLoader, MutesTheGameLogAndLoadsItsSceneAfterItsWait) {
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    // Built with true, the capture also keeps lines written while the log is off; the checks below
    // rely on that and on their `muted` mark.
    engine::LogCapture log(true);
    auto loader = world.spawn<StartUpLoader>("Loader");
    loader->SceneName = "StartupTestNext";
    world.frame();
    EXPECT_FALSE(engine::Log::enabled());
    engine::logInfo("a game line after the start");
    EXPECT_EQ(engine::test::linesWith(log, "a game line after the start"), 1);
    EXPECT_TRUE(log.lines().back().muted);
    // The wait is the default of 10 seconds, so the limit of 12 leaves room for a late load to be
    // seen and fail.
    EXPECT_NEAR(loadedAt(world, "StartupTestNext", 12.0), 10.0, 0.05);
    EXPECT_FALSE(engine::Log::enabled()) << "it stays off for the process";
}

TEST(StartUpLoader, AnUnknownSceneLoadsNothing) {
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    auto loader = world.spawn<StartUpLoader>("Loader");
    loader->SceneName = "NoSuchScene";
    // This must be set before the first frame, because `onStart` passes the wait to `callLater`.
    loader->LoadingWait = 0.1f;
    engine::LogCapture log(true);
    world.runUntil(0.5);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "StartUpLoader: no scene named \"NoSuchScene\""), 1);
    // The loader is still alive, so its own scene was not replaced.
    EXPECT_TRUE(loader);
}

TEST(Starter, SetsTheLogSwitch) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        test_startup::LogSwitchGuard guard;
        engine::test::World world;
        // The switch starts at the opposite value, so the check fails if the start code leaves it
        // alone.
        engine::Log::setEnabled(!on);
        auto starter = world.spawn<Starter>("Starter");
        starter->enableLogs = on;
        world.frame();
        EXPECT_EQ(engine::Log::enabled(), on);
    }
}

TEST(Starter, AdStepsGoThroughTheFacadeOrAreSkipped) {
    {
        SCOPED_TRACE("with the facade");
        test_startup::LogSwitchGuard guard;
        engine::test::World world;
        engine::create("AppServices");
        auto starter = world.spawn<Starter>("Starter");
        world.frame();
        // The recorder takes the place of the ads core behind the facade, so the calls pass
        // through the real facade code and end up as names in `calls`.
        engine::Ref<AdsCallRecorder> core = standInForAdsCore<AdsCallRecorder>();
        ASSERT_TRUE(core);
        starter->ShowSmallBanner();
        starter->ShowAppOpenAdd();
        starter->ShowMrecAd();
        // Deactivating the object runs `onDisable`, which accounts for the last two recorded
        // names.
        starter->object().setActive(false);
        // The whole list is compared, so order counts as well as content. One `HideAds` call
        // yields two entries, one for each banner.
        EXPECT_EQ(core->calls, (std::vector<std::string>{"ShowSmallBanner", "ShowAppOpenAd", "ShowRectBanner",
                                                         "HideBanner", "HideRectBanner"}));
    }
    {
        SCOPED_TRACE("without it: one error line each, no crash");
        test_startup::LogSwitchGuard guard;
        engine::test::World world;
        auto starter = world.spawn<Starter>("Starter");
        world.frame();
        engine::LogCapture log(true);   // its start switched the log off
        starter->ShowSmallBanner();
        starter->ShowAppOpenAdd();
        starter->ShowMrecAd();
        starter->object().setActive(false);
        // Three show steps and the hide step from `onDisable` make four lines.
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no ads facade"), 4);
    }
}

TEST(Starter, LoadSceneShowsTheKitsOverlayWhileLoading) {
    test_startup::LogSwitchGuard guard;
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Starter");
    // The object stays inactive until the kit, its overlay and the scene name are in place, so
    // nothing starts half configured.
    o->setActive(false);
    auto& starter = o->add<Starter>();
    starter.sceneName = "StartupTestNext";
    auto& kit = o->add<engine::LoadingScreen>();
    engine::Ref<engine::SceneObject> overlay = engine::SceneObject::create("Overlay", *o);
    overlay->setActive(false);
    kit.overlay = overlay;
    kit.tips = {"Reload behind cover."};
    o->setActive(true);
    world.frame();
    starter.LoadScene();
    world.frame();
    // One frame after the request the overlay is up and the load is still under way; the scene
    // itself is awaited below.
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_TRUE(kit.loading());
    double at = loadedAt(world, "StartupTestNext", 5.0);
    ASSERT_GT(at, 0.0);
    world.runFrames(3);
    // The overlay is a child of the starter's object and may have gone with the old scene, so a
    // dead reference counts as hidden too.
    EXPECT_FALSE(overlay && overlay->activeSelf());
}

TEST(Starter, WithoutAKitOrAKnownSceneItSaysSo) {
    {
        SCOPED_TRACE("no kit: the scene loads alone");
        test_startup::LogSwitchGuard guard;
        engine::test::World world;
        auto starter = world.spawn<Starter>("Starter");
        starter->sceneName = "StartupTestNext";
        world.frame();
        engine::LogCapture log(true);   // its start switched the log off
        starter->LoadScene();
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no loading screen"), 1);
        // Any positive time will do here: the point is that the scene still loads after the error
        // line.
        EXPECT_GT(loadedAt(world, "StartupTestNext", 1.0), 0.0);
    }
    {
        SCOPED_TRACE("the default name loads nothing");
        test_startup::LogSwitchGuard guard;
        engine::test::World world;
        engine::Ref<engine::SceneObject> o = world.spawnObject("Starter");
        auto& starter = o->add<Starter>();
        // With a kit present, `LoadScene` gets past its fallback and reaches its own check of the
        // scene name.
        o->add<engine::LoadingScreen>();
        world.frame();
        EXPECT_EQ(starter.sceneName, "SampleScene");
        engine::LogCapture log(true);   // its start switched the log off
        starter.LoadScene();
        world.runFrames(5);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no scene named \"SampleScene\""), 1);
        EXPECT_TRUE(o);
    }
}
