// Data area benchmarks: the preference store's save path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/prefs.h"

namespace {

// One save of 200 changed keys to a file-backed store (budget: under 20 ms).
void BM_PrefsSave200DirtyKeys(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("prefs-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::Prefs::open(dir.string());
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) keys.push_back("bench_key_" + std::to_string(i));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 200; ++i) {
            if (i % 3 == 0) engine::Prefs::setInt(keys[i], round + i);
            else if (i % 3 == 1) engine::Prefs::setFloat(keys[i], static_cast<float>(round) * 0.5f);
            else engine::Prefs::setString(keys[i], "value " + std::to_string(round));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::Prefs::save());
    }
    engine::Prefs::close();
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsSave200DirtyKeys)->Unit(benchmark::kMillisecond);

// One save of a single changed key, as an achievement counter does on every kill (budget: well
// under 0.1 ms).
void BM_PrefsSave1Key(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("prefs-bench-1-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::Prefs::open(dir.string());
    for (int i = 0; i < 200; ++i) engine::Prefs::setInt("bench_key_" + std::to_string(i), i);
    engine::Prefs::save();
    int round = 0;
    for (auto _ : state) {
        engine::Prefs::setInt("Kills", ++round);
        benchmark::DoNotOptimize(engine::Prefs::save());
    }
    engine::Prefs::close();
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsSave1Key)->Unit(benchmark::kMicrosecond);

}  // namespace
