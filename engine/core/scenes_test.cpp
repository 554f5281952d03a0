#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

ENGINE_SCENE(SceneAlpha) { test::addProbe(*SceneObject::create("AlphaRoot"), "alpha"); }
ENGINE_SCENE(SceneBeta) { test::addProbe(*SceneObject::create("BetaRoot"), "beta"); }

TEST(CoreScenes, HeldBackgroundLoadWaitsAtNinetyPercentUntilAllowed) {
    test::World world;
    auto op = Scenes::loadInBackground("SceneAlpha");
    ASSERT_TRUE(op);
    op->setAllowActivation(false);
    world.runFrames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->done());
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);
    EXPECT_TRUE(test::trace().empty());  // built dormant: nothing woke
    bool completed = false;
    op->onCompleted([&](SceneOperation&) { completed = true; });
    op->setAllowActivation(true);
    world.runFrames(1);
    EXPECT_TRUE(op->done());
    EXPECT_TRUE(completed);
    EXPECT_EQ(op->progress(), 1.0f);
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "SceneAlpha");
    EXPECT_EQ(test::traceText(), "alpha:wake alpha:enable");
}

TEST(CoreScenes, OrphanedHeldLoadDoesNotBlockAReplaceLoad) {
    test::World world;
    auto held = Scenes::loadInBackground("SceneAlpha");
    held->setAllowActivation(false);
    world.runFrames(3);
    Scenes::load("SceneBeta");
    world.runFrames(2);
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "SceneBeta");
    held->setAllowActivation(true);
    world.runFrames(3);
    EXPECT_FALSE(held->done());  // cancelled by the Replace activation
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);
    EXPECT_EQ(test::traceText(), "beta:wake beta:enable beta:start beta:frame beta:frame beta:frame beta:frame");
}

TEST(CoreScenes, AdditiveLoadAndBackgroundUnloadComplete) {
    test::World world;
    Scenes::load("SceneAlpha");
    world.runFrames(1);
    auto add = Scenes::loadInBackground("SceneBeta", LoadMode::Add);
    world.runFrames(3);
    ASSERT_TRUE(add->done());
    ASSERT_EQ(Scenes::count(), 2u);
    EXPECT_EQ(Scenes::at(0).name(), "SceneAlpha");
    EXPECT_EQ(Scenes::active()->name(), "SceneAlpha");  // additive loads keep the active scene
    bool unloaded = false;
    auto op = Scenes::unloadInBackground(*Scenes::byName("SceneBeta"));
    op->onCompleted([&](SceneOperation&) { unloaded = true; });
    world.runFrames(1);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(Scenes::count(), 1u);
    EXPECT_EQ(findObject("BetaRoot"), nullptr);
    EXPECT_NE(findObject("AlphaRoot"), nullptr);
}

TEST(CoreScenes, UnknownNameIsAnEngineErrorAndNoOperation) {
    test::World world;
    const int errors = engineErrorCount();
    EXPECT_FALSE(Scenes::load("Nowhere"));
    EXPECT_EQ(Scenes::loadInBackground("Nowhere"), nullptr);
    EXPECT_EQ(engineErrorCount(), errors + 2);
}

TEST(CoreScenes, TimeSinceLoadRestartsOnReplaceOnlyAndLoadsHappenAtFrameEnd) {
    test::World world;
    world.runFrames(31);  // half a second
    EXPECT_NEAR(timeSinceSceneLoad(), 0.5f, 1e-4f);
    Scenes::load("SceneAlpha");
    EXPECT_EQ(Scenes::byName("SceneAlpha"), nullptr);  // not before the scene-change point
    world.runFrames(1);
    EXPECT_NEAR(timeSinceSceneLoad(), 0.0f, 1e-6f);
    world.runFrames(6);
    Scenes::load("SceneBeta", LoadMode::Add);
    world.runFrames(1);
    EXPECT_NEAR(timeSinceSceneLoad(), 7.0f / 60.0f, 1e-4f);
    // The same scene may load twice.
    Scenes::load("SceneBeta", LoadMode::Add);
    world.runFrames(1);
    EXPECT_EQ(Scenes::count(), 3u);
}

TEST(CoreScenes, UnloadDisablesEverythingBeforeAnyDestroy) {
    test::World world;
    Scenes::load("SceneAlpha");
    Scenes::load("SceneBeta", LoadMode::Add);
    world.runFrames(1);
    test::trace().clear();
    bool sawUnloading = false;
    auto& probe = *findObject("AlphaRoot")->find<test::Probe>();
    probe.onHook[test::Probe::Disable] = [&](test::Probe&) { sawUnloading = Scenes::isUnloading(); };
    Scenes::load("SceneAlpha");
    world.runFrames(1);
    EXPECT_TRUE(sawUnloading);
    EXPECT_EQ(test::traceText(),
              "alpha:start beta:start alpha:frame beta:frame alpha:disable beta:disable alpha:destroy beta:destroy "
              "alpha:wake alpha:enable");
}

}  // namespace
