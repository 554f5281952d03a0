// A whole fight per frame (60 Hz): characters walking by their agents on the navigation test
// level, three rays each per frame, four re-paths a frame (one out of reach), ten projectiles.
// Targets: under 0.3 ms a frame with 40 characters, under 2 ms with 200.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/testing/skirmish.h"

namespace {

void skirmish(benchmark::State& state, int characters) {
    engine::Engine::reset();
    engine::Nav::setCacheFolder("");
    engine::test::loadSkirmish({characters, 10, 4});
    for (int i = 0; i < 120; ++i) engine::Engine::frame(1.0 / 60.0);  // loaded, baked, walking
    const long rays = engine::test::skirmishRays();
    for (auto _ : state) engine::Engine::frame(1.0 / 60.0);
    state.counters["rays_per_frame"] =
        benchmark::Counter(double(engine::test::skirmishRays() - rays) / double(state.iterations()));
    engine::Engine::reset();
}

void BM_Skirmish40(benchmark::State& state) { skirmish(state, 40); }
void BM_Skirmish200(benchmark::State& state) { skirmish(state, 200); }
BENCHMARK(BM_Skirmish40)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skirmish200)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
