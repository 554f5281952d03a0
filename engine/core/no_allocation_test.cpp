#include <gtest/gtest.h>

#include <memory>

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

class Spinner : public Component {
    ENGINE_COMPONENT(Spinner, Component)
public:
    float angle = 0.0f;
    int pings = 0;
    int ticks = 0;
    void onFrame() override { angle += 90.0f * frameTime(); }
    void Ping() { ++pings; }
    void Tick() { ++ticks; }
    Routine EveryFrame() {
        for (;;) co_await nextFrame();
    }
    Routine EveryHalfSecond() {
        WaitSeconds half{0.5f};
        for (;;) co_await half;
    }
};
ENGINE_METHODS(Spinner, Ping, Tick)

// Sends the per-frame messages, cycles a small pool of objects and starts a short routine.
class Messenger : public Component {
    ENGINE_COMPONENT(Messenger, Component)
public:
    std::vector<Ref<SceneObject>> targets;
    std::vector<Ref<SceneObject>> pool;
    void onFrame() override {
        for (const auto& t : targets)
            if (SceneObject* o = t.get()) message(*o, "Ping");
        for (const auto& p : pool)
            if (SceneObject* o = p.get()) o->setActive(!o->activeSelf());
        startRoutine(Short());
    }
    Routine Short() { co_await nextFrame(); }
};

ENGINE_SCENE(NoAllocationHeld) {}

TEST(CoreNoAllocation, SteadyFramesAllocateNothing) {
    {
        test::AllocationScope counting;  // the counter itself works
        auto probe = std::make_unique<int>(1);
        EXPECT_EQ(counting.count(), 1u);
    }
    test::World world;
    std::vector<Ref<Spinner>> spinners;
    for (int i = 0; i < 1000; ++i) spinners.push_back(world.spawn<Spinner>("Spinner"));
    for (int i = 0; i < 2000; ++i) {
        Spinner& host = *spinners[static_cast<size_t>(i % 1000)];
        host.startRoutine(i % 2 ? host.EveryFrame() : host.EveryHalfSecond());
    }
    for (int i = 0; i < 500; ++i) {
        Spinner& host = *spinners[static_cast<size_t>(i)];
        if (i % 5 == 0)
            host.callRepeating("Tick", 0.0f, 0.05f);
        else
            host.callLater("Tick", 1000.0f);
    }
    auto messenger = world.spawn<Messenger>("Messenger");
    for (int i = 0; i < 100; ++i) messenger->targets.push_back(&spinners[static_cast<size_t>(i)]->object());

    for (int i = 0; i < 20; ++i) messenger->pool.push_back(&world.spawn<Spinner>("Pooled")->object());
    destroy(messenger->targets.back()->transform().object(), 1000.0f);

    auto held = Scenes::loadInBackground("NoAllocationHeld", LoadMode::Add);
    held->setAllowActivation(false);

    world.runFrames(120);  // warm-up: lists and pools reach their steady sizes
    test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(spinners[0]->pings, 420);
    EXPECT_GT(spinners[0]->ticks, 100);
    EXPECT_EQ(detail::liveRoutineCount(), 2001);
}

// More routines end in one frame than were ever finished at once before: ending them frees their
// records without allocating (the free list has room for every record there is).
class Burst : public Component {
    ENGINE_COMPONENT(Burst, Component)
public:
    int ended = 0;
    Routine Wave() {
        co_await nextFrame();  // every routine resumes together once while warming up
        WaitSeconds wait{1.0f};
        co_await wait;
        ++ended;
    }
};

TEST(CoreNoAllocation, ABurstOfRoutinesEndingTogetherAllocatesNothing) {
    test::World world;
    auto host = world.spawn<Burst>("Burst");
    // More than any other test holds at once, so the records grow here whatever ran before.
    constexpr int count = 6000;
    for (int i = 0; i < count; ++i) host->startRoutine(host->Wave());
    world.runFrames(30);
    EXPECT_EQ(host->ended, 0);
    test::AllocationScope scope;
    world.runFrames(60);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(host->ended, count);
    EXPECT_EQ(detail::liveRoutineCount(), 0);
}

}  // namespace
