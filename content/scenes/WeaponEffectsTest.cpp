// WeaponEffectsTest: the first-person player rig with a rifle that ejects shells and draws
// tracers, a shotgun, a knife and a bow, the shot effects on the weapon root (an impact object per
// surface, the explosion, the tracer and bubble emitters, sound lists per surface) and the
// player's pool (sounds, arrows, grenades, shells, mark holders per list), facing a ring of
// targets: one box per surface tag, an untagged box, a box on layer 9, a flattened box, an
// unscaled child of a scaled parent, a loose crate, a breakable pane and an enemy stand-in. The
// autopilot "WeaponEffects" shoots arrows into the wall, the crate and the enemy, the rifle at every
// box, the shotgun and the knife once, switches the enemy's colliders off and then the enemy
// itself, plays the explosion and reports what each step left.
#include <cmath>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/weapon_kit.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "player/AmmoPickup.h"
#include "player/ArrowObject.h"
#include "player/BreakableObject.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FadeOutDecals.h"
#include "player/GrenadeObject.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

namespace weapon_effects_scene {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The values are inventory slots and must follow the order of the addWeapon calls in equip(). The
// pilot selects by them, and the arrow template stores Bow (3) as its weapon number.
enum Slot { Rifle, Shotgun, Knife, Bow };
// Indices into the pool's registry, with Entries (8) as its size, so it has to stay last. The four
// mark entries must remain side by side, from 4 to 7, because reportMarks() walks from DirtMarks
// to GlassMarks.
enum Entry { Sounds, ArrowsEntry, GrenadesEntry, ShellsEntry, DirtMarks, MetalMarks, WoodMarks, GlassMarks, Entries };

// Targets are centred at this height by default, which lets the pilot aim with a level view and
// change only the yaw.
constexpr float eyeHeight = 1.89f;

// A target on the ring round the player: the yaw the pilot turns to, its distance, tag and layer.
struct Target {
    // Serves as the scene object's name and as the key for target() and buildTargets(), so it must
    // be unique and agree with the strings used there.
    const char* name;
    // Degrees about the vertical axis: 0 looks along +Z and positive values turn towards +X.
    float yaw;
    float distance;
    // Applied by block(), as the layer is. The ScaledParent row does not go through block(), so
    // its tag and layer stay unused and its child is tagged Wood instead.
    const char* tag;
    int layer;
};
// The dirt box stands behind the player's right, within the knife's reach.
constexpr Target targets[] = {
    {"DirtBox", 135.0f, 1.6f, "Dirt", 0},        {"MetalBox", -75.0f, 8.0f, "Metal", 0},
    {"WoodBox", -65.0f, 8.0f, "Wood", 0},       {"StoneWall", -55.0f, 8.0f, "Stone", 0},
    {"FleshBox", -45.0f, 8.0f, "Flesh", 0},     {"GlassBox", -35.0f, 8.0f, "Glass", 0},
    {"WaterBox", -25.0f, 8.0f, "Water", 0},     {"NoMarkBox", -15.0f, 8.0f, "NoHitMark", 0},
    {"PickUpBox", -5.0f, 8.0f, "PickUp", 0},    {"UsableBox", 5.0f, 8.0f, "Usable", 0},
    {"PlainBox", 15.0f, 8.0f, "Untagged", 0},   {"LayerNineBox", 25.0f, 8.0f, "Metal", 9},
    {"FlatBox", 35.0f, 8.0f, "Dirt", 0},        {"ScaledParent", 45.0f, 8.0f, "Untagged", 0},
    {"LooseCrate", 55.0f, 8.0f, "Wood", 0},     {"GlassPane", 65.0f, 8.0f, "Glass", 1},
    {"Enemy", 75.0f, 8.0f, "Flesh", 13},
};

// Turns a yaw and a distance from the origin into a world position. MetalBox at -75 degrees and 8
// m lands near (-7.73, 1.89, 2.07), and DirtBox at 135 degrees and 1.6 m near (1.13, 1.89, -1.13).
Vector3 spotAt(float yaw, float distance, float height = eyeHeight) {
    const float rad = yaw * 3.14159265f / 180.0f;
    return {std::sin(rad) * distance, height, std::cos(rad) * distance};
}
const Target& target(const char* name) {
    for (const Target& t : targets)
        if (std::string(t.name) == name) return t;
    // An unknown name falls back to the first row, so a misspelt target makes the pilot aim at
    // DirtBox instead of failing.
    return targets[0];
}

// The size goes into the collider and the model while the transform's scale stays 1. Callers that
// want a scaled target set the scale afterwards, and it then multiplies this size.
Ref<SceneObject> block(const Target& t, Vector3 size, Color colour) {
    Ref<SceneObject> o = SceneObject::create(t.name);
    o->transform().setPosition(spotAt(t.yaw, t.distance));
    // The same yaw as the line from the player turns the local Z axis along the shot, so a bullet
    // meets the face squarely and a thin Z size means a thin target.
    o->transform().setRotation(engine::Quaternion::angleAxis(t.yaw, {0, 1, 0}));
    o->setLayer(t.layer);
    o->setTag(t.tag);
    o->add<engine::BoxCollider>().setSize(size);
    greybox::look(*o, "Box", size, (std::string("Effects") + t.name).c_str(), colour);
    return o;
}

// Picks the shape by name, and a row whose name has no branch here becomes a plain grey cube of 1
// m. A new surface therefore needs only a row in the table.
void buildTargets() {
    const Color grey{0.6f, 0.6f, 0.62f, 1};
    for (const Target& t : targets) {
        const std::string name = t.name;
        if (name == "FlatBox") {
            Ref<SceneObject> flat = block(t, {0.5f, 2.0f, 0.25f}, {0.45f, 0.33f, 0.2f, 1});
            // Size times scale gives 0.5 x 2, 2 x 0.5 and 0.25 x 4, a cube of 1 m in the world
            // under an uneven scale. A mark parented to it inherits that scale unless it is
            // compensated, which the mark report makes visible.
            flat->transform().setLocalScale({2.0f, 0.5f, 4.0f});
        } else if (name == "ScaledParent") {
            Ref<SceneObject> parent = SceneObject::create(t.name);
            // The parent has no collider and sits half a metre behind the ring, so the shot at
            // this yaw can only meet the child.
            parent->transform().setPosition(spotAt(t.yaw, t.distance + 0.5f));
            parent->transform().setLocalScale({3, 3, 3});
            Ref<SceneObject> child = SceneObject::create("UnscaledChild", *parent);
            // A world position, set after parenting, so the parent's offset and scale do not shift
            // it. The collider size below is local: 0.3 x 0.3 x 0.1 under a scale of 3 becomes 0.9
            // x 0.9 x 0.3 m.
            child->transform().setPosition(spotAt(t.yaw, t.distance));
            child->transform().setRotation(engine::Quaternion::angleAxis(t.yaw, {0, 1, 0}));
            child->setTag("Wood");
            child->add<engine::BoxCollider>().setSize({0.3f, 0.3f, 0.1f});
            greybox::look(*child, "Box", {0.3f, 0.3f, 0.1f}, "EffectsUnscaledChild", {0.6f, 0.42f, 0.22f, 1});
        } else if (name == "LooseCrate") {
            Ref<SceneObject> crate = block(t, {1, 1, 1}, {0.8f, 0.7f, 0.3f, 1});
            auto& body = crate->add<engine::RigidBody>();
            body.setMass(1.0f);
            body.setUseGravity(false);  // it hangs until the shots move it
        } else if (name == "GlassPane") {
            block(t, {1.2f, 2.0f, 0.1f}, {0.7f, 0.85f, 0.9f, 1})->add<BreakableObject>();
        } else if (name == "Enemy") {
            // The root collider carries the health and the motor; a body part stands in front.
            Ref<SceneObject> root = block(t, {0.8f, 2.0f, 0.5f}, {0.6f, 0.2f, 0.18f, 1});
            // Moves the root back to 8.6 m and down to a height of 1 m, so its 2 m body stands on
            // the floor. Its front is then at 8.35 m, behind the body part, which spans 7.85 to
            // 8.15 m and is met first.
            root->transform().setPosition(spotAt(t.yaw, t.distance + 0.6f, 1.0f));
            auto& health = root->add<AIDamageComponent>();
            // reportShot() prints what is left of these points, so the damage of the enemy's hits
            // can be read as the difference from 5000.
            health.hitPoints = 5000;
            root->add<engine::Animator>().setController("NpcBasic");
            auto& motor = root->add<AIMotorController>();
            motor.activateOnStart = false;  // a stand-in: it never starts a behaviour
            motor.factionNum = 2;
            // The links run from the body part's LocationDamage to this motor and from the motor
            // to the health on the root. The part itself carries no hit points.
            motor.CharacterDamageComponent = health;
            Ref<SceneObject> part = SceneObject::create("EnemyBody", *root);
            part->transform().setPosition(spotAt(t.yaw, t.distance));
            part->transform().setRotation(engine::Quaternion::angleAxis(t.yaw, {0, 1, 0}));
            part->setLayer(13);
            part->setTag("Flesh");
            part->add<engine::BoxCollider>().setSize({0.5f, 0.6f, 0.3f});
            // Kinematic, so the part stays where its transform puts it. A dynamic body would fall
            // under gravity and leave the line of fire.
            part->add<engine::RigidBody>().setKinematic(true);
            greybox::look(*part, "Box", {0.5f, 0.6f, 0.3f}, "EffectsEnemyBody", {0.6f, 0.2f, 0.18f, 1});
            part->add<LocationDamage>().AIComponent = motor;
        } else {
            block(t, {1, 1, 1}, grey);
        }
    }
}

// One short burst per hand-out; pooled and shared effects play only when told.
engine::ParticleSystem& effect(SceneObject& o, Color colour, int count) {
    // The particle system is added to the caller's object and stays owned by it; the returned
    // reference is only for wiring it up.
    auto& particles = o.add<engine::ParticleSystem>();
    engine::ParticleSettings& s = particles.settings();
    s.loop = false;
    s.playOnEnable = false;
    s.duration = 0.3f;
    s.startLifetime = engine::constant(0.3f);
    s.startSpeed = engine::constant(2.5f);
    s.startSize = engine::constant(0.06f);
    // Both ends of the colour range get the same value, which gives every particle one fixed
    // colour.
    s.startColor.a = s.startColor.b = colour;
    s.rateOverTime = 0.0f;
    // The cap equals the burst, so one burst fits exactly. With a lifetime of 0.3 s, a replay
    // sooner than that finds the earlier particles still counted against the cap.
    s.maxParticles = count;
    s.bursts.push_back({0.0f, count});
    return particles;
}

// One object per surface, shared by its hits and left inactive until an effect needs it. The
// particle system goes on before the object is switched off, so the reference handed out is
// complete.
Ref<SceneObject> impactObject(const char* name, Color colour) {
    Ref<SceneObject> o = SceneObject::create(name);
    effect(*o, colour, 10);
    o->setActive(false);
    return o;
}

// The tracer and bubble emitters: world-space particles, at most as many as a tracer edit reads.
Ref<engine::ParticleSystem> emitter(const char* name, Color colour, float speed, float rate) {
    Ref<SceneObject> o = SceneObject::create(name);
    auto& particles = o->add<engine::ParticleSystem>();
    engine::ParticleSettings& s = particles.settings();
    // World space leaves particles already in flight on their own path when the emitter is moved;
    // in local space they would be dragged along with it.
    s.space = engine::ParticleSpace::World;
    s.loop = true;
    s.playOnEnable = true;
    // A rate of 0 makes an emitter that runs but releases nothing by itself, as the tracers need.
    // The bubbles' 7.5 per second with a lifetime of 0.25 s keeps about two alive.
    s.rateOverTime = rate;
    s.startLifetime = engine::constant(0.25f);
    s.startSpeed = engine::constant(speed);
    s.startSize = engine::constant(0.04f);
    s.startColor.a = s.startColor.b = colour;
    s.maxParticles = WeaponEffects::particleBufferSize;
    return particles;
}

void addEffects(SceneObject& holder) {
    auto& effects = holder.add<WeaponEffects>();
    effects.showBulletHitMarks = true;
    effects.dirtImpact = impactObject("DirtImpact", {0.45f, 0.33f, 0.2f, 1});
    effects.metalImpact = impactObject("MetalImpact", {0.8f, 0.8f, 0.85f, 1});
    effects.woodImpact = impactObject("WoodImpact", {0.6f, 0.42f, 0.22f, 1});
    effects.waterImpact = impactObject("WaterImpact", {0.5f, 0.7f, 0.9f, 1});
    effects.glassImpact = impactObject("GlassImpact", {0.85f, 0.9f, 0.95f, 1});
    effects.fleshImpact = impactObject("FleshImpact", {0.6f, 0.05f, 0.05f, 1});
    effects.stoneImpact = impactObject("StoneImpact", {0.55f, 0.55f, 0.52f, 1});
    Ref<SceneObject> blast = SceneObject::create("Explosion");
    effects.mExplosion = effect(*blast, {1.0f, 0.5f, 0.1f, 1}, 24);
    blast->setActive(false);
    // At 90 m/s for 0.25 s a tracer covers about 22 m, well past the ring at 8 m.
    effects.npcTracerParticles = emitter("TracerParticles", {1.0f, 0.9f, 0.5f, 1}, 90.0f, 0.0f);
    effects.bubbleParticles = emitter("BubbleParticles", {0.8f, 0.9f, 1.0f, 0.6f}, 1.0f, 7.5f);
    auto clip = [](const char* name) { return engine::AudioClip::find(name); };
    effects.defaultImpactSounds = {clip("BulletImpact")};
    // Lists of one and of two clips are mixed on purpose of coverage: a choice within a list has
    // to work for both lengths.
    effects.metalImpactSounds = {clip("BulletImpact"), clip("EnemyShot")};
    effects.woodImpactSounds = {engine::AudioClip{}, clip("Footstep")};  // an unset first clip
    effects.waterImpactSounds = {clip("UiClick")};
    effects.glassImpactSounds = {clip("CoinHit"), clip("UiConfirm")};
    effects.fleshImpactSounds = {clip("MissionBloodSplat")};
    effects.stoneImpactSounds = {clip("BulletImpact"), clip("CoverEmptyClick")};
    effects.defaultImpactSoundsMelee = {clip("UiClick")};
    effects.metalImpactSoundsMelee = {clip("CoverEmptyClick")};
    effects.woodImpactSoundsMelee = {clip("Footstep")};
    effects.fleshImpactSoundsMelee = {clip("MissionBloodSplat"), clip("PlayerPainLittle")};
    effects.stoneImpactSoundsMelee = {};  // an empty list keeps the last sound
    // The mark lists hold registry indices, not objects, so they must name entries that fillPool()
    // fills with a mark holder. Stone has no holder of its own and borrows the dirt marks.
    effects.dirtMarksID = {DirtMarks};
    effects.metalMarksID = {MetalMarks};
    effects.woodMarksID = {WoodMarks};
    effects.glassMarksID = {GlassMarks};
    effects.stoneMarksID = {DirtMarks};
    effects.dirtMarksMeleeID = {DirtMarks};
    effects.metalMarksMeleeID = {MetalMarks};
    effects.woodMarksMeleeID = {WoodMarks};
}

// The rig's inventory replaced by the four weapons, with the effects on the weapon root.
void equip(SceneObject& rig) {
    // Without an inventory neither weapons nor effects are added. The pilot then finds no
    // WeaponEffects set up here to report on.
    PlayerWeapons* weapons = weapon_kit::emptyInventory(rig);
    if (!weapons) return;
    SceneObject& holder = weapons->object();
    // The four addWeapon calls must keep the order of Slot: the pilot's select(Bow) asks for slot
    // 3, whatever the weapon there is called.
    WeaponBehavior& rifle = weapon_kit::addWeapon(*weapons, "Rifle", 30, 90, 0.1f);
    rifle.spawnShell = true;
    rifle.shellRBPoolIndex = ShellsEntry;
    rifle.useTracers = true;
    WeaponBehavior& shotgun = weapon_kit::addWeapon(*weapons, "Shotgun", 8, 24, 0.9f);
    shotgun.projectileCount = 8;
    shotgun.shotSpread = 0.05f;
    shotgun.damage = 5.0f;
    shotgun.semiAuto = true;
    WeaponBehavior& knife = weapon_kit::addWeapon(*weapons, "Knife", 1, 0, 0.5f);
    // The swing lands 0.3 s after the attack, about 18 frames at 60 per second. The pilot
    // therefore waits 40 frames between the knife's attack and its report.
    knife.meleeSwingDelay = 0.3f;
    // Reaches DirtBox, whose centre is 1.6 m away and whose near face is at about 1.1 m, but none
    // of the targets at 8 m.
    knife.range = 2.0f;
    knife.damage = 50.0f;
    knife.semiAuto = true;
    WeaponBehavior& bow = weapon_kit::addWeapon(*weapons, "Bow", 1, 10, 0.5f);
    bow.doReload = false;
    // The arrows entry holds three objects and the pilot shoots three arrows, so each arrow can
    // keep its own object until the last report.
    bow.projectilePoolIndex = ArrowsEntry;
    bow.projectileForce = 4.0f;
    addEffects(holder);
}

// Replaces whatever registry the gameplay services came with, because the indices used by the
// weapons, effects and templates here mean something only in the order of Entry.
void fillPool(ZirObjectPool& pool) {
    struct PoolEntry {
        int index;
        const char* prefab;
        int size;
    };
    const PoolEntry entries[] = {
        {Sounds, "PooledAudio", 4},          {ArrowsEntry, "EffectsArrow", 3},  {GrenadesEntry, "EffectsGrenade", 2},
        {ShellsEntry, "EffectsShell", 4},    {DirtMarks, "EffectsDirtMark", 3}, {MetalMarks, "EffectsMetalMark", 3},
        {WoodMarks, "EffectsWoodMark", 3},   {GlassMarks, "EffectsGlassMark", 3},
    };
    // Clearing before the resize gives every slot a fresh default entry; resizing alone would keep
    // old settings in the slots that already existed.
    pool.objRegistry.clear();
    pool.objRegistry.resize(Entries);
    for (const PoolEntry& e : entries) {
        // Each row is written through its index, so the rows may stand in any order, but every
        // Entry value needs one or its slot stays without a prefab.
        pool.objRegistry[static_cast<size_t>(e.index)].prefab = engine::Templates::get(e.prefab);
        pool.objRegistry[static_cast<size_t>(e.index)].poolSize = e.size;
    }
}

void buildWeaponEffects() {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    // The box is 1 m thick and centred half a metre down, which puts the walking surface at height
    // 0.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    greybox::look(*floor, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    buildTargets();
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (!rig) return;
    gameplay_content::addWeaponCamera(*rig);
    // Weapons and effects go on before the rig is activated, so its components come up with the
    // inventory they will use instead of the one being replaced.
    equip(*rig);
    rig->setActive(true);
    Ref<SceneObject> gameplay = gameplay_content::placeGameplayServices(rig.get());
    // The search covers inactive children as well, and the registry is filled while the scene is
    // still being built, ahead of the pilot's first shot at frame 145.
    if (ZirObjectPool* pool = gameplay ? gameplay->findInChildren<ZirObjectPool>(true) : nullptr) fillPool(*pool);
}

// A mark holder: an empty pooled object whose first child is the mark, a thin quad of the
// surface's colour with its fade.
void markHolder(SceneObject& root, const char* material, Color colour) {
    root.setActive(false);
    // Has to stay the holder's first child: reportMarks() reads child 0 as the mark. The holder
    // can be parented to a surface while the mark under it carries the visible scale.
    Ref<SceneObject> mark = SceneObject::create("Mark", root);
    greybox::look(*mark, "Box", {0.12f, 0.01f, 0.12f}, material, colour);
    mark->add<FadeOutDecals>();
}

ENGINE_TEMPLATE(EffectsArrow) {
    // Switched off first, so the components added below do not start on a half-configured object,
    // and copies from the pool begin idle.
    root.setActive(false);
    root.add<engine::BoxCollider>().setSize({0.05f, 0.05f, 0.6f});
    auto& body = root.add<engine::RigidBody>();
    body.setMass(0.2f);
    // Without gravity the arrow keeps to the straight line of the level aim instead of dropping on
    // its way to a target 8 m off.
    body.setUseGravity(false);
    greybox::look(root, "Box", {0.05f, 0.05f, 0.6f}, "EffectsArrow", {0.6f, 0.5f, 0.3f, 1});
    root.add<AmmoPickup>().weaponNumber = Bow;
    auto& arrow = root.add<ArrowObject>();
    // Repeats the collider size set above; the two must be changed together.
    arrow.initialColSize = {0.05f, 0.05f, 0.6f};
    // Every layer except 2 and 11, so the targets' layers 0, 1, 9 and 13 all remain hittable.
    arrow.rayMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11));
}
ENGINE_TEMPLATE(EffectsGrenade) {
    root.setActive(false);
    root.add<engine::SphereCollider>().setRadius(0.08f);
    root.add<engine::RigidBody>().setMass(0.3f);
    greybox::look(root, "Sphere", {0.16f, 0.16f, 0.16f}, "EffectsGrenade", {0.25f, 0.35f, 0.2f, 1});
    // Tells the grenade which registry entry it belongs to, so it must match the row in
    // fillPool(). The pilot throws none; the entry only completes the pool.
    root.add<ExplosiveObject>().objectPoolIndex = GrenadesEntry;
    root.add<GrenadeObject>();
}
ENGINE_TEMPLATE(EffectsShell) {
    root.setActive(false);
    root.setLayer(12);
    root.add<engine::BoxCollider>().setSize({0.02f, 0.02f, 0.04f});
    root.add<engine::RigidBody>().setMass(0.02f);
    greybox::look(root, "Cylinder", {0.02f, 0.04f, 0.02f}, "EffectsShell", {0.85f, 0.65f, 0.2f, 1});
    root.add<ShellEjection>().shellSounds = {engine::AudioClip::find("CoinHit")};
}
ENGINE_TEMPLATE(EffectsDirtMark) { markHolder(root, "EffectsDirtMark", {0.2f, 0.15f, 0.1f, 1}); }
ENGINE_TEMPLATE(EffectsMetalMark) { markHolder(root, "EffectsMetalMark", {0.3f, 0.3f, 0.32f, 1}); }
ENGINE_TEMPLATE(EffectsWoodMark) { markHolder(root, "EffectsWoodMark", {0.25f, 0.16f, 0.08f, 1}); }
ENGINE_TEMPLATE(EffectsGlassMark) { markHolder(root, "EffectsGlassMark", {0.9f, 0.95f, 1.0f, 1}); }

ENGINE_SCENE(WeaponEffectsTest, Fixture, "the player's shot effects: impacts, marks, tracers, arrows and shells") {
    buildWeaponEffects();
}

std::string effectsFixed(float v) { return engine::toText(v, "F2"); }
void weaponEffectsTestSay(const std::string& text) { engine::logInfo("[WeaponEffects] " + text); }

// The pilot's script: arrows, the rifle round the ring, the shotgun and the knife, the enemy's
// colliders and then the enemy switched off, the explosion; a report after each step.
class WeaponEffectsPilot : public engine::Autopilot {
public:
    // A timetable by frame number. Each step is tested for equality and so runs once, and a step
    // whose frame passes while a component is missing is skipped, not made up later.
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
        WeaponEffects* effects = player ? player->WeaponEffectsComponent.get() : nullptr;
        if (!weapons || !look || !effects) return;
        const int frame = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        auto aimAt = [&](const char* name) {  // a turn at once, as after a jump of the view
            look->rotationX = target(name).yaw;
            // Level, so the ray runs at the height on which the targets are centred.
            look->rotationY = 0.0f;
            look->playerMovedTime = engine::time();
        };
        // Selecting is a routine that runs over several frames, which is why each select() below
        // is followed by a gap of 45 frames or more before the next attack.
        auto select = [&](int slot) { weapons->startRoutine(weapons->SelectWeapon(slot, false, false, false)); };
        auto fire = [&] {
            if (WeaponBehavior* held = weapons->CurrentWeaponBehaviorComponent.get()) {
                // Lifts an empty magazine to one round so the attack is not lost for want of
                // ammunition; a fuller magazine is left alone.
                held->bulletsLeft = std::max(held->bulletsLeft, 1);
                held->Fire();
            }
        };

        if (frame == 90) select(Bow);
        const char* arrowTargets[] = {"StoneWall", "LooseCrate", "Enemy"};
        // Aims at frames 140, 170 and 200 and shoots five frames after each, which gives the view
        // time to turn. The last arrow leaves at 205, 30 frames before the report.
        for (int i = 0; i < 3; ++i) {
            if (frame == 140 + 30 * i) aimAt(arrowTargets[i]);
            if (frame == 145 + 30 * i) fire();
        }
        if (frame == 235) reportArrows("arrows in the wall, the crate and the enemy");
        if (frame == 240) select(Rifle);
        // The enemy first, while its colliders are on, then the ring from the left.
        if (frame == 290) aimAt("Enemy");
        if (frame == 294) fire();
        // Recounted from 1 in every frame, so a target's number depends on its place in the table.
        // DirtBox is aimed at in frame 308 and shot at in 313; the sixteenth, GlassPane, in 428
        // and 433. One more row would shoot at 441, after the reports and after the switch to the
        // shotgun begins.
        int i = 1;
        for (const Target& t : targets) {
            // Skipped before the counter moves, so the enemy, already shot at in frame 294, leaves
            // no hole in the timing.
            if (std::string(t.name) == "Enemy") continue;
            if (frame == 300 + 8 * i) aimAt(t.name);
            if (frame == 305 + 8 * i) fire();
            ++i;
        }
        // Falls in the middle of the ring, which is harmless to the schedule because the enemy has
        // had its arrow and its rifle shot by then. The report two frames later shows how its
        // arrow reacted.
        if (frame == 400) switchOffEnemyColliders();
        if (frame == 402) reportArrows("the enemy's colliders switched off");
        // The effects keep only the latest hit, so this line describes the shot at GlassPane two
        // frames earlier and not the whole ring.
        if (frame == 435) reportShot(*effects, "rifle round the ring");
        if (frame == 438) reportMarks("marks after the rifle");
        if (frame == 440) select(Shotgun);
        if (frame == 460) {
            if (SceneObject* enemy = engine::findObject("Enemy")) enemy->setActive(false);
        }
        if (frame == 462) reportArrows("the enemy switched off");
        if (frame == 490) aimAt("WoodBox");
        if (frame == 495) fire();
        if (frame == 498) reportShot(*effects, "shotgun at the wood");
        if (frame == 505) select(Knife);
        if (frame == 550) aimAt("DirtBox");
        if (frame == 555) fire();
        if (frame == 595) reportShot(*effects, "knife at the dirt");
        // The blast is placed 6 m ahead at a height of 1 m. Its report comes two frames later,
        // well within the 0.3 s of the burst, so it can still be seen playing.
        if (frame == 600) effects->ExplosionEffect(spotAt(0.0f, 6.0f, 1.0f));
        if (frame == 602) reportExplosion(*effects);
        // Nearly five seconds after the explosion, which leaves time for marks to fade and arrows
        // to settle before the final state is logged.
        if (frame == 890) {
            reportMarks("marks at the end");
            reportArrows("arrows at the end");
        }
    }

private:
    static void switchOffEnemyColliders() {
        SceneObject* enemy = engine::findObject("Enemy");
        if (!enemy) return;
        std::vector<engine::Collider*> colliders;
        // Takes in the root's collider and the body part's, inactive ones included. They are
        // disabled, not destroyed, so an arrow's reference to the collider it hit still leads to
        // an object.
        enemy->findAllInChildren(colliders, true);
        for (engine::Collider* c : colliders) c->setEnabled(false);
    }

    static void reportShot(const WeaponEffects& effects, const std::string& what) {
        std::string line = what + ": impact " + (effects.impactObj ? effects.impactObj->name() : "none");
        // An unset clip tests false and is logged as "none", which is what the empty first entry
        // of the wood list gives when it is chosen.
        line += ", sound " + (effects.hitSound ? effects.hitSound.name() : std::string("none"));
        line += ", volume " + effectsFixed(effects.hitVolumeAmt);
        std::string hit;
        // Both names are tried for both components, and a missing object or component adds
        // nothing. The pane thus prints a fraction and the enemy a whole number.
        for (const char* name : {"GlassPane", "Enemy"}) {
            const SceneObject* o = engine::findObject(name);
            if (const BreakableObject* b = o ? o->find<BreakableObject>() : nullptr)
                hit += std::string(" ") + name + " " + effectsFixed(b->hitPoints);
            if (const AIDamageComponent* h = o ? o->find<AIDamageComponent>() : nullptr)
                hit += std::string(" ") + name + " " + std::to_string(h->hitPoints);
        }
        weaponEffectsTestSay(line + ";" + hit);
    }

    static void reportMarks(const std::string& what) {
        const ZirObjectPool* pool = ZirObjectPool::instance.get();
        if (!pool) return;
        std::string line = what + ":";
        // Prints one bracket per surface and one item per pooled holder, such as "[ WoodBox
        // 1.00x1.00 - - ]" for one mark in use and two idle.
        for (int e = DirtMarks; e <= GlassMarks; ++e) {
            line += " [";
            for (const auto& holder : pool->objRegistry[static_cast<size_t>(e)].pooledObjs) {
                if (!holder || !holder->activeSelf()) {
                    line += " -";
                    continue;
                }
                // The parent is the surface the holder was attached to; "?" stands for an active
                // holder lying at the top of the scene.
                const SceneObject* host = holder->transform().parentObject();
                line += std::string(" ") + (host ? host->name() : "?");
                if (holder->transform().childCount() > 0) {
                    const engine::Transform& mark = holder->transform().child(0);
                    // World scale through all parents. Equal values near 1 mean the mark kept its
                    // shape; under FlatBox, with its scale of 2, 0.5 and 4, an uncompensated mark
                    // would show uneven ones.
                    line += " " + effectsFixed(mark.lossyScale().x) + "x" + effectsFixed(mark.lossyScale().z);
                }
            }
            line += " ]";
        }
        weaponEffectsTestSay(line);
    }

    static void reportArrows(const std::string& what) {
        const ZirObjectPool* pool = ZirObjectPool::instance.get();
        if (!pool) return;
        std::string line = what + ":";
        for (const auto& o : pool->objRegistry[ArrowsEntry].pooledObjs) {
            // A pooled arrow can be destroyed together with an object it was attached to, and then
            // its reference is empty. It is still listed, so the count stays at three.
            if (!o) {
                line += " (lost)";
                continue;
            }
            const ArrowObject* arrow = o->find<ArrowObject>();
            const SceneObject* parent = o->transform().parentObject();
            line += std::string(" [") + (o->activeSelf() ? "active" : "idle");
            // Stuck or falling is told only for an arrow that has hit something; one in flight
            // shows just "active".
            if (arrow && arrow->hit) line += arrow->falling ? " falling" : " stuck";
            if (arrow && arrow->hitCol) line += " in " + arrow->hitCol->object().name();
            line += " under " + (parent ? parent->name() : std::string("the scene")) + " " + o->tag() + "]";
        }
        // The crate hangs without gravity and starts at rest, so any speed printed here was given
        // to it by a hit.
        if (const SceneObject* crate = engine::findObject("LooseCrate"))
            if (const engine::RigidBody* body = crate->find<engine::RigidBody>())
                line += " crate moving " + effectsFixed(body->velocity().magnitude());
        weaponEffectsTestSay(line);
    }

    static void reportExplosion(const WeaponEffects& effects) {
        const engine::ParticleSystem* blast = effects.mExplosion.get();
        if (!blast) return;
        // Read from the particle system itself, so the line shows whether the shared explosion
        // object was really moved to the requested point (0, 1, 6).
        const Vector3 at = blast->transform().position();
        weaponEffectsTestSay("explosion at " + effectsFixed(at.x) + "," + effectsFixed(at.y) + "," + effectsFixed(at.z) +
            (blast->object().activeSelf() ? ", shown" : ", hidden") + (blast->isPlaying() ? ", playing" : ""));
    }
};

ENGINE_AUTOPILOT(WeaponEffects, WeaponEffectsPilot,
                 "WeaponEffectsTest: arrows, the rifle at every surface, the shotgun, the knife, the explosion")

}  // namespace weapon_effects_scene
