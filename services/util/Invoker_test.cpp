/*
 * Steps a simulated world by hand to check when, in what order and how often delayed calls run.
 * Each test builds its own world, schedules lambdas that record into local variables, then
 * advances frames and reads those variables. Scheduling alone runs nothing, so the expectations
 * depend on the frames stepped before them.
 */
#include "services/util/Invoker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

TEST(Invoker, DelayIsRealTimeEvenWhilePaused) {
    engine::test::World world;
    world.runFrames(3);
    engine::setTimeScale(0.0f);
    const double scheduledAt = engine::realTime();
    // Stays negative if the call never runs, so the ASSERT_GE below catches that case before the
    // timing is compared.
    double ranAt = -1.0;
    Invoker::InvokeDelayed([&] { ranAt = engine::realTime(); }, 1.0f);
    world.runUntil(scheduledAt + 2.0);
    ASSERT_GE(ranAt, 0.0);
    // Calls run only at an update, so this one may come up to a frame late; the tolerance allows
    // 1/60 s plus rounding.
    EXPECT_NEAR(ranAt - scheduledAt, 1.0, 1.0 / 60.0 + 1e-6);
}

TEST(Invoker, ZeroDelayRunsAtTheNextUpdateInOrder) {
    engine::test::World world;
    world.runFrames(2);
    std::vector<std::string> ran;
    Invoker::InvokeDelayed([&] { ran.push_back("first"); }, 0.0f);
    Invoker::InvokeDelayed(
        [&] {
            ran.push_back("second");
            // Scheduled from inside a running call: not in this update.
            Invoker::InvokeDelayed([&] { ran.push_back("nested"); }, 0.0f);
        },
        0.0f);
    EXPECT_TRUE(ran.empty());   // never inside InvokeDelayed
    world.frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    world.frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "nested"}));
    world.runFrames(5);
    EXPECT_EQ(ran.size(), 3u);   // each ran once
}

TEST(Invoker, AFailingCallNeverRepeatsTheOnesBeforeIt) {
    engine::test::World world;
    world.runFrames(2);
    int before = 0, after = 0;
    Invoker::InvokeDelayed([&] { ++before; }, 0.0f);
    Invoker::InvokeDelayed([] { throw std::runtime_error("boom"); }, 0.0f);
    Invoker::InvokeDelayed([&] { ++after; }, 0.0f);
    // Whether the exception leaves frame() does not matter here; only the counters afterwards do.
    try { world.frame(); } catch (const std::exception&) {}
    world.runFrames(3);
    // Would be 2 if the failing update left the finished call in the list.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);   // waited for the next update, then ran once
}

TEST(Invoker, GoneTargetOrSceneLoadDropsTheCall) {
    engine::test::World world;
    world.runFrames(2);
    int ran = 0;
    engine::Ref<engine::SceneObject> owner = world.spawnObject("Owner");
    Invoker::InvokeDelayed(Invokable(owner, [&] { ++ran; }), 0.5f);
    engine::destroy(*owner);
    // About one second, well past the 0.5 s delay, so a zero count means dropped rather than still
    // waiting.
    world.runFrames(60);
    EXPECT_EQ(ran, 0);

    engine::Scenes::registerBuilder("InvokerNext", [] {});
    Invoker::InvokeDelayed([&] { ++ran; }, 0.5f);
    const engine::Ref<Invoker> first = Invoker::_instance;
    engine::Scenes::load("InvokerNext");
    world.runFrames(60);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(first);
    Invoker::InvokeDelayed([&] { ++ran; }, 0.0f);   // a new, empty scheduler in the new scene
    world.runFrames(2);
    EXPECT_EQ(ran, 1);
}

TEST(Invoker, WaitingCallsCostNoAllocationPerFrame) {
    engine::test::World world;
    world.runFrames(2);
    int ran = 0;
    // Ten seconds outlasts the 33 frames run below, so the calls stay waiting and only idle
    // per-frame work is counted.
    for (int i = 0; i < 3; ++i) Invoker::InvokeDelayed([&ran] { ++ran; }, 10.0f);
    world.runFrames(3);   // moved from the pending list
    engine::test::AllocationScope scope;
    world.runFrames(30);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(ran, 0);
}
