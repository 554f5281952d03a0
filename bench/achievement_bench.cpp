// Achievement counters: one addition as every kill pays it (the store saved, the unlock check over
// the shipped achievements). Budget: under 2 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/achievements/AchievementTracker.h"

namespace {

void BM_AchievementIncrement(benchmark::State& state) {
    namespace fs = std::filesystem;
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);   // the lines are still written
    const fs::path dir = fs::temp_directory_path() / ("achievement-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::Prefs::open(dir.string());
    auto& manager = engine::SceneObject::create("AchievementManager")->add<AchievementManager>();
    for (const char* name : {"EnemyKills", "EnemyHeadshots", "ZombieKills", "Missions", "RankUp"})
        manager.achievements.push_back(engine::AssetRef<AchievementData>::load(name));
    for (auto _ : state) AchievementTracker::TrackZombieKill(1);
    engine::Prefs::close();
    fs::remove_all(dir);
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_AchievementIncrement)->Unit(benchmark::kMillisecond);

}  // namespace
