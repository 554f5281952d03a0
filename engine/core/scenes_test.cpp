/*
 * Drives the scene loader through a test::World one frame at a time and checks the outcome in the
 * shared trace, the loaded scene list and the engine error count. The macro-registered builders
 * create one probed object each, so the trace shows when a scene's objects wake, run and die. A
 * load call only queues work here, so the tests run frames before they look at the result. The
 * registry tests use builders that write a number into g_built instead, which tells whose builder
 * ran.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/builder_registry.h"
#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

ENGINE_SCENE(SceneAlpha) { test::addProbe(*SceneObject::create("AlphaRoot"), "alpha"); }
ENGINE_SCENE(SceneBeta) { test::addProbe(*SceneObject::create("BetaRoot"), "beta"); }

TEST(CoreScenes, HeldBackgroundLoadWaitsAtNinetyPercentUntilAllowed) {
    test::World world;
    // The operation is held before any frame runs, so it cannot activate early. Ten frames are
    // well past the default two loading frames, which leaves the hold as the only reason for
    // progress to stay at 0.9.
    auto op = Scenes::loadInBackground("SceneAlpha");
    ASSERT_TRUE(op);
    op->setAllowActivation(false);
    world.runFrames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->done());
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);
    EXPECT_TRUE(test::trace().empty());  // built dormant: nothing woke
    bool completed = false;
    // Added while the operation is still pending, so the callback has to come from the activating
    // frame and not from the immediate call a finished operation makes.
    op->onCompleted([&](SceneOperation&) { completed = true; });
    op->setAllowActivation(true);
    world.runFrames(1);
    EXPECT_TRUE(op->done());
    EXPECT_TRUE(completed);
    EXPECT_EQ(op->progress(), 1.0f);
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "SceneAlpha");
    // Start is absent because activation happens at the end of the frame; the probe would start in
    // the next one.
    EXPECT_EQ(test::traceText(), "alpha:wake alpha:enable");
}

TEST(CoreScenes, OrphanedHeldLoadDoesNotBlockAReplaceLoad) {
    test::World world;
    auto held = Scenes::loadInBackground("SceneAlpha");
    held->setAllowActivation(false);
    // Three frames exceed the two loading frames, so the held scene is already built and waiting
    // when the Replace load is queued.
    world.runFrames(3);
    Scenes::load("SceneBeta");
    world.runFrames(2);
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "SceneBeta");
    // Permission given after the cancellation must not revive the load, however many frames
    // follow.
    held->setAllowActivation(true);
    world.runFrames(3);
    EXPECT_FALSE(held->done());  // cancelled by the Replace activation
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);
    // One beta:frame comes from the second frame after the load and three from the last run. The
    // dropped alpha scene leaves no entry, since its probe never woke.
    EXPECT_EQ(test::traceText(), "beta:wake beta:enable beta:start beta:frame beta:frame beta:frame beta:frame");
}

TEST(CoreScenes, AdditiveLoadAndBackgroundUnloadComplete) {
    test::World world;
    Scenes::load("SceneAlpha");
    world.runFrames(1);
    auto add = Scenes::loadInBackground("SceneBeta", LoadMode::Add);
    // Enough for the two loading frames and the activation.
    world.runFrames(3);
    ASSERT_TRUE(add->done());
    ASSERT_EQ(Scenes::count(), 2u);
    EXPECT_EQ(Scenes::at(0).name(), "SceneAlpha");
    EXPECT_EQ(Scenes::active()->name(), "SceneAlpha");  // additive loads keep the active scene
    bool unloaded = false;
    auto op = Scenes::unloadInBackground(*Scenes::byName("SceneBeta"));
    op->onCompleted([&](SceneOperation&) { unloaded = true; });
    // One frame is enough for an unload: it destroys the objects, drops the scene from the list
    // and fires the callback.
    world.runFrames(1);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(Scenes::count(), 1u);
    EXPECT_EQ(findObject("BetaRoot"), nullptr);
    EXPECT_NE(findObject("AlphaRoot"), nullptr);
}

TEST(CoreScenes, UnknownNameIsAnEngineErrorAndNoOperation) {
    test::World world;
    // Compared as a difference: the two failing calls below must report one error each.
    const int errors = engineErrorCount();
    EXPECT_FALSE(Scenes::load("Nowhere"));
    EXPECT_EQ(Scenes::loadInBackground("Nowhere"), nullptr);
    EXPECT_EQ(engineErrorCount(), errors + 2);
}

TEST(CoreScenes, TimeSinceLoadRestartsOnReplaceOnlyAndLoadsHappenAtFrameEnd) {
    test::World world;
    // The first frame lasts 0, so 31 frames advance the clock by 30/60 = 0.5 s.
    world.runFrames(31);  // half a second
    EXPECT_NEAR(timeSinceSceneLoad(), 0.5f, 1e-4f);
    Scenes::load("SceneAlpha");
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);  // not before the scene-change point
    world.runFrames(1);
    EXPECT_NEAR(timeSinceSceneLoad(), 0.0f, 1e-6f);
    // These six frames and the one that performs the additive load give 7/60 s, which shows that
    // Add leaves the timer running.
    world.runFrames(6);
    Scenes::load("SceneBeta", LoadMode::Add);
    world.runFrames(1);
    EXPECT_NEAR(timeSinceSceneLoad(), 7.0f / 60.0f, 1e-4f);
    // The same scene may load twice.
    Scenes::load("SceneBeta", LoadMode::Add);
    world.runFrames(1);
    // SceneAlpha plus two separate instances of SceneBeta.
    EXPECT_EQ(Scenes::count(), 3u);
}

TEST(CoreScenes, UnloadDisablesEverythingBeforeAnyDestroy) {
    test::World world;
    Scenes::load("SceneAlpha");
    Scenes::load("SceneBeta", LoadMode::Add);
    // Both queued loads are carried out in this single frame, in call order. Clearing the trace
    // afterwards drops their wake and enable entries.
    world.runFrames(1);
    test::trace().clear();
    bool sawUnloading = false;
    auto& probe = *findObject("AlphaRoot")->find<test::Probe>();
    // The hook samples isUnloading() from inside the disable call, because the flag has to be seen
    // during the teardown. The probe belongs to the old scene and is gone after the next frame.
    probe.onHook[test::Probe::Disable] = [&](test::Probe&) { sawUnloading = Scenes::isUnloading(); };
    Scenes::load("SceneAlpha");
    world.runFrames(1);
    EXPECT_TRUE(sawUnloading);
    EXPECT_EQ(test::traceText(),
              "alpha:start beta:start alpha:frame beta:frame alpha:disable beta:disable alpha:destroy beta:destroy "
              "alpha:wake alpha:enable");
}

// Registration: one builder per name; a test replaces a content scene or template only through
// the explicit override, whichever registration runs first.
int g_built = 0;
void buildFirst() { g_built = 1; }
void buildSecond() { g_built = 2; }
void buildFirstTemplate(SceneObject&) { g_built = 1; }
void buildSecondTemplate(SceneObject&) { g_built = 2; }

TEST(CoreRegistry, ANameRegisteredTwiceIsAnEngineErrorAtStartNamingBothAndTheFirstStays) {
    // The statement runs in a child process, so its deliberate conflicts never reach the
    // registries used by the other tests. The results travel in the exit code: 2 errors, scene
    // builder 1 and template builder 1 give 2 * 100 + 1 * 10 + 1 = 211. g_built is zeroed before
    // each build, so a builder that did not run would show as 0. The expected text is a regular
    // expression, hence the escaped parentheses.
    EXPECT_EXIT(
        {
            Scenes::registerBuilder("RegistryTwice", &buildFirst, "content/first.cpp", 3);
            Scenes::registerBuilder("RegistryTwice", &buildSecond, "tests/second_test.cpp", 9);
            Templates::registerBuilder("RegistryTwiceTemplate", &buildFirstTemplate, "content/t.cpp", 4);
            Templates::registerBuilder("RegistryTwiceTemplate", &buildSecondTemplate, "tests/t_test.cpp", 5);
            test::World world;  // the engine starts: both conflicts are reported
            const int errors = engineErrorCount();
            g_built = 0;
            Scenes::load("RegistryTwice");
            world.runFrames(1);
            const int scene = g_built;
            g_built = 0;
            Templates::get("RegistryTwiceTemplate");
            std::exit(errors * 100 + scene * 10 + g_built);
        },
        ::testing::ExitedWithCode(211),
        "scene \"RegistryTwice\" is registered twice: at content/first.cpp:3 and at tests/second_test.cpp:9 "
        "\\(a test stand-in replaces one with ENGINE_SCENE_OVERRIDE\\)"
        ".*template \"RegistryTwiceTemplate\" is registered twice: at content/t.cpp:4 and at tests/t_test.cpp:5");
}

// These three register during static initialisation, before a test body runs. The test then adds
// the other half of each pair, so the scenes cover both orders: override first for
// RegistryStandInFirst, content first for RegistryStandInLater.
ENGINE_SCENE_OVERRIDE(RegistryStandInFirst) { g_built = 2; }
ENGINE_SCENE(RegistryStandInLater) { g_built = 1; }
ENGINE_TEMPLATE_OVERRIDE(RegistryStandInTemplate) { (void)root; g_built = 2; }

TEST(CoreRegistry, AnOverrideReplacesTheBuilderWhicheverRegistersFirst) {
    // Taken before the pairs are completed, so the later comparison shows that an override adds no
    // conflict.
    const size_t conflicts = detail::registrationConflicts().size();
    Scenes::registerBuilder("RegistryStandInFirst", &buildFirst, "content/real.cpp", 1);
    Scenes::overrideBuilder("RegistryStandInLater", &buildSecond, "tests/stand_in_test.cpp", 2);
    Templates::registerBuilder("RegistryStandInTemplate", &buildFirstTemplate, "content/real.cpp", 3);
    test::World world;
    EXPECT_EQ(engineErrorCount(), 0);
    EXPECT_EQ(detail::registrationConflicts().size(), conflicts);
    for (const char* name : {"RegistryStandInFirst", "RegistryStandInLater"}) {
        // Reset on each pass, otherwise the 2 left by the first scene would hide a second builder
        // that never ran.
        g_built = 0;
        Scenes::load(name);
        world.runFrames(1);
        EXPECT_EQ(g_built, 2) << name;
    }
    g_built = 0;
    // No frame is needed here: the template is built within the call, unlike a scene load.
    Templates::get("RegistryStandInTemplate");
    EXPECT_EQ(g_built, 2);
}

}  // namespace
