/*
 * Builds the scene of the weapon effect tests: five weapons, the impact effects with their sounds
 * and mark indices, and an object pool fed by templates made here. Weapons and effects refer to
 * pooled objects by entry index, so the indices given to them and the registry slots filled at the
 * end must agree. The remaining methods work on that pool once frames have filled it: they launch
 * an arrow, eject a shell or find the last sound's source.
 */
#include "player/testing/EffectsRig.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "player/AmmoPickup.h"
#include "player/ArrowObject.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FadeOutDecals.h"
#include "player/GrenadeObject.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

namespace player_test {

using engine::Ref;
using engine::SceneObject;

namespace {

// An impact effect that stays still until something plays it. With no loop, no rate and one burst
// at time zero, a play emits 4 particles at once and nothing after, which gives tests a fixed
// count.
Ref<SceneObject> impactObject(engine::test::World& world, const char* name) {
    Ref<SceneObject> o = world.spawnObject(name);
    engine::ParticleSettings& s = o->add<engine::ParticleSystem>().settings();
    s.loop = false;
    s.playOnEnable = false;
    s.rateOverTime = 0.0f;
    s.maxParticles = 4;
    s.bursts.push_back({0.0f, 4});
    o->setActive(false);
    return o;
}

// An inactive object to serve as a pool template. The template itself stays switched off in the
// scene, while the copies are switched on as SpawnPooledObj hands them out.
Ref<SceneObject> dormant(engine::test::World& world, const char* name) {
    Ref<SceneObject> o = world.spawnObject(name);
    o->setActive(false);
    return o;
}

}  // namespace

EffectsRig::EffectsRig() {
    WeaponBehavior& rifle = addWeapon("Rifle", 90);
    rifle.bulletsPerClip = rifle.bulletsLeft = 30;
    WeaponBehavior& pistol = addWeapon("Pistol", 36);
    pistol.bulletsPerClip = pistol.bulletsLeft = 12;
    pistol.semiAuto = true;
    WeaponBehavior& shotgun = addWeapon("Shotgun", 24);
    shotgun.bulletsPerClip = shotgun.bulletsLeft = 8;
    shotgun.projectileCount = 8;
    WeaponBehavior& knife = addWeapon("Knife");
    knife.meleeSwingDelay = 0.2f;
    WeaponBehavior& bow = addWeapon("Bow", 10);
    bow.projectilePoolIndex = Arrows;

    effects = holder->add<WeaponEffects>();
    effects->dirtImpact = impactObject(world, "DirtImpact");
    effects->metalImpact = impactObject(world, "MetalImpact");
    effects->woodImpact = impactObject(world, "WoodImpact");
    effects->waterImpact = impactObject(world, "WaterImpact");
    effects->glassImpact = impactObject(world, "GlassImpact");
    effects->fleshImpact = impactObject(world, "FleshImpact");
    effects->stoneImpact = impactObject(world, "StoneImpact");
    const char* clips[] = {"Shot", "UiClick", "UiConfirm", "Footstep", "ZombieRoar", "PlayerJump",
                           "CoinHit", "HitMarker", "CoinLaunch", "PlayerGasp", "BulletImpact", "EnemyShot"};
    // Pairs with the clip names by position, so defaultImpactSounds gets "Shot" and
    // stoneImpactSoundsMelee gets "EnemyShot". The names have nothing to do with the surfaces;
    // what counts is that each list holds one clip of its own, so a sound heard tells which list
    // it came from. The loop runs over this array, so a list added here needs a clip name too.
    std::vector<engine::AudioClip>* lists[] = {
        &effects->defaultImpactSounds,      &effects->metalImpactSounds,      &effects->woodImpactSounds,
        &effects->waterImpactSounds,        &effects->glassImpactSounds,      &effects->fleshImpactSounds,
        &effects->stoneImpactSounds,        &effects->defaultImpactSoundsMelee, &effects->metalImpactSoundsMelee,
        &effects->woodImpactSoundsMelee,    &effects->fleshImpactSoundsMelee, &effects->stoneImpactSoundsMelee};
    for (size_t i = 0; i < std::size(lists); ++i) *lists[i] = {engine::Audio::clip(clips[i])};
    // The mark lists hold pool entry indices. With one index in each, the choice of mark is fixed
    // and a test knows which entry to look at.
    effects->dirtMarksID = {DirtMarks};
    effects->metalMarksID = {MetalMarks};
    effects->woodMarksID = {WoodMarks};
    effects->glassMarksID = {GlassMarks};
    effects->stoneMarksID = {StoneMarks};
    effects->dirtMarksMeleeID = {DirtMelee};
    effects->metalMarksMeleeID = {MetalMelee};
    effects->woodMarksMeleeID = {WoodMelee};
    effects->showBulletHitMarks = true;
    player->WeaponEffectsComponent = effects;

    // A mark holder: the mark is its first child, with the fade and a renderer of a shared material.
    markTemplate = dormant(world, "MarkHolder");
    Ref<SceneObject> mark = SceneObject::create("Mark", *markTemplate);
    mark->transform().setLocalScale(markSize);
    mark->add<engine::MeshRenderer>().setMaterial(engine::Material::create("TestBulletMark"));
    mark->add<FadeOutDecals>();

    arrowTemplate = dormant(world, "Arrow");
    arrowTemplate->add<engine::BoxCollider>().setSize({0.05f, 0.05f, 0.6f});
    arrowTemplate->add<engine::RigidBody>().setUseGravity(false);
    arrowTemplate->add<engine::MeshRenderer>();
    arrowTemplate->add<AmmoPickup>();
    auto& arrow = arrowTemplate->add<ArrowObject>();
    // Repeats the size given to the box collider above; change the two together.
    arrow.initialColSize = {0.05f, 0.05f, 0.6f};
    // The arrow's rays meet every layer but layer 2.
    arrow.rayMask = ~(engine::LayerMask::of(2));

    shellTemplate = dormant(world, "Shell");
    shellTemplate->setLayer(12);
    shellTemplate->add<engine::BoxCollider>().setSize({0.02f, 0.02f, 0.05f});
    shellTemplate->add<engine::RigidBody>().setMass(0.02f);
    shellTemplate->add<ShellEjection>();

    grenadeTemplate = dormant(world, "Grenade");
    grenadeTemplate->add<ExplosiveObject>();
    grenadeTemplate->add<GrenadeObject>();

    // The registry is filled before the pool's first frame, because its start routine makes the
    // copies from it. This constructor runs no frame afterwards, so a test must run enough of
    // them, at one entry per frame, before it uses the later entries.
    pool = world.spawn<ZirObjectPool>("ObjectPool");
    pool->objRegistry.resize(EntryCount);
    pool->objRegistry[Audio].prefab = engine::Templates::get("PooledAudio");
    pool->objRegistry[Audio].poolSize = 4;
    // Relies on the mark entries being consecutive from DirtMarks to WoodMelee. Three copies each
    // means that a fourth mark of a kind takes the first one again.
    for (int i = DirtMarks; i <= WoodMelee; ++i) {
        pool->objRegistry[static_cast<size_t>(i)].prefab = markTemplate;
        pool->objRegistry[static_cast<size_t>(i)].poolSize = 3;
    }
    pool->objRegistry[Arrows].prefab = arrowTemplate;
    pool->objRegistry[Arrows].poolSize = 3;
    pool->objRegistry[Shells].prefab = shellTemplate;
    pool->objRegistry[Shells].poolSize = 4;
    pool->objRegistry[Grenades].prefab = grenadeTemplate;
    pool->objRegistry[Grenades].poolSize = 2;
}

// Gives the live entry, so changes made through it reach the pool. The index is not checked and
// must be below EntryCount.
MultiDimensionalPool& EffectsRig::entry(int index) const { return pool->objRegistry[static_cast<size_t>(index)]; }

Ref<SceneObject> EffectsRig::box(const char* name, engine::Vector3 at, int layer, const char* tag,
                                 engine::Vector3 scale) {
    Ref<SceneObject> o = world.spawnObject(name);
    o->transform().setPosition(at);
    o->transform().setLocalScale(scale);
    o->setLayer(layer);
    o->setTag(tag);
    o->add<engine::BoxCollider>();
    return o;
}

// The source handed out last, found one step behind nextActive in the ring: with 4 copies,
// nextActive 2 gives copy 1 and nextActive 0 gives copy 3. Adding n before taking 1 keeps the
// unsigned sum from going below zero. Null means that the pool is not filled or the copy is gone,
// not that nothing has played, so compare clips or nextActive to tell silence.
engine::AudioSource* EffectsRig::lastSound() const {
    const MultiDimensionalPool& sounds = entry(Audio);
    if (sounds.pooledObjs.empty()) return nullptr;
    const size_t n = sounds.pooledObjs.size();
    const size_t last = (static_cast<size_t>(sounds.nextActive) + n - 1) % n;
    const SceneObject* o = sounds.pooledObjs[last].get();
    return o ? o->find<engine::AudioSource>() : nullptr;
}

}  // namespace player_test

namespace player_test {

// Needs a filled Arrows entry, since the spawned object is used without a check, and a `dir` of
// length 1 if `speed` is to be the true speed. The fields are written after InitializeProjectile,
// so the values given here are the ones in force when the arrow flies.
ArrowObject& EffectsRig::launchArrow(engine::Vector3 from, engine::Vector3 dir, float speed, float visibleDelay) {
    Ref<SceneObject> o = pool->SpawnPooledObj(Arrows, from, engine::Quaternion::lookRotation(dir));
    ArrowObject& arrow = *o->find<ArrowObject>();
    arrow.InitializeProjectile();
    arrow.damageAddAmt = 10.0f;
    arrow.velFactor = 0.0f;
    arrow.objectPoolIndex = Arrows;
    arrow.visibleDelay = visibleDelay;
    o->find<engine::RigidBody>()->setVelocity(dir * speed);
    return arrow;
}

// Ejects a pooled shell from the holder's position, as its child. The ring may return a copy that
// is still in use, the fifth shell being the first again, so its routines are stopped and its
// velocity cleared before it is set up. InitializeShell comes last because the links, flags and
// body must be in place when it runs.
ShellEjection& EffectsRig::ejectShell(engine::RigidBody* playerBody, bool deadZone, bool gravity) {
    Ref<SceneObject> o = pool->SpawnPooledObj(Shells, holder->transform().position(), {});
    o->transform().setParent(&holder->transform(), true);
    ShellEjection& shell = *o->find<ShellEjection>();
    shell.stopAllRoutines();
    shell.playerObj = playerObj;
    shell.dzAiming = deadZone;
    shell.PlayerRigidbodyComponent = playerBody;
    shell.WeaponBehaviorComponent = &weapon(Rifle);
    shell.RigidbodyComponent = o->find<engine::RigidBody>();
    shell.RigidbodyComponent->setUseGravity(gravity);
    shell.RigidbodyComponent->setVelocity({});
    shell.FPSPlayerComponent = player;
    shell.gunObj = holder;
    shell.RBPoolIndex = Shells;
    shell.InitializeShell();
    return shell;
}

}  // namespace player_test
