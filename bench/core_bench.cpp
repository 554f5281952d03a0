/*
 * Times the engine core on large scenes: a whole frame, starting and stopping a routine, reading a
 * Ref, finding a component by type, and switching components off and on. Each benchmark resets the
 * engine, builds its objects outside the timed loop and resets again at the end, because the
 * engine's state is global and objects left over would weigh on the next one. The frame benchmarks
 * also run some frames before timing, so the cost of the first frames stays out of the result.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace {

using namespace engine;

class BenchSpinner : public Component {
    ENGINE_COMPONENT(BenchSpinner, Component)
public:
    float angle = 0.0f;
    int ticks = 0;
    void onFrame() override { angle += 90.0f * frameTime(); }
    void Tick() { ++ticks; }
    // Never ends by itself, so a host that starts it keeps one waiting routine until it is stopped
    // or the engine is reset.
    Routine Loop() {
        WaitSeconds quarter{0.25f};
        for (;;) co_await quarter;
    }
    Routine Once() { co_await nextFrame(); }
};
// callRepeating is given the method as the text "Tick", so the method has to be registered under
// that name.
ENGINE_METHODS(BenchSpinner, Tick)

class BenchMarker : public Component {
    ENGINE_COMPONENT(BenchMarker, Component)
};

// Makes one object per component and returns the Refs in order of creation; the benchmarks below
// rely on that order to pick the last ones.
std::vector<Ref<BenchSpinner>> spawn(int count) {
    std::vector<Ref<BenchSpinner>> out;
    for (int i = 0; i < count; ++i) out.push_back(SceneObject::create("S")->add<BenchSpinner>().self());
    return out;
}

// One frame of 10,000 per-frame components, 5,000 waiting routines and 2,000 delayed calls.
void BM_CoreFrame(benchmark::State& state) {
    Engine::reset();
    auto spinners = spawn(10000);
    // The loads overlap: the first 2,000 spinners have the frame call, a routine and a repeating
    // call, the next 3,000 the frame call and a routine, and the last 5,000 only the frame call.
    for (int i = 0; i < 5000; ++i) spinners[static_cast<size_t>(i)]->startRoutine(spinners[static_cast<size_t>(i)]->Loop());
    for (int i = 0; i < 2000; ++i) spinners[static_cast<size_t>(i)]->callRepeating("Tick", 0.0f, 0.1f);
    // One second of game time, so the 0.25 s waits (about 15 frames) and the 0.1 s repeats (about
    // 6 frames) are well under way when timing starts.
    for (int i = 0; i < 60; ++i) Engine::frame(1.0 / 60.0);
    for (auto _ : state) Engine::frame(1.0 / 60.0);
    Engine::reset();
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMillisecond);

void BM_CoreRoutineStartAndFinish(benchmark::State& state) {
    Engine::reset();
    auto host = spawn(1);
    BenchSpinner& h = *host[0];
    for (auto _ : state) {
        RoutineHandle r = h.startRoutine(h.Once());
        // No frame runs in this loop, so the routine never gets past its wait and is ended here.
        // Without the stop, every iteration would leave one more waiting routine on the host.
        h.stopRoutine(r);
        benchmark::DoNotOptimize(r);
    }
    Engine::reset();
}
BENCHMARK(BM_CoreRoutineStartAndFinish);

void BM_CoreRefGet(benchmark::State& state) {
    Engine::reset();
    auto spinners = spawn(1000);
    size_t i = 0;
    for (auto _ : state) {
        // Goes round 1,000 different Refs instead of reading the same one each time.
        BenchSpinner* s = spinners[i++ % spinners.size()].get();
        benchmark::DoNotOptimize(s);
    }
    Engine::reset();
}
BENCHMARK(BM_CoreRefGet);

void BM_CoreFindByTypeOver10000Objects(benchmark::State& state) {
    Engine::reset();
    auto spinners = spawn(10000);
    // The only marker sits on the object created last.
    spinners.back()->object().add<BenchMarker>();
    for (auto _ : state) benchmark::DoNotOptimize(findFirstOfType<BenchMarker>());
    Engine::reset();
}
BENCHMARK(BM_CoreFindByTypeOver10000Objects)->Unit(benchmark::kMicrosecond);

// Two instances: the lookup walks the scenes in search order.
void BM_CoreFindByTypeWalkOver10000Objects(benchmark::State& state) {
    Engine::reset();
    auto spinners = spawn(10000);
    // The two markers sit on the last two of the 10,000 objects.
    spinners[9998]->object().add<BenchMarker>();
    spinners.back()->object().add<BenchMarker>();
    for (auto _ : state) benchmark::DoNotOptimize(findFirstOfType<BenchMarker>());
    Engine::reset();
}
BENCHMARK(BM_CoreFindByTypeWalkOver10000Objects)->Unit(benchmark::kMicrosecond);

// Pooled objects that flicker: 10,000 components with per-frame, late and physics-step calls are
// switched off, on and off again every frame, then back on, so every list sees a remove, an add
// and a remove per component and frame. Arg 0: the switches happen between frames (no list is
// running); arg 1: inside a per-frame call (the per-frame list is running, the others are not).
class BenchFlicker : public Component {
    ENGINE_COMPONENT(BenchFlicker, Component)
public:
    int calls = 0;
    void onFrame() override { ++calls; }
    void onLateFrame() override { ++calls; }
    void onPhysicsStep() override { ++calls; }
};

// Leaves every component switched off. The caller must switch them on again before the next round,
// or the first call of that round would change nothing.
void flickerAll(std::vector<Ref<BenchFlicker>>& all) {
    for (auto& f : all) {
        f->setEnabled(false);
        f->setEnabled(true);
        f->setEnabled(false);
    }
}

class BenchFlickerDriver : public Component {
    ENGINE_COMPONENT(BenchFlickerDriver, Component)
public:
    // Must be set before the first frame, since both calls below use it without a check. The
    // vector belongs to the benchmark.
    std::vector<Ref<BenchFlicker>>* targets = nullptr;
    void onFrame() override { flickerAll(*targets); }
    // Switches the targets back on later in the same frame, so the next per-frame call finds them
    // on.
    void onLateFrame() override {
        for (auto& f : *targets) f->setEnabled(true);
    }
};

void BM_CoreToggle10000OffOnOff(benchmark::State& state) {
    Engine::reset();
    const bool inFrameCall = state.range(0) != 0;
    std::vector<Ref<BenchFlicker>> all;
    BenchFlickerDriver* driver = nullptr;
    if (inFrameCall) {
        driver = &SceneObject::create("Driver")->add<BenchFlickerDriver>();
        // The vector is still empty here. The driver keeps the address of the vector itself, so it
        // sees the components added below even when the vector's storage moves.
        driver->targets = &all;
    }
    for (int i = 0; i < 10000; ++i) all.push_back(SceneObject::create("F")->add<BenchFlicker>().self());
    for (int i = 0; i < 10; ++i) Engine::frame(1.0 / 60.0);
    for (auto _ : state) {
        if (!inFrameCall) {
            flickerAll(all);
            // The fourth switch of the round: off, on, off and now on, so the frame below runs
            // with all components active.
            for (auto& f : all) f->setEnabled(true);
        }
        Engine::frame(1.0 / 60.0);
    }
    // Runs while `all` still exists, as the driver holds a pointer to it.
    Engine::reset();
}
BENCHMARK(BM_CoreToggle10000OffOnOff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
