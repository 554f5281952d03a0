// Profile benchmarks: the stored match history grows by one record at the end of every bot match,
// and the whole list is written and saved each time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/data/prefs.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"

namespace {

// One record appended to a history of state.range(0) records: the list serialised, stored and
// the store saved, on a file-backed store (budget: under 5 ms at 1,000 records, release build).
void BM_MatchHistoryAppend(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("history-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::Prefs::open(dir.string());
    PlayerStatsProfileInfo profile;
    const auto records = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < records; ++i)
        profile.PlayerMatchesRecord.push_back({0.0f, static_cast<int>(i % 23), static_cast<int>(i % 7),
                                               static_cast<int>(i % 2), static_cast<int>((i + 1) % 2), i % 9 == 0});
    profile.SavePlayerStatsList();
    for (auto _ : state) {
        state.PauseTiming();
        profile.PlayerMatchesRecord.resize(records);  // every round appends to the same length
        state.ResumeTiming();
        profile.AddPlayerStatsBlock({0.0f, 12, 3, 1, 0, true});
    }
    state.counters["text_bytes"] = static_cast<double>(engine::Prefs::getString(PlayerStatsProfileInfo::PlayerMatchesRecordKey).size());
    engine::Prefs::close();
    fs::remove_all(dir);
}
BENCHMARK(BM_MatchHistoryAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
