// First-person player benchmarks (budgets in the comments).
#include <benchmark/benchmark.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "engine/render/particle_system.h"
#include "player/ImpactsPoolManager.h"
#include "player/TempAudioTimer.h"
#include "player/ZirObjectPool.h"

namespace {

using namespace engine;

enum class HandOut { PlayerPool, Impacts, ImpactSound, OneShotSound };

// Calls timed per iteration; a frame runs between iterations, untimed, so sound timers end.
constexpr int callsPerFrame = 20;

// An impact with three particle systems: its own and two on active children.
Ref<SceneObject> impactTemplate() {
    Ref<SceneObject> impact = SceneObject::create("BenchImpact");
    for (SceneObject* o : {impact.get(), SceneObject::create("Sparks", *impact).get(),
                           SceneObject::create("Dust", *impact).get()}) {
        ParticleSettings& settings = o->add<ParticleSystem>().settings();
        settings.playOnEnable = false;
        settings.loop = false;
        settings.rateOverTime = 0.0f;
        settings.maxParticles = 8;
        settings.bursts.push_back({0.0f, 8});
    }
    impact->setActive(false);
    return impact;
}

// One hand-out of the pools, per call (budget 0.5 µs; the 1,000-object entry within 1.5 times
// the 4-object entry). Arguments: what is handed out, the entry's size.
void BM_PoolHandOut(benchmark::State& state) {
    const auto kind = static_cast<HandOut>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    Engine::reset();
    Ref<SceneObject> services = SceneObject::create("Pools");
    auto& impacts = services->add<ImpactsPoolManager>();
    auto& player = SceneObject::create("PlayerPool", *services)->add<ZirObjectPool>();
    player.objRegistry.resize(1);
    Ref<SceneObject> shell = SceneObject::create("BenchShell");
    shell->setActive(false);
    player.objRegistry[0].prefab = kind == HandOut::OneShotSound ? Ref<SceneObject>(Templates::get("PooledAudio")) : shell;
    player.objRegistry[0].poolSize = size;
    Ref<SceneObject> impact = impactTemplate();
    impacts.objRegistry.resize(1);
    impacts.objRegistry[0].prefab = impact;
    impacts.objRegistry[0].poolSize = kind == HandOut::Impacts ? size : 0;
    const AudioClip clip = AudioClip::find("Shot");
    for (int i = 0; i < 2; ++i) {
        auto& source = SceneObject::create("ImpactSound", *services)->add<AudioSource>();
        source.playOnEnable = false;
        source.clip = clip;
        impacts.bulletImpactSounds.push_back(source.self());
    }
    for (int i = 0; i < 3; ++i) Engine::frame(1.0 / 60.0);

    const Quaternion rotation = Quaternion::identity();
    for (auto _ : state) {
        for (int i = 0; i < callsPerFrame; ++i) {
            const Vector3 at{static_cast<float>(i), 0.0f, 1.0f};
            switch (kind) {
                case HandOut::PlayerPool: benchmark::DoNotOptimize(player.SpawnPooledObj(0, at, rotation)); break;
                case HandOut::Impacts: impacts.SpawnPooledObj(0, at, rotation); break;
                case HandOut::ImpactSound: impacts.PlaySound(at); break;
                case HandOut::OneShotSound:
                    benchmark::DoNotOptimize(PlayAudioAtPos::PlayClipAt(clip, at, 1.0f, 1.0f, 1.0f, 1.0f, 50.0f));
                    break;
            }
        }
        state.PauseTiming();
        Engine::frame(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["per_call"] =
        benchmark::Counter(callsPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Engine::reset();
}
BENCHMARK(BM_PoolHandOut)
    ->ArgNames({"kind", "size"})
    ->Args({static_cast<int>(HandOut::PlayerPool), 4})
    ->Args({static_cast<int>(HandOut::PlayerPool), 1000})
    ->Args({static_cast<int>(HandOut::Impacts), 4})
    ->Args({static_cast<int>(HandOut::Impacts), 1000})
    ->Args({static_cast<int>(HandOut::ImpactSound), 4})
    ->Args({static_cast<int>(HandOut::OneShotSound), 4})
    ->Args({static_cast<int>(HandOut::OneShotSound), 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
