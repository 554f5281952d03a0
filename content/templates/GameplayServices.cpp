// The gameplay services template: the hub, the difficulty service after it on the same object
// (so the hub wakes first, as match scenes have it), the impact pools with every named entry and
// two kill effects, two impact-sound sources, and the player's pool of sounds, arrows, shells and
// bullet-mark holders. The pooled objects' templates are here too.
#include "content/templates/GameplayServices.h"

#include <cstddef>

#include "content/scenes/greybox.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/ProjectileFPS.h"
#include "frontend/profile/RanksProfiles.h"
#include "player/GameManagerController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"
#include "player/PlayerCameraControl.h"
#include "player/ZirObjectPool.h"

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;

struct ImpactPoolEntry {
    int index;
    const char* prefab;  // none: an entry without a template
    int size;
};

constexpr int audioEntry = static_cast<int>(ImpactObjects::AudioSources);

// The impact registry: every named entry, then two designer-added kill effects (15 and 16).
constexpr ImpactPoolEntry impactEntries[] = {
    {static_cast<int>(ImpactObjects::SpawnBullet), "PooledBullet", 3},
    {static_cast<int>(ImpactObjects::Dirt), "PooledDirtImpact", 4},
    {static_cast<int>(ImpactObjects::Metal), "PooledMetalImpact", 4},
    {static_cast<int>(ImpactObjects::Wood), "PooledWoodImpact", 4},
    {static_cast<int>(ImpactObjects::Stone), "PooledStoneImpact", 4},
    {static_cast<int>(ImpactObjects::Flesh), "PooledFleshImpact", 4},
    {static_cast<int>(ImpactObjects::BulletTracers), "PooledTracer", 1},
    {static_cast<int>(ImpactObjects::MuzzleFlash), "PooledMuzzleFlash", 1},
    {audioEntry, "PooledAudio", 4},
    {static_cast<int>(ImpactObjects::LargeMetalImpact), "PooledLargeMetalImpact", 4},
    {static_cast<int>(ImpactObjects::EnemyBullet), "PooledEnemyBullet", 3},
    {static_cast<int>(ImpactObjects::Laucher), "PooledRocket", 2},
    {static_cast<int>(ImpactObjects::Drumsdestroy), "PooledDrumsDestroy", 1},
    {static_cast<int>(ImpactObjects::RobotBullet), "PooledRobotBullet", 1},
    {static_cast<int>(ImpactObjects::SpitterLauncher), "PooledSpit", 1},
    {15, "PooledKillBlood", 2},
    {16, "PooledKillSparks", 2},
};

// The player's pool: entry 0 the one-shot sounds, then arrows, shells and bullet-mark holders;
// entry 4 has no template and stays empty.
constexpr ImpactPoolEntry playerEntries[] = {
    {0, "PooledAudio", 4},
    {1, "PooledArrow", 2},
    {2, "PooledShell", 5},
    {3, "PooledMarkHolder", 3},
    {4, nullptr, 2},
};

template <size_t N>
void fill(std::vector<MultiDimensionalPool>& registry, const ImpactPoolEntry (&entries)[N]) {
    registry.resize(N);
    for (const ImpactPoolEntry& entry : entries) {
        MultiDimensionalPool& pool = registry[static_cast<size_t>(entry.index)];
        if (entry.prefab) pool.prefab = engine::Templates::get(entry.prefab);
        pool.poolSize = entry.size;
    }
}

// A short burst of `count` particles of `colour`; pooled effects play only when handed out.
engine::ParticleSystem& burst(SceneObject& o, Color colour, int count, float speed) {
    auto& effect = o.add<engine::ParticleSystem>();
    engine::ParticleSettings& settings = effect.settings();
    settings.loop = false;
    settings.playOnEnable = false;
    settings.duration = 0.3f;
    settings.startLifetime = engine::constant(0.3f);
    settings.startSpeed = engine::constant(speed);
    settings.startSize = engine::constant(0.06f);
    settings.startColor.a = colour;
    settings.startColor.b = colour;
    settings.rateOverTime = 0.0f;
    settings.maxParticles = count;
    settings.bursts.push_back({0.0f, count});
    return effect;
}

// An impact: its own burst, an active child burst of sparks and an inactive child of smoke
// (handing it out plays the first two only).
void impact(SceneObject& root, Color colour) {
    root.setActive(false);
    burst(root, colour, 10, 2.5f);
    burst(*SceneObject::create("Sparks", root), {1.0f, 0.85f, 0.4f, 1.0f}, 6, 4.0f);
    Ref<SceneObject> smoke = SceneObject::create("Smoke", root);
    burst(*smoke, {0.5f, 0.5f, 0.5f, 0.6f}, 4, 0.5f);
    smoke->setActive(false);
}

// A visible projectile of the pools: a body, nothing else yet.
void projectile(SceneObject& root, const char* mesh, engine::Vector3 size, const char* material, Color colour) {
    root.setActive(false);
    greybox::look(root, mesh, size, material, colour);
}

}  // namespace

ENGINE_TEMPLATE(PooledDirtImpact) { impact(root, {0.45f, 0.33f, 0.2f, 1.0f}); }
ENGINE_TEMPLATE(PooledMetalImpact) { impact(root, {0.8f, 0.8f, 0.85f, 1.0f}); }
ENGINE_TEMPLATE(PooledWoodImpact) { impact(root, {0.6f, 0.42f, 0.22f, 1.0f}); }
ENGINE_TEMPLATE(PooledStoneImpact) { impact(root, {0.55f, 0.55f, 0.52f, 1.0f}); }
ENGINE_TEMPLATE(PooledFleshImpact) { impact(root, {0.6f, 0.05f, 0.05f, 1.0f}); }
ENGINE_TEMPLATE(PooledLargeMetalImpact) { impact(root, {0.9f, 0.9f, 1.0f, 1.0f}); }

ENGINE_TEMPLATE(PooledTracer) {
    root.setActive(false);
    burst(root, {1.0f, 0.9f, 0.5f, 1.0f}, 1, 80.0f);
}
ENGINE_TEMPLATE(PooledMuzzleFlash) {
    root.setActive(false);
    burst(root, {1.0f, 0.75f, 0.3f, 1.0f}, 4, 1.0f);
}
ENGINE_TEMPLATE(PooledDrumsDestroy) {
    root.setActive(false);
    burst(root, {1.0f, 0.5f, 0.1f, 1.0f}, 24, 6.0f);
}
ENGINE_TEMPLATE(PooledKillBlood) {
    root.setActive(false);
    burst(root, {0.55f, 0.0f, 0.0f, 1.0f}, 20, 3.0f);
}
ENGINE_TEMPLATE(PooledKillSparks) {
    root.setActive(false);
    burst(root, {0.4f, 0.8f, 1.0f, 1.0f}, 20, 5.0f);
}

ENGINE_TEMPLATE(PooledBullet) {
    projectile(root, "Sphere", {0.05f, 0.05f, 0.05f}, "PooledBullet", {1.0f, 0.85f, 0.3f, 1.0f});
}
// The first-person NPCs' bullet; it flies 36 m at most (120 m/s for 0.3 s).
ENGINE_TEMPLATE(PooledEnemyBullet) {
    projectile(root, "Sphere", {0.06f, 0.06f, 0.06f}, "PooledEnemyBullet", {1.0f, 0.3f, 0.2f, 1.0f});
    auto& flight = root.add<ProjectileFPS>();
    flight.projectileLaunchSounds = {engine::AudioClip::find("MissionBulletWhiz1"), engine::AudioClip::find("MissionBulletWhiz2")};
}
ENGINE_TEMPLATE(PooledRobotBullet) {
    projectile(root, "Sphere", {0.08f, 0.08f, 0.08f}, "PooledRobotBullet", {0.3f, 0.8f, 1.0f, 1.0f});
}
ENGINE_TEMPLATE(PooledSpit) {
    projectile(root, "Sphere", {0.15f, 0.15f, 0.15f}, "PooledSpit", {0.4f, 0.9f, 0.2f, 1.0f});
}
// A rocket: pushed once as it leaves, by its body (placed first, so it is in the world by then).
ENGINE_TEMPLATE(PooledRocket) {
    projectile(root, "Cylinder", {0.1f, 0.25f, 0.1f}, "PooledRocket", {0.25f, 0.27f, 0.22f, 1.0f});
    root.add<engine::RigidBody>().setUseGravity(false);
    root.add<ProjectileFPS>().isLauncher = true;
}
ENGINE_TEMPLATE(PooledArrow) {
    projectile(root, "Cylinder", {0.02f, 0.4f, 0.02f}, "PooledArrow", {0.5f, 0.35f, 0.2f, 1.0f});
}
ENGINE_TEMPLATE(PooledShell) {
    projectile(root, "Cylinder", {0.02f, 0.03f, 0.02f}, "PooledShell", {0.85f, 0.65f, 0.2f, 1.0f});
}
ENGINE_TEMPLATE(PooledMarkHolder) {
    projectile(root, "Quad", {0.1f, 0.1f, 1.0f}, "PooledBulletMark", {0.1f, 0.1f, 0.1f, 1.0f});
}

ENGINE_TEMPLATE(GameplayServices) {
    // Dormant until the placing code has wired the cameras (placeGameplayServices).
    root.setActive(false);
    auto& hub = root.add<GameManagerController>();
    hub.rankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    root.add<DifficultyScaler>().config = engine::AssetRef<DifficultyConfig>::load("Default");

    auto& impacts = root.add<ImpactsPoolManager>();
    fill(impacts.objRegistry, impactEntries);
    for (const char* name : {"ImpactSound1", "ImpactSound2"}) {
        auto& source = SceneObject::create(name, root)->add<engine::AudioSource>();
        source.playOnEnable = false;
        source.clip = engine::AudioClip::find("BulletImpact");
        source.spatialBlend = 1.0f;
        source.maxDistance = 50.0f;
        impacts.bulletImpactSounds.push_back(source.self());
    }

    fill(SceneObject::create("ObjectPool", root)->add<ZirObjectPool>().objRegistry, playerEntries);
}

namespace gameplay_content {

engine::Ref<engine::SceneObject> placeGameplayServices(const engine::SceneObject* rig, const ServicesOptions& options) {
    Ref<SceneObject> services = engine::create("GameplayServices");
    if (!services) return {};
    services->setName("GameplayServices");
    auto* hub = services->find<GameManagerController>();
    if (rig) {
        if (auto* control = rig->findInChildren<PlayerCameraControl>(true)) {
            if (auto* main = control->find<engine::Camera>()) hub->mainCamera = *main;
            if (engine::Transform* weapon = control->transform().find("WeaponCamera"))
                if (auto* lens = weapon->object().find<engine::Camera>()) hub->weaponCamera = *lens;
        }
    }
    if (!options.withRankProfile) hub->rankProfile = {};
    if (!options.withDifficulty)
        if (auto* difficulty = services->find<DifficultyScaler>()) engine::destroyNow(*difficulty);
    services->find<ImpactsPoolManager>()->objRegistry[static_cast<size_t>(audioEntry)].poolSize = options.audioObjects;
    if (auto* own = services->findInChildren<ZirObjectPool>(true)) own->objRegistry[0].poolSize = options.audioObjects;
    services->setActive(true);
    return services;
}

engine::Camera* addWeaponCamera(engine::SceneObject& rig) {
    auto* control = rig.findInChildren<PlayerCameraControl>(true);
    if (!control) return nullptr;
    if (engine::Transform* existing = control->transform().find("WeaponCamera"))
        if (auto* lens = existing->object().find<engine::Camera>()) return lens;
    Ref<SceneObject> weaponCamera = SceneObject::create("WeaponCamera", control->object());
    auto& lens = weaponCamera->add<engine::Camera>();
    lens.depth = 1.0f;
    lens.cullingMask = 1u << 8;
    lens.clear = engine::CameraClear::DepthOnly;
    lens.farClip = 100.0f;
    return &lens;
}

}  // namespace gameplay_content
