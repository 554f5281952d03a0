// The zombie director's launch: the search for launch points round the player (64 in range, one
// sphere overlap into the fixed buffer, sorted nearest first) and one LaunchNPC onto the nearest
// free launcher. Budget: 50 µs (release build).
// A wave of 40 zombies in the match scenes: one frame with them chasing the player against one
// without them. Budget: the difference under 1 ms (release build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/data/prefs.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "services/util/GenericUIDPooler.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "modes/zombie/ZombieWaveManager.h"

namespace {

constexpr int benchLaunchLayer = 21;

void BM_ZombieLaunch(benchmark::State& state) {
    engine::Log::setConsole(engine::LogConsole::None);
    {
        npc_test::NpcRig rig;
        // 64 ground launchers on rings 14 to 35 m round the player, all within the search.
        std::vector<ZombieUnderGroundLauncher*> launchers;
        for (int i = 0; i < ZombieWaveManager::spawnPointCapacity; ++i) {
            engine::Ref<engine::SceneObject> point = rig.world.spawnObject("Launcher " + std::to_string(i));
            point->setActive(false);
            point->setLayer(benchLaunchLayer);
            const float angle = static_cast<float>(i) * 0.618f * 6.2831853f;
            const float radius = 14.0f + static_cast<float>(i % 8) * 3.0f;
            point->transform().setPosition({radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
            auto& sphere = point->add<engine::SphereCollider>();
            sphere.setRadius(0.5f);
            sphere.setTrigger(true);
            auto& launcher = point->add<ZombieUnderGroundLauncher>();
            launcher.activateOnStart = false;
            point->setActive(true);
            launchers.push_back(&launcher);
        }
        engine::Ref<engine::SceneObject> o = rig.world.spawnObject("Director");
        o->setActive(false);
        ZombieWaveManager& director = o->add<ZombieWaveManager>();
        director.possibleTarget = rig.playerObj->transform();
        director.pointsSearchMask = engine::LayerMask::of(benchLaunchLayer);
        WaveConfig wave;
        wave.searchRadius = 40.0f;
        wave.maxAllowedNpcs = 100;
        wave.isFinalWave = true;
        director.waveConfig = {wave};
        director.skipIntro = true;
        director.activationDelay = 1e6f;  // the match itself never starts: the bench does the launches
        o->setActive(true);
        engine::Ref<AIMotorController> zombie = rig.npc("Zombie", {0, 0, 20}, [](AIMotorController& m) {
            m.activateOnStart = false;
        });
        zombie->object().setActive(false);
        rig.frames(2);
        const engine::Ref<engine::SceneObject> body(&zombie->object());
        for (auto _ : state) {
            director.FindSpawnPoints(rig.playerObj->transform().position(), wave.searchRadius, true);
            benchmark::DoNotOptimize(director.LaunchNPC(body, false));
            state.PauseTiming();
            for (ZombieUnderGroundLauncher* l : launchers) {
                l->stopAllRoutines();
                l->isBusy = false;
            }
            zombie->object().setActive(false);
            director.launchedWavedNPCs = 0;
            director.currentWaveNPC = 0;
            rig.frames(1);
            state.ResumeTiming();
        }
    }
    engine::Log::resetForTests();
}
BENCHMARK(BM_ZombieLaunch)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The match scenes with `zombies` zombies launched through the director and chasing the player
// (who cannot die and holds his fire), against the same scenes without zombies: one 60 Hz frame
// of the whole game. The director's own wave never starts; the launches are the director's, two
// rounds of the town's launchers. Besides the mean it reports the frame's 95th percentile.
void BM_ZombieWave40(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0));
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Log::setEnabled(false);
    engine::Prefs::setInt("BossInfoPanel", 1);
    AutoAssistController::canAutoShoot = false;
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("ZombieL1");
    engine::Scenes::load("ZombieTown");
    auto frame = [] { engine::Engine::frame(1.0 / 60.0); };
    for (int i = 0; i < 600 && !engine::Scenes::byName("ZombieSurvival"); ++i) frame();
    engine::SceneObject* directorObj = engine::findObject("ZombieWaveManager");
    ZombieWaveManager* director = directorObj ? directorObj->find<ZombieWaveManager>() : nullptr;
    FPSPlayer* player = FPSPlayer::instance.get();
    GenericUIDPooler* pool = GenericUIDPooler::instance.get();
    if (!director || !player || !pool) {
        state.SkipWithError("the zombie match did not start");
        return;
    }
    director->stopAllRoutines();  // its own wave never starts: only the launches below
    player->invulnerable = true;
    director->waveConfig[0].maxAllowedNpcs = 100;
    int launched = 0;
    for (int tries = 0; launched < zombies && tries < 60 * 60; ++tries) {
        director->FindSpawnPoints(player->transform().position(), director->waveConfig[0].searchRadius, true);
        if (director->LaunchNPC(pool->GetPooledItem(1), false)) ++launched;
        frame();
    }
    for (int i = 0; i < 60 * 8; ++i) frame();  // the last hand-overs, the chases under way
    state.SetLabel(std::to_string(launched) + " zombies");
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["p95_ms"] = times[static_cast<size_t>(0.95 * static_cast<double>(times.size() - 1))];
    }
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_ZombieWave40)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
