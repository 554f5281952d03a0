/*
 * Runs the shared runner inside a simulated world and checks what depends on the engine around it:
 * the frame phase, time scale 0, destroyed owners, killing by target, routine waits and resets.
 * Tweens are made in component callbacks or in the test body, the world steps frames, and the
 * transforms are read back.
 */
#include "engine/tween/tween_system.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Moves its object in onFrame; tweens created there update in the same frame's tween phase.
class Mover : public Component {
    ENGINE_COMPONENT(Mover, Component)
public:
    // The default of -1 matches no frame, so no tween is made until a test sets it.
    int startAtFrame = -1;
    Tween made;
protected:
    void onFrame() override {
        if (static_cast<int>(frameCount()) == startAtFrame)
            made = moveTo(transform(), {6, 0, 0}, 0.5f).setEase(Ease::Linear);
    }
};

TEST(TweenSystem, RunsInTheFramePhaseAndFreezesAtTimeScaleZero) {
    test::World world;
    auto mover = world.spawn<Mover>("Mover");
    mover->startAtFrame = 2;
    while (!mover->made.isActive()) world.frame();
    // Made in this frame's per-frame calls, it already advanced by one 1/60 s frame.
    EXPECT_NEAR(mover->transform().position().x, 6.0f * (1.0f / 60.0f) / 0.5f, 1e-4f);

    setTimeScale(0.0f);
    const float frozen = mover->transform().position().x;
    Transform& other = world.spawnObject("Other")->transform();
    Tween unscaled = moveTo(other, {0, 3, 0}, 0.25f).setUnscaled();
    // 30 frames of 1/60 s are 0.5 s, twice what the unscaled tween needs, so it has completed and
    // been auto-killed.
    world.runFrames(30);
    EXPECT_EQ(mover->transform().position().x, frozen);
    EXPECT_EQ(other.position(), Vector3(0, 3, 0));
    EXPECT_FALSE(unscaled.isActive());
    setTimeScale(1.0f);
    world.runFrames(40);
    EXPECT_EQ(mover->transform().position(), Vector3(6, 0, 0));
}

TEST(TweenSystem, DestroyedTargetEndsSilently) {
    test::World world;
    auto obj = world.spawnObject("Coin");
    int calls = 0;
    // One counter serves both callbacks, so 0 at the end proves that neither the complete nor the
    // kill callback ran.
    Tween t = scaleTo(obj->transform(), 2.0f, 1.0f).onComplete([&] { ++calls; }).onKill([&] { ++calls; });
    world.runFrames(10);
    destroy(*obj);
    // With the 10 frames before, this passes the 1 s duration, so a surviving tween would have
    // completed.
    world.runFrames(80);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(calls, 0);
}

TEST(TweenSystem, PunchRotateAndKillByTarget) {
    test::World world;
    Transform& t = world.spawnObject("Badge")->transform();
    t.setLocalScale({1, 1, 1});
    // Vibrato 1 gives a single outward lobe over 9 frames; after 5 of them the scale is about
    // 1.066.
    punchScale(t, {0.15f, 0.15f, 0.15f}, 0.15f, 1, 0.5f);
    world.runFrames(5);
    EXPECT_GT(t.localScale().x, 1.0f);
    world.runFrames(10);
    EXPECT_EQ(t.localScale(), Vector3(1, 1, 1));

    // Two and a half turns about the local up axis end half way round.
    rotateBy(t, {0, 1, 0}, 900.0f, 0.5f).setEase(Ease::Linear);
    world.runFrames(40);
    EXPECT_NEAR(t.localEuler().y, 180.0f, 1e-2f);

    Tween a = moveTo(t, {1, 1, 1}, 1.0f);
    Tween b = scaleTo(t, 3.0f, 1.0f);
    // No frame has run since both were made, yet completing them still writes their end values.
    EXPECT_EQ(killTweens(&t, true), 2);
    EXPECT_EQ(t.position(), Vector3(1, 1, 1));
    EXPECT_EQ(t.localScale(), Vector3(3, 3, 3));
    EXPECT_FALSE(a.isActive() || b.isActive());
}

class Slider : public Component {
    ENGINE_COMPONENT(Slider, Component)
public:
    double doneAt = -1.0;
    Routine SlideIn() {
        Tween t = moveTo(transform(), {0, 5, 0}, 0.5f);
        WaitUntil done = tweenDone(t);
        co_await done;
        doneAt = realTime();
    }
protected:
    void onStart() override { startRoutine(SlideIn()); }
};

TEST(TweenSystem, RoutineAwaitsCompletion) {
    test::World world;
    auto s = world.spawn<Slider>("Banner");
    world.runUntil(1.0);
    EXPECT_EQ(s->transform().position(), Vector3(0, 5, 0));
    // The window around the 0.5 s duration leaves a few frames for starting the routine and
    // resuming it.
    EXPECT_GT(s->doneAt, 0.49);
    EXPECT_LT(s->doneAt, 0.56);
}

TEST(TweenSystem, EngineResetDropsTweens) {
    // Declared outside the world's scope so the handle outlives it. The 5 s tween never gets a
    // frame, so only the reset can have ended it.
    Tween t;
    {
        test::World world;
        t = moveTo(world.spawnObject("A")->transform(), {1, 0, 0}, 5.0f);
        EXPECT_TRUE(t.isActive());
    }
    test::World fresh;
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(tweens().activeCount(), 0);
}

}  // namespace
}  // namespace engine
