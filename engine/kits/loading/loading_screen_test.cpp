/*
 * Drives the loading screen through scene loads, using a registered builder function as the scene
 * to load. Each test makes a LoadingRig, calls Load() and then steps frames, because the load and
 * the tips advance only as frames run. The tests differ in how the request ends: finished,
 * refused, ignored as a repeat, or held open long enough to watch the tips.
 */
#include "engine/kits/loading/loading_screen.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

void buildLoadingTarget() { SceneObject::create("Target Marker"); }

struct LoadingRig {
    test::World world;
    Ref<LoadingScreen> screen;
    Ref<SceneObject> overlay;

    LoadingRig() {
        Scenes::registerBuilder("LoadingKitTarget", &buildLoadingTarget);
        auto o = world.spawnObject("Loading Screen");
        overlay = SceneObject::create("Overlay", *o);
        // Starts hidden, so a test that finds it active knows that Load() showed it.
        overlay->setActive(false);
        screen = Ref<LoadingScreen>(&o->add<LoadingScreen>());
        screen->overlay = overlay;
        screen->tips = {"Reload behind cover.", "Headshots count double."};
        screen->tipSeconds = 1.0f;
        world.frame();
    }
};

TEST(KitsLoadingScreen, KnownSceneFillsTheBarActivatesAndHides) {
    LoadingRig rig;
    rig.screen->Load("LoadingKitTarget");
    EXPECT_TRUE(rig.overlay->activeSelf());
    float highestBeforeDone = 0.0f;
    // The cap of 120 frames turns a load that never ends into a failed check instead of a hang.
    // The bar is read before each frame while the load still runs, so the final 1 is not part of
    // the maximum.
    for (int i = 0; i < 120 && rig.screen->loading(); ++i) {
        highestBeforeDone = std::max(highestBeforeDone, rig.screen->bar());
        rig.world.frame();
    }
    EXPECT_FALSE(rig.screen->loading());
    EXPECT_LE(highestBeforeDone, 0.9f);
    EXPECT_EQ(rig.screen->bar(), 1.0f);
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "LoadingKitTarget");
    EXPECT_FALSE(rig.overlay->activeSelf());
    EXPECT_TRUE(rig.screen) << "the screen survives the load";
}

TEST(KitsLoadingScreen, UnknownSceneKeepsTheCurrentOne) {
    LoadingRig rig;
    Scene* before = Scenes::active();
    LogCapture log;
    rig.screen->Load("NoSuchScene");
    rig.world.runFrames(5);
    EXPECT_EQ(Scenes::active(), before);
    EXPECT_FALSE(rig.overlay->activeSelf());
    EXPECT_FALSE(rig.screen->loading());
    EXPECT_TRUE(log.contains("NoSuchScene"));
}

TEST(KitsLoadingScreen, SecondCallWhileLoadingIsIgnored) {
    LoadingRig rig;
    rig.screen->Load("LoadingKitTarget");
    // Created after the first Load(), so the count covers the second call alone.
    LogCapture log;
    rig.screen->Load("LoadingKitTarget");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    rig.world.runFrames(30);
    EXPECT_EQ(Scenes::count(), 1u);
}

TEST(KitsLoadingScreen, TipsChangeOnRealTime) {
    LoadingRig rig;
    // Set before Load() to stretch the load past the 70 frames below; once a load ends, onFrame()
    // returns early and the tip stays as it is.
    Scenes::setBackgroundLoadFrames(200);
    rig.screen->Load("LoadingKitTarget");
    EXPECT_EQ(rig.screen->tip(), "Reload behind cover.");
    // These frames must cover one tip change but not two: with two tips, a second change would
    // wrap round to the first.
    rig.world.runFrames(70);
    EXPECT_EQ(rig.screen->tip(), "Headshots count double.");
}

}  // namespace
}  // namespace engine
