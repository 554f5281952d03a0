// Loading a match's environment scene with its navigation bake: cold (no cache, the mesh is baked)
// and warm (the mesh comes from the cache in the data folder). Budget: warm under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/nav/nav.h"
#include "frontend/selection/MenueSelectionStats.h"

ENGINE_SCENE(MatchLoadBenchEmpty) {}

namespace {

namespace fs = std::filesystem;

struct Environment {
    const char* scene;
    const char* level;
};
constexpr Environment environments[] = {{"MiddleEast", "CampaignL2"}, {"ZombieTown", "ZombieL1"}};

void loadMatchScene(benchmark::State& state, bool warm) {
    const Environment& env = environments[state.range(0)];
    state.SetLabel(env.scene);
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    const fs::path cache = fs::temp_directory_path() / ("match-load-bench-" + std::to_string(getpid()));
    fs::remove_all(cache);
    engine::Nav::setCacheFolder(cache.string());
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(env.level);
    if (warm) {  // one load fills the cache
        engine::Scenes::load(env.scene);
        engine::Engine::frame(1.0 / 60.0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        engine::Scenes::load("MatchLoadBenchEmpty");
        engine::Engine::frame(1.0 / 60.0);
        if (!warm) fs::remove_all(cache);
        state.ResumeTiming();
        // The load runs at the frame's scene change: build, bake or cache read, wake and start.
        engine::Scenes::load(env.scene);
        engine::Engine::frame(1.0 / 60.0);
    }
    fs::remove_all(cache);
    engine::Engine::reset();
    engine::Log::resetForTests();
}

void BM_MatchSceneLoadCold(benchmark::State& state) { loadMatchScene(state, false); }
void BM_MatchSceneLoadWarm(benchmark::State& state) { loadMatchScene(state, true); }
BENCHMARK(BM_MatchSceneLoadCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MatchSceneLoadWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
