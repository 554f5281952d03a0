// First-person player benchmarks (budgets in each benchmark's comment).
#include <benchmark/benchmark.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/content.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/render/particle_system.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "enemies/AIDamageComponent.h"
#include "engine/core/lifecycle.h"
#include "engine/physics/physics.h"
#include "player/ImpactsPoolManager.h"
#include "player/ZirObjectPool.h"

namespace {

void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::frame(1.0 / 60.0);
}

// The first-person walker's own work per frame: its frame work and one physics step, walking and
// sprinting on the movement course among 40 character bodies. Budget: 20 µs.
void BM_WalkerFrameAndStep(benchmark::State& state) {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Scenes::load("MovementTestCrowd");
    runFrames(60);
    // Forward, then a double tap of the sprint button.
    engine::InputSource& keys = engine::Input::source();
    keys.keyDown(engine::Key::W);
    runFrames(20);
    keys.keyDown(engine::Key::LeftShift);
    runFrames(3);
    keys.keyUp(engine::Key::LeftShift);
    runFrames(3);
    keys.keyDown(engine::Key::LeftShift);
    runFrames(30);
    FPSRigidBodyWalker* walker = FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
    if (!walker || !walker->canRun) {
        state.SkipWithError("the walker is not sprinting");
    } else {
        engine::Component& work = *walker;  // the hooks, as the frame loop calls them
        for (auto _ : state) {
            work.onFrame();
            work.onPhysicsStep();
        }
    }
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_WalkerFrameAndStep)->Unit(benchmark::kMicrosecond);

enum class HandOut { PlayerPool, Impacts, ImpactSound, OneShotSound };

// Calls timed per iteration; a frame runs between iterations, untimed, so sound timers end.
constexpr int callsPerFrame = 20;

// An impact with three particle systems: its own and two on active children.
engine::Ref<engine::SceneObject> impactTemplate() {
    engine::Ref<engine::SceneObject> impact = engine::SceneObject::create("BenchImpact");
    engine::Ref<engine::SceneObject> sparks = engine::SceneObject::create("Sparks", *impact);
    engine::Ref<engine::SceneObject> dust = engine::SceneObject::create("Dust", *impact);
    for (engine::SceneObject* o : {impact.get(), sparks.get(), dust.get()}) {
        engine::ParticleSettings& settings = o->add<engine::ParticleSystem>().settings();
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
    engine::Engine::reset();
    engine::Ref<engine::SceneObject> services = engine::SceneObject::create("Pools");
    auto& impacts = services->add<ImpactsPoolManager>();
    auto& player = engine::SceneObject::create("PlayerPool", *services)->add<ZirObjectPool>();
    player.objRegistry.resize(1);
    engine::Ref<engine::SceneObject> shell = engine::SceneObject::create("BenchShell");
    shell->setActive(false);
    player.objRegistry[0].prefab =
        kind == HandOut::OneShotSound ? engine::Ref<engine::SceneObject>(engine::Templates::get("PooledAudio")) : shell;
    player.objRegistry[0].poolSize = size;
    engine::Ref<engine::SceneObject> impact = impactTemplate();
    impacts.objRegistry.resize(1);
    impacts.objRegistry[0].prefab = impact;
    impacts.objRegistry[0].poolSize = kind == HandOut::Impacts ? size : 0;
    const engine::AudioClip clip = engine::AudioClip::find("Shot");
    for (int i = 0; i < 2; ++i) {
        auto& source = engine::SceneObject::create("ImpactSound", *services)->add<engine::AudioSource>();
        source.playOnEnable = false;
        source.clip = clip;
        impacts.bulletImpactSounds.push_back(source.self());
    }
    for (int i = 0; i < 3; ++i) engine::Engine::frame(1.0 / 60.0);

    const engine::Quaternion rotation = engine::Quaternion::identity();
    for (auto _ : state) {
        for (int i = 0; i < callsPerFrame; ++i) {
            const engine::Vector3 at{static_cast<float>(i), 0.0f, 1.0f};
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
        engine::Engine::frame(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["per_call"] =
        benchmark::Counter(callsPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Engine::reset();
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

// One 8-pellet shotgun shot into the range's enemy dummy: the spray of each pellet, its ray, the
// damage entries of the body part or the character and the pooled flesh impacts and sounds.
// Budget: 25 µs.
void BM_ShotgunShot(benchmark::State& state) {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Scenes::load("WeaponRangeTest");
    runFrames(150);
    PlayerWeapons* weapons = FPSPlayer::instance ? FPSPlayer::instance->PlayerWeaponsComponent.get() : nullptr;
    if (weapons) weapons->startRoutine(weapons->SelectWeapon(4, false, false, false));
    runFrames(60);
    WeaponBehavior* shotgun = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
    engine::SceneObject* enemy = engine::findObject("Enemy");
    AIDamageComponent* health = enemy ? enemy->find<AIDamageComponent>() : nullptr;
    if (!shotgun || shotgun->projectileCount != 8 || !health) {
        state.SkipWithError("the range has no shotgun drawn or no dummy");
    } else {
        for (auto _ : state) {
            shotgun->bulletsLeft = 8;
            health->hitPoints = 1000000;
            shotgun->startRoutine(shotgun->FireOneShot());
        }
        if (health->hitPoints >= 1000000) state.SkipWithError("the pellets missed the dummy");
    }
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_ShotgunShot)->Unit(benchmark::kMicrosecond);

// One rifle hit's effects on the effects scene's wood box: the impact effect and its pooled
// sound, a bullet mark from the ring and a tracer particle. Budget: 10 µs.
void BM_ImpactMarkTracer(benchmark::State& state) {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Scenes::load("WeaponEffectsTest");
    runFrames(120);
    WeaponEffects* effects = FPSPlayer::instance ? FPSPlayer::instance->WeaponEffectsComponent.get() : nullptr;
    engine::SceneObject* box = engine::findObject("WoodBox");
    engine::Collider* collider = box ? box->find<engine::Collider>() : nullptr;
    if (!effects || !collider) {
        state.SkipWithError("the effects scene has no shot effects or no wood box");
    } else {
        engine::Hit hit;
        hit.collider = *collider;
        hit.object = *box;
        hit.transform = box->transform();
        hit.normal = -box->transform().forward();
        const engine::Vector3 from{0.0f, 1.89f, 0.0f};
        const engine::Vector3 direction = (box->transform().position() - from).normalized();
        hit.point = box->transform().position() + hit.normal * 0.5f;
        for (auto _ : state) {
            effects->ImpactEffects(*collider, hit.point, false, false, hit.normal);
            effects->BulletMarks(hit, false);
            effects->BulletTracers(direction, from, 0.6f, 0.3f, true);
        }
    }
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_ImpactMarkTracer)->Unit(benchmark::kMicrosecond);

}  // namespace
