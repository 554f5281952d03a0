// The zombie director's launch: the search for launch points round the player (64 in range, one
// sphere overlap into the fixed buffer, sorted nearest first) and one LaunchNPC onto the nearest
// free launcher. Budget: 50 µs (release build).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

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
