// Mission benchmarks (budgets in the names' comments).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/MissionStagesTest.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/nav/nav.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/PatchActivationController.h"
#include "missions/Projectile.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using namespace engine;

constexpr int bulletCount = 256;
constexpr int arrivingCount = 32;

// One frame of 256 pooled player bullets in flight, 32 of them arriving: each runs its arrival
// record on a hit box that also shows a pooled metal impact (target under 0.1 ms in a Release
// build).
void BM_PlayerBulletsInFlight256(benchmark::State& state) {
    Engine::reset();
    Ref<SceneObject> impact = SceneObject::create("Impact");
    impact->add<ParticleSystem>().settings().playOnEnable = false;
    impact->setActive(false);
    auto& pools = SceneObject::create("Pools")->add<ImpactsPoolManager>();
    pools.objRegistry.resize(static_cast<size_t>(ImpactObjects::Metal) + 1);
    pools.objRegistry[static_cast<size_t>(ImpactObjects::Metal)].prefab = impact;
    pools.objRegistry[static_cast<size_t>(ImpactObjects::Metal)].poolSize = arrivingCount;

    Ref<SceneObject> target = SceneObject::create("Target");
    auto& character = target->add<CharacterHealth>();
    auto& box = target->add<BodyPartHealth>();
    auto& metal = target->add<ImpactInteractable>();
    metal.impactObject = ImpactObjects::Metal;

    std::vector<Ref<Projectile>> bullets;
    for (int i = 0; i < bulletCount; ++i) {
        auto& bullet = SceneObject::create("Bullet")->add<Projectile>();
        bullet.Speed = 100.0f;
        bullet.Distance = 1e9f;
        bullet.destroyTime = 1e9f;
        bullets.push_back(bullet.self());
    }
    for (int i = 0; i < 60; ++i) Engine::frame(1.0 / 60.0);

    for (auto _ : state) {
        state.PauseTiming();
        character.Health = 100;
        for (int i = 0; i < arrivingCount; ++i) {
            Projectile& bullet = *bullets[static_cast<size_t>(i)];
            bullet.object().setActive(true);
            bullet.Distance = 0.0f;
            BulletReach& reach = bullet.onBulletReachEvent;
            reach.kind = BulletReach::Kind::Player;
            reach.damage = 1.0f;
            reach.hitBox = box;
            reach.impact = metal;
        }
        state.ResumeTiming();
        Engine::frame(1.0 / 60.0);
    }
    Engine::reset();
}
BENCHMARK(BM_PlayerBulletsInFlight256)->Unit(benchmark::kMicrosecond);

// One frame of 20 cover enemies walking between the firing points of a 40 × 40 m level, each with
// a path search per walking frame (target under 0.5 ms in a Release build).
std::vector<Ref<PlayerMovementController>> benchWalkers;

void BM_CoverEnemiesWalking20(benchmark::State& state) {
    Engine::reset();
    Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    Log::setConsole(LogConsole::None);
    Nav::setCacheFolder("");
    Scenes::load("CoverEnemiesBenchLevel");
    Engine::frame(1.0 / 60.0);
    Engine::frame(1.0 / 60.0);
    if (benchWalkers.size() != 20 || Nav::meshCount() != 1) {
        state.SkipWithError("the cover enemies' level did not load");
    } else {
        int frame = 0;
        auto walk = [&] {
            for (size_t i = 0; i < benchWalkers.size(); ++i)
                if (benchWalkers[i] && !benchWalkers[i]->isMoving && (frame + static_cast<int>(i)) % 30 == 0)
                    benchWalkers[i]->SetUpNewMoveState(playerMoveState::Move);
            ++frame;
        };
        for (int i = 0; i < 120; ++i) {
            walk();
            Engine::frame(1.0 / 60.0);
        }
        int moving = 0;
        for (auto _ : state) {
            state.PauseTiming();
            walk();
            state.ResumeTiming();
            Engine::frame(1.0 / 60.0);
            state.PauseTiming();
            for (const auto& m : benchWalkers) moving += m && m->isMoving;
            state.ResumeTiming();
        }
        state.counters["walking"] = benchmark::Counter(moving, benchmark::Counter::kAvgIterations);
    }
    benchWalkers.clear();
    Engine::reset();
    Log::resetForTests();
}
BENCHMARK(BM_CoverEnemiesWalking20)->Unit(benchmark::kMicrosecond);

// One whole frame of the crowded firing range: 20 cover enemies walking, reloading and firing
// bursts at an invincible target, their bullets in flight and arriving, pooled shot sounds, and
// the robot gun (target under 1 ms in a Release build).
void BM_CoverEnemiesFiring20(benchmark::State& state) {
    Engine::reset();
    Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    Log::setConsole(LogConsole::None);
    Log::setEnabled(false);  // the robot names each bullet that hits
    Nav::setCacheFolder("");
    Scenes::load("CoverEnemyFireTest20");
    for (int i = 0; i < 600; ++i) Engine::frame(1.0 / 60.0);  // at their points, the first reloads over
    std::vector<Ref<AIFireBrain>> guns;
    std::vector<SceneObject*> all;
    allObjects(all);
    for (SceneObject* o : all)
        if (AIFireBrain* gun = o->find<AIFireBrain>()) guns.emplace_back(*gun);
    if (guns.size() != 20) {
        state.SkipWithError("the firing range did not load");
    } else {
        int shots = 0;
        for (const auto& gun : guns) gun->onStartFiring.add([&shots] { ++shots; });
        for (auto _ : state) Engine::frame(1.0 / 60.0);
        state.counters["shots"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
    }
    Engine::reset();
    Log::resetForTests();
}
BENCHMARK(BM_CoverEnemiesFiring20)->Unit(benchmark::kMicrosecond);

// The frame in which a stage of 10 entries creates its enemies from their templates, wires them
// to the cover-enemy AI and runs their starts, on the stage level with its HUD and pools (target
// under 4 ms in a Release build, a quarter of a 60 Hz frame).
Ref<PatchActivationController> benchStage;

void BM_StageRelease10(benchmark::State& state) {
    Engine::reset();
    Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    Log::setConsole(LogConsole::None);
    Nav::setCacheFolder("");
    Scenes::load("StageRelease10BenchLevel");
    for (int i = 0; i < 30; ++i) Engine::frame(1.0 / 60.0);  // the pools fill one entry a frame
    if (!benchStage || benchStage->enemyClassificationObjects.size() != 10) {
        state.SkipWithError("the stage level did not load");
    } else {
        size_t created = 0;
        for (auto _ : state) {
            benchStage->ClassifyAllEnemies();
            Engine::frame(1.0 / 60.0);
            state.PauseTiming();
            Transform& t = benchStage->transform();
            created += t.childCount();
            while (t.childCount() > 0) destroyNow(t.child(t.childCount() - 1).object());
            Engine::frame(1.0 / 60.0);
            state.ResumeTiming();
        }
        state.counters["enemies"] = benchmark::Counter(static_cast<double>(created), benchmark::Counter::kAvgIterations);
    }
    benchStage = {};
    Engine::reset();
    Log::resetForTests();
}
BENCHMARK(BM_StageRelease10)->Unit(benchmark::kMillisecond);

}  // namespace

// The motor level at 40 × 40 m with 36 extra firing points; 20 enemies, each given one of them
// first (as a stage would) and not firing.
ENGINE_SCENE(CoverEnemiesBenchLevel) {
    const cover_enemy_content::MotorLevel level = cover_enemy_content::buildMotorLevel(20.0f);
    SceneObject::create("Director")->add<GameEffectsController>();
    AIWaypointsManager& manager = *level.manager;
    std::vector<TargetSpot*> extra;
    for (int i = 0; i < 36; ++i) {
        Ref<SceneObject> o = SceneObject::create("Extra" + std::to_string(i), manager.object());
        o->transform().setPosition(
            {-15.0f + static_cast<float>(i % 6) * 6.0f, 0.0f, -15.0f + static_cast<float>(i / 6) * 6.0f});
        extra.push_back(&o->add<TargetSpot>());
        manager.targetPoints.emplace_back(*extra.back());
    }
    benchWalkers.clear();
    for (int i = 0; i < 20; ++i) {
        Ref<SceneObject> e = cover_enemy_content::stageEnemy(("Walker" + std::to_string(i)).c_str(),
                                                             {-12.0f + static_cast<float>(i % 5) * 6.0f, 0.0f,
                                                              -16.0f + static_cast<float>(i / 5) * 4.0f},
                                                             manager, extra[static_cast<size_t>(35 - i)],
                                                             playerMoveState::Idle,
                                                             {playerMoveState::Move}, nullptr);
        if (!e) continue;
        e->find<AIBrain>()->initialState = AIStates::FiringIdle;
        e->setActive(true);
        benchWalkers.emplace_back(e->find<PlayerMovementController>());
    }
}

// The mission stages' level with one active stage of 10 entries, riflemen and launchers in turn
// on the eight firing points, whose own release never comes: the benchmark releases it.
ENGINE_SCENE(StageRelease10BenchLevel) {
    using namespace mission_stages_content;
    const StageLevel level = buildStageLevel();
    PatchActivationController& s = stage(level, "Stage10");
    s.patchReleaseWait = 1e9f;
    for (int i = 0; i < 10; ++i) {
        const std::string at = "Spawn" + std::to_string(i);
        s.enemyClassificationObjects.push_back(
            entry({i % 2 ? "CoverEnemyLauncher" : "CoverEnemy"},
                  &spawnPoint(at.c_str(), {-9.0f + 2.0f * static_cast<float>(i), 0.0f, 11.0f}),
                  level.spots[static_cast<size_t>(i) % level.spots.size()].get(), playerMoveState::Idle,
                  {playerMoveState::Move, playerMoveState::Crouched}, 2));
    }
    s.object().setActive(true);
    benchStage = s.self();
}
