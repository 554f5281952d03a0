// Mission benchmarks (budgets in the names' comments).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/Projectile.h"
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

}  // namespace
