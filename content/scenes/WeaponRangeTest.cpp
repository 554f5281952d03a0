// WeaponRangeTest: the first-person player rig on a firing range with eleven weapons (empty hands,
// a pistol, a knife, a rifle with burst in its mode cycle, a shotgun, a droppable rifle, a sniper,
// a launcher, a bow and two grenades), the HUD with its reticle and aim buttons, the gameplay
// services (hub and both pools, the player's pool with arrows and grenades), the shot effects with
// flesh and metal impacts, and targets round the player: props on layers 0 and 1 (breakable,
// explosive, hanging), a wall 1 m beside him, an enemy dummy with body and head parts, an ally, a
// box that falls and a trigger volume in front of a breakable. The autopilot "WeaponRange" fires
// every slot in each mode, throws two off-hand grenades (held and by the button) and drops a
// weapon, reporting what each did.
#include <cmath>
#include <string>

#include "content/scenes/WeaponRangeTest.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/touch_rig.h"
#include "content/scenes/weapon_kit.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "content/templates/ui_build.h"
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
#include "engine/data/assets.h"
#include "engine/data/prefs.h"
#include "content/scenes/held_keys.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/input/touch_controls.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "player/AppleFall.h"
#include "player/ArrowObject.h"
#include "player/BreakableObject.h"
#include "player/CamAndWeapAnims.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/GrenadeObject.h"
#include "player/Ladder.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/SmoothMouseLook.h"
#include "player/TPSUIController.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Slots of the range's inventory.
enum Slot { Hands, Pistol, Knife, Rifle, Shotgun, DropRifle, Sniper, Launcher, Bow, Grenade, Sticky, Flare, Torch, Scoped };

// The player's pool entries this scene adds: grenades and the rifle's shells after the shared ones.
constexpr int arrowEntry = 1;
constexpr int grenadeEntry = 5;
constexpr int shellEntry = 6;

// Where each target stands: the yaw the pilot turns to, its distance and height.
struct Place {
    const char* name;
    float yaw;
    float distance;
};
constexpr Place breakableSpot{"Breakable", -40.0f, 8.0f};
constexpr Place explosiveSpot{"Explosive", -25.0f, 8.0f};
constexpr Place appleSpot{"Apple", -12.0f, 8.0f};
constexpr Place enemySpot{"Enemy", 0.0f, 10.0f};
constexpr Place allySpot{"Ally", 8.0f, 10.0f};
constexpr Place boxSpot{"FallingBox", 20.0f, 6.0f};
constexpr Place glassSpot{"Glass", 32.0f, 9.0f};
constexpr float eyeHeight = 1.89f;

Vector3 spotAt(const Place& p, float height = eyeHeight) {
    const float rad = p.yaw * 3.14159265f / 180.0f;
    return {std::sin(rad) * p.distance, height, std::cos(rad) * p.distance};
}

Ref<SceneObject> block(const char* name, Vector3 at, Vector3 size, int layer, const char* tag, Color colour) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(at);
    o->setLayer(layer);
    if (tag) o->setTag(tag);
    o->add<engine::BoxCollider>().setSize(size);
    greybox::look(*o, "Box", size, (std::string("Range") + name).c_str(), colour);
    return o;
}

// A dummy character: the root collider carries its health and an enabled motor; a body and a head
// part (twice the damage) stand on it, tagged as flesh.
void character(const Place& spot, int side, const char* bodyMaterial, Color colour) {
    Ref<SceneObject> root = block(spot.name, spotAt(spot, 1.0f), {0.8f, 2.0f, 0.5f}, 13, "Flesh", colour);
    auto& health = root->add<AIDamageComponent>();
    health.hitPoints = 5000;
    root->add<engine::Animator>().setController("NpcBasic");
    auto& motor = root->add<AIMotorController>();
    motor.activateOnStart = false;  // a dummy: it never starts a behaviour
    motor.factionNum = side;
    motor.CharacterDamageComponent = health;
    struct Part {
        const char* name;
        float height;
        HitBodyType kind;
        float multiplier;
    };
    for (const Part& p : {Part{"Body", 1.3f, HitBodyType::Body, 1.0f}, Part{"Head", eyeHeight, HitBodyType::Head, 2.0f}}) {
        Ref<SceneObject> part = SceneObject::create(p.name, *root);
        part->transform().setPosition(spotAt(spot, p.height) - Vector3{0, 0, 0.3f});
        part->setLayer(13);
        part->setTag("Flesh");
        part->add<engine::BoxCollider>().setSize({0.5f, p.kind == HitBodyType::Head ? 0.3f : 0.6f, 0.3f});
        greybox::look(*part, "Box", {0.5f, p.kind == HitBodyType::Head ? 0.3f : 0.6f, 0.3f}, bodyMaterial, colour);
        auto& receiver = part->add<LocationDamage>();
        receiver.AIComponent = motor;
        receiver.bodyHitType = p.kind;
        receiver.damageMultiplier = p.multiplier;
    }
}

void buildTargets() {
    // The props reach from below the third-person camera's line (1.55 m) to above the eyes (1.89 m).
    block("Breakable", spotAt(breakableSpot, 1.7f), {1, 1.2f, 1}, 0, "Wood", {0.55f, 0.38f, 0.22f, 1})
        ->add<BreakableObject>();
    block("Explosive", spotAt(explosiveSpot, 1.6f), {0.8f, 1.4f, 0.8f}, 0, "Metal", {0.7f, 0.15f, 0.1f, 1})
        ->add<ExplosiveObject>();
    Ref<SceneObject> apple = block("Apple", spotAt(appleSpot, 1.7f), {1.2f, 0.8f, 1.2f}, 0, "Wood", {0.2f, 0.6f, 0.2f, 1});
    apple->add<engine::RigidBody>().setUseGravity(false);
    apple->add<engine::AudioSource>().clip = engine::AudioClip::find("BulletImpact");
    apple->find<engine::AudioSource>()->playOnEnable = false;
    apple->add<AppleFall>();
    // The wall 1 m to the player's right: the knife's and the near third-person shot's target.
    block("Wall", {1.3f, 1.5f, 0.0f}, {0.3f, 3.0f, 1.6f}, 0, "Stone", {0.6f, 0.6f, 0.62f, 1})->add<BreakableObject>();
    character(enemySpot, 2, "RangeEnemy", {0.6f, 0.2f, 0.18f, 1});
    character(allySpot, 1, "RangeAlly", {0.2f, 0.3f, 0.6f, 1});
    Ref<SceneObject> box = block("FallingBox", spotAt(boxSpot, 2.0f), {1.2f, 1.2f, 1.2f}, 0, "Wood", {0.8f, 0.7f, 0.3f, 1});
    // It rests on a post until a shot knocks it off.
    block("Post", spotAt(boxSpot, 0.7f), {0.3f, 1.4f, 0.3f}, 0, "Stone", {0.5f, 0.5f, 0.5f, 1});
    box->add<engine::RigidBody>().setMass(1.0f);
    block("Glass", spotAt(glassSpot), {1.2f, 2.4f, 0.1f}, 1, "Glass", {0.7f, 0.85f, 0.9f, 1})->add<BreakableObject>();
    // Behind the player: a 4 m tower with a ladder up its near face.
    block("Tower", {0.0f, 2.0f, -9.0f}, {4.0f, 4.0f, 4.0f}, 0, "Stone", {0.6f, 0.58f, 0.52f, 1});
    Ref<SceneObject> ladder = SceneObject::create("Ladder");
    ladder->setLayer(2);
    ladder->transform().setPosition({0.0f, 2.6f, -6.6f});
    auto& rungs = ladder->add<engine::BoxCollider>();
    rungs.setSize({1.4f, 5.2f, 0.8f});
    rungs.setTrigger(true);
    ladder->add<Ladder>();
    // A trigger volume in front of the glass, off the shots' layers.
    Ref<SceneObject> zone = SceneObject::create("TriggerZone");
    zone->transform().setPosition(spotAt({"TriggerZone", glassSpot.yaw, glassSpot.distance - 2.0f}));
    zone->setLayer(2);
    auto& trigger = zone->add<engine::BoxCollider>();
    trigger.setSize({2, 3, 1});
    trigger.setTrigger(true);
}

// A weapon of the range with its reload and ready sounds.
WeaponBehavior& weapon(PlayerWeapons& weapons, const char* name, int clip, int reserve, float fireRate) {
    WeaponBehavior& w = weapon_kit::addWeapon(weapons, name, clip, reserve, fireRate);
    w.reloadSnd = engine::AudioClip::find("WeaponReload");
    w.readySnd = engine::AudioClip::find("WeaponReady");
    return w;
}

// The weapons past the grenades: a flare gun that never reloads, a rifle with a flashlight (its
// zoom input switches the light) and a scoped rifle whose drum turns and whose iron sight folds
// away while aimed.
void addOtherWeapons(PlayerWeapons& weapons) {
    WeaponBehavior& flare = weapon(weapons, "FlareGun", 1, 4, 1.0f);
    flare.doReload = false;
    flare.nonReloadWeapon = flare.semiAuto = true;

    WeaponBehavior& torch = weapon(weapons, "TorchRifle", 30, 60, 0.1f);
    torch.useLight = torch.useZoomSwitch = true;
    SceneObject& torchObject = torch.object();
    Ref<SceneObject> lamp = SceneObject::create("Lamp", torchObject);
    lamp->transform().setLocalPosition({0.2f, -0.15f, 0.6f});
    torch.lightBaseObj = lamp->transform();
    Ref<SceneObject> spot = SceneObject::create("Spot", *lamp);
    auto& spotLight = spot->add<engine::Light>();
    spotLight.kind = engine::LightType::Spot;
    spotLight.range = 25.0f;
    spotLight.spotAngle = 40.0f;
    torch.spot = spotLight;
    Ref<SceneObject> glow = SceneObject::create("Glow", *lamp);
    auto& glowLight = glow->add<engine::Light>();
    glowLight.range = 2.0f;
    glowLight.intensity = 0.5f;
    torch.point = glowLight;
    Ref<SceneObject> cone = greybox::look(*SceneObject::create("Cone", *lamp), "Cylinder", {0.1f, 0.3f, 0.1f},
                                          "RangeLightCone", {1.0f, 0.95f, 0.7f, 0.3f}, {0.0f, 0.0f, 0.3f});
    cone->setLayer(8);
    torch.lightConeMesh = cone->find<engine::Renderer>();

    WeaponBehavior& scoped = weapon(weapons, "ScopedRifle", 10, 40, 0.4f);
    scoped.semiAuto = scoped.ChangeSensitivityOnZoomFps = true;
    scoped.zoomSensitivityFPSMultiplier = 0.5f;
    scoped.zoomFOVFPS = 30.0f;
    SceneObject& scopedModel = *scoped.weaponMesh;
    Ref<SceneObject> drum = greybox::look(*SceneObject::create("Drum", scopedModel), "Cylinder", {0.1f, 0.05f, 0.1f},
                                          "RangeGun", {0.3f, 0.3f, 0.32f, 1}, {0.2f, -0.1f, 0.5f});
    drum->setLayer(8);
    scoped.weaponRotatoryModel = drum;
    scoped.zoomedModelRotation = {0.0f, 0.0f, 90.0f};
    Ref<SceneObject> sight = greybox::look(*SceneObject::create("IronSight", scopedModel), "Box", {0.02f, 0.04f, 0.02f},
                                           "RangeGun", {0.2f, 0.2f, 0.22f, 1}, {0.2f, -0.12f, 0.62f});
    sight->setLayer(8);
    scoped.ObjectsToHideOnZoom = {sight};
}

// The rifle's fire effects: a tinted flash at the muzzle with its light, a light for the third-person
// flash, a smoke puff per shot and smoke from the barrel in the pauses after five shots, shells from
// the player's pool thrown from the ejection points (a nearer one while aimed), and tracers.
void addFireEffects(WeaponBehavior& rifle) {
    SceneObject& model = *rifle.weaponMesh;
    Ref<SceneObject> flash = SceneObject::create("MuzzleFlash", model);
    flash->setLayer(8);
    flash->transform().setLocalPosition({0.2f, -0.18f, 0.68f});
    Ref<SceneObject> flashLook = greybox::look(*flash, "Box", {0.12f, 0.12f, 0.02f}, "RangeGun", {1, 1, 1, 1});
    auto* flashRenderer = flashLook->find<engine::MeshRenderer>();
    flashRenderer->setMaterial(engine::Material::load("RangeMuzzleFlash"));
    rifle.muzzleFlash = flash->transform();
    rifle.FPmuzzleRenderer = flashRenderer;
    Ref<SceneObject> light = SceneObject::create("MuzzleLight", model);
    light->transform().setLocalPosition({0.2f, -0.18f, 0.7f});
    auto& glow = light->add<engine::Light>();
    glow.color = {1.0f, 0.75f, 0.4f, 1.0f};
    glow.range = 4.0f;
    rifle.muzzleLightObj = light;
    Ref<SceneObject> tpLight = SceneObject::create("MuzzleLightTPS", rifle.object());
    tpLight->transform().setLocalPosition({0.3f, -0.3f, 0.9f});
    auto& tpGlow = tpLight->add<engine::Light>();
    tpGlow.color = glow.color;
    tpGlow.range = 4.0f;
    tpGlow.intensity = 0.0f;
    rifle.muzzleLightObjTPS = tpLight;

    auto smoke = [&](const char* name, float rate, float size) {
        Ref<SceneObject> o = SceneObject::create(name, rifle.object());
        auto& particles = o->add<engine::ParticleSystem>();
        engine::ParticleSettings& s = particles.settings();
        s.space = engine::ParticleSpace::World;
        s.loop = false;
        s.playOnEnable = false;
        s.rateOverTime = rate;  // read as the puff's count
        s.startLifetime = engine::constant(0.8f);
        s.startSpeed = engine::constant(0.3f);
        s.startSize = engine::constant(size);
        s.startColor.a = s.startColor.b = {0.8f, 0.8f, 0.8f, 0.4f};
        s.maxParticles = 64;
        return Ref<engine::ParticleSystem>(particles);
    };
    rifle.muzzleSmokeParticles = smoke("MuzzleSmoke", 2.5f, 0.08f);
    auto& smokeLook = rifle.muzzleSmokeParticles->object().add<engine::Renderer>();
    smokeLook.setMaterial(engine::Material::load("RangeMuzzleSmoke"));
    rifle.muzzleSmokeComponent = smokeLook;
    rifle.muzzleSmokeOffset = {0.2f, -0.15f, 0.5f};
    rifle.barrelSmokeParticles = smoke("BarrelSmoke", 1.0f, 0.05f);
    rifle.barrelSmokeShots = 5;
    rifle.barrelSmokeDuration = 1.2f;  // the smoke shows from 0.45 s after the fifth shot
    rifle.barrelSmokeOffset = {0.2f, -0.15f, 0.55f};

    Ref<SceneObject> eject = SceneObject::create("ShellEject", model);
    eject->transform().setLocalPosition({0.25f, -0.15f, 0.45f});
    Ref<SceneObject> ejectZoom = SceneObject::create("ShellEjectZoom", model);
    ejectZoom->transform().setLocalPosition({0.05f, -0.1f, 0.45f});
    rifle.spawnShell = true;
    rifle.shellRBPoolIndex = shellEntry;
    rifle.shellEjectPosition = eject->transform();
    rifle.shellEjectPositionZoom = ejectZoom->transform();
    rifle.shellScale = {4.0f, 4.0f, 4.0f};

    rifle.useTracers = true;
    rifle.tracerOffset = {0.2f, -0.15f, 0.6f};
    rifle.tracerDist = 0.5f;
    rifle.tracerDistTp = 0.5f;
}

// A minigun whose barrels spin up while the trigger is held.
void addMinigun(WeaponBehavior& minigun) {
    Ref<SceneObject> barrels = SceneObject::create("Barrels", *minigun.weaponMesh);
    barrels->setLayer(8);
    barrels->transform().setLocalPosition({0.2f, -0.2f, 0.75f});
    Ref<SceneObject> look = greybox::look(*barrels, "Cylinder", {0.1f, 0.15f, 0.1f}, "RangeGun", {0.3f, 0.3f, 0.32f, 1});
    look->transform().setLocalRotation(engine::Quaternion::fromEuler(90.0f, 0.0f, 0.0f));  // along the barrel
    minigun.rotatoryBarrel = barrels->transform();
    minigun.barrelRotationSpeed = 300.0f;
}

// The range's inventory in place of the rig's own weapons.
void equipRange(SceneObject& rig) {
    PlayerWeapons* weapons = weapon_kit::emptyInventory(rig);
    if (!weapons) return;
    SceneObject& holder = weapons->object();
    weapons->changesnd = engine::AudioClip::find("UiClick");

    weapon(*weapons, "EmptyHands", 0, 0, 0.5f).unarmed = true;
    WeaponBehavior& pistol = weapon(*weapons, "Pistol", 12, 36, 0.3f);
    pistol.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("TestPistol");
    pistol.semiAuto = pistol.PistolSprintAnim = true;
    WeaponBehavior& knife = weapon(*weapons, "Knife", 1, 0, 0.5f);
    knife.meleeSwingDelay = 0.3f;
    knife.range = 2.0f;
    knife.damage = 50.0f;
    knife.meleeSnd = engine::AudioClip::find("UiClick");
    WeaponBehavior& rifle = weapon(*weapons, "Rifle", 30, 90, 0.097f);
    rifle.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
    rifle.fireModeSelectable = rifle.burstAndAuto = rifle.useRecoilIncrease = true;
    rifle.shotSpread = 0.02f;
    rifle.offhandMeleeAttack = true;
    // Each shot kicks the view and climbs it, more the longer the string; dead-zone aiming moves
    // the gun freely within 10 degrees each way and 5 up or down.
    rifle.useWeaponKickOnTPS = rifle.useViewClimb = true;
    rifle.horizontalDZ = 10.0f;
    rifle.verticalDZUpper = rifle.verticalDZLower = 5.0f;
    addFireEffects(rifle);
    WeaponBehavior& shotgun = weapon(*weapons, "Shotgun", 8, 24, 0.9f);
    shotgun.projectileCount = 8;
    shotgun.shotSpread = 0.05f;
    shotgun.damage = 5.0f;
    shotgun.semiAuto = true;
    // Loaded shell by shell.
    shotgun.bulletsToReload = 1;
    shotgun.reloadTime = 0.5f;
    shotgun.tpUseShotgunAnims = true;
    shotgun.reloadSnd = engine::AudioClip::find("WeaponReloadShell");
    shotgun.reloadLastSnd = engine::AudioClip::find("WeaponReloadLast");
    shotgun.reloadLastTime = 0.5f;
    WeaponBehavior& dropRifle = weapon(*weapons, "DropRifle", 30, 60, 0.12f);
    dropRifle.weaponDropObj = engine::Templates::get("RangeRifleDrop");
    dropRifle.reloadTime = 1.75f;  // number 5: the camera's rifle reload
    WeaponBehavior& sniper = weapon(*weapons, "Sniper", 5, 10, 1.2f);
    sniper.isSniper = sniper.semiAuto = true;
    sniper.damage = 80.0f;
    WeaponBehavior& launcher = weapon(*weapons, "Launcher", 1, 3, 1.0f);
    launcher.isRPG = true;
    launcher.RpgPrefab = engine::Templates::get("RangeRocket");
    WeaponBehavior& bow = weapon(*weapons, "Bow", 1, 10, 0.5f);
    bow.doReload = false;
    bow.fireOnRelease = bow.pullProjectileForce = true;
    bow.projectilePoolIndex = arrowEntry;
    bow.projectileForce = 25.0f;
    bow.tpWeaponAnimType = 6;
    for (const char* name : {"Grenade", "StickyGrenade"}) {
        WeaponBehavior& grenade = weapon(*weapons, name, 0, 0, 0.5f);
        grenade.doReload = false;
        grenade.isThrowable = grenade.fireOnRelease = true;
        grenade.cycleSelect = false;
        grenade.projectilePoolIndex = grenadeEntry;
        grenade.projectileForce = 12.0f;
        grenade.tpWeaponAnimType = 7;
        weapons->grenadeOrder.push_back(weapons->weaponOrder.back());
    }
    addOtherWeapons(*weapons);
    addMinigun(weapon(*weapons, "Minigun", 100, 300, 0.05f));

    // The shot effects: flesh and metal impacts with their sounds.
    auto& effects = holder.add<WeaponEffects>();
    effects.fleshImpact = engine::Templates::get("PooledFleshImpact") ? engine::create("PooledFleshImpact") : nullptr;
    effects.metalImpact = engine::Templates::get("PooledMetalImpact") ? engine::create("PooledMetalImpact") : nullptr;
    effects.fleshImpactSounds = {engine::AudioClip::find("BulletImpact")};
    effects.metalImpactSounds = {engine::AudioClip::find("BulletImpact")};
    effects.defaultImpactSounds = {engine::AudioClip::find("BulletImpact")};
    effects.fleshImpactSoundsMelee = {engine::AudioClip::find("UiClick")};
    // Tracers: world-space streaks emitted one per pellet, no more than a tracer edit reads back.
    Ref<SceneObject> tracers = SceneObject::create("TracerParticles");
    auto& streaks = tracers->add<engine::ParticleSystem>();
    engine::ParticleSettings& streak = streaks.settings();
    streak.space = engine::ParticleSpace::World;
    streak.rateOverTime = 0.0f;
    streak.startLifetime = engine::constant(0.2f);
    streak.startSpeed = engine::constant(90.0f);
    streak.startSize = engine::constant(0.03f);
    streak.startColor.a = streak.startColor.b = {1.0f, 0.9f, 0.5f, 1.0f};
    streak.maxParticles = WeaponEffects::particleBufferSize;
    effects.npcTracerParticles = streaks;
}

// The HUD's first-person touch controls, with buttons for the fire mode, the bash and the weapon
// slots 1 to 8.
void addTouchControls(SceneObject& hud) {
    engine::Transform* touch = hud.transform().find("TouchControls");
    if (!touch) return;
    match::addFpsTouchControls(touch->object());
    auto button = [&](const char* name, const char* input, engine::Vector2 at) {
        Ref<SceneObject> b = content_ui::widget(touch->object(), name, at, {110.0f, 110.0f});
        b->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
        b->add<engine::TouchButton>().buttonName = input;
    };
    button("FireModeBtn", "Fire Mode", {380.0f, 380.0f});
    button("MeleeBtn", "Melee Attack", {380.0f, 200.0f});
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string name = "Weapon" + std::to_string(slot) + "Btn";
        button(name.c_str(), ("Select Weapon " + std::to_string(slot)).c_str(),
               {-860.0f + 120.0f * static_cast<float>(slot), 460.0f});
    }
}

// The aim buttons the drawn weapon switches: the sniper's zoom button on the touch rig.
void buildAimButtons(SceneObject* hud) {
    Ref<SceneObject> o = SceneObject::create("AimButtons");
    auto& buttons = o->add<TPSUIController>();
    engine::Transform* touch = hud ? hud->transform().find("TouchControls") : nullptr;
    buttons.sniperZoomButton = touch ? Ref<SceneObject>(match::addSniperZoomButton(touch->object()))
                                     : SceneObject::create("SniperZoomButton", *o);
    buttons.simpleZoomButton = SceneObject::create("SimpleZoomButton", *o);
}

// Pooled projectiles of the range: a body that flies, a box to hit with.
void flyingBody(SceneObject& root, Vector3 size, const char* material, Color colour) {
    root.setActive(false);
    root.add<engine::BoxCollider>().setSize(size);
    auto& body = root.add<engine::RigidBody>();
    body.setMass(0.2f);
    greybox::look(root, "Box", size, material, colour);
}

void buildWeaponRange() {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({40, 1, 40});
    greybox::look(*floor, "Box", {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    buildTargets();
    player_content::buildPlayerSceneParts(false);
    Ref<SceneObject> hud = engine::create("PlayerCoreHud");
    if (hud) addTouchControls(*hud);
    buildAimButtons(hud.get());
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, false, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (!rig) return;
    gameplay_content::addWeaponCamera(*rig);
    // The look's bob: idle, walking and sprinting clips drive its animated offsets.
    if (auto* anims = rig->findInChildren<CamAndWeapAnims>(true)) anims->object().add<engine::Animator>().setController("PlayerBob");
    // The shots' shared camera shake on the main camera, and a virtual camera that takes the
    // sights' field of view.
    if (auto* control = rig->findInChildren<PlayerCameraControl>(true)) control->object().add<engine::CameraShake>();
    if (auto* sights = rig->findInChildren<Ironsights>(true))
        sights->virtualCam = SceneObject::create("RangeVirtualCamera")->add<engine::VirtualCamera>();
    equipRange(*rig);
    rig->setActive(true);
    Ref<SceneObject> gameplay = gameplay_content::placeGameplayServices(rig.get());
    if (ZirObjectPool* pool = gameplay ? gameplay->findInChildren<ZirObjectPool>(true) : nullptr) {
        pool->objRegistry[arrowEntry].prefab = engine::Templates::get("RangeArrow");
        pool->objRegistry[arrowEntry].poolSize = 3;
        pool->objRegistry.resize(shellEntry + 1);
        pool->objRegistry[grenadeEntry].prefab = engine::Templates::get("RangeGrenade");
        pool->objRegistry[grenadeEntry].poolSize = 3;
        pool->objRegistry[shellEntry].prefab = engine::Templates::get("RangeShell");
        pool->objRegistry[shellEntry].poolSize = 6;
    }
}

}  // namespace

ENGINE_TEMPLATE(RangeArrow) {
    flyingBody(root, {0.05f, 0.05f, 0.6f}, "RangeArrow", {0.6f, 0.5f, 0.3f, 1});
    root.find<engine::RigidBody>()->setUseGravity(false);
    auto& arrow = root.add<ArrowObject>();
    arrow.initialColSize = {0.05f, 0.05f, 0.6f};
    arrow.rayMask = ~(engine::LayerMask::of(2) | engine::LayerMask::of(11));
}
ENGINE_TEMPLATE(RangeGrenade) {
    flyingBody(root, {0.15f, 0.15f, 0.15f}, "RangeGrenade", {0.25f, 0.35f, 0.2f, 1});
    root.add<ExplosiveObject>().objectPoolIndex = grenadeEntry;
    root.add<GrenadeObject>();
}
// A shell: on the triggers' layer, so that no shot stops at it.
ENGINE_TEMPLATE(RangeShell) {
    root.setActive(false);
    root.setLayer(2);
    root.add<engine::BoxCollider>().setSize({0.006f, 0.006f, 0.012f});
    root.add<engine::RigidBody>().setMass(0.02f);
    greybox::look(root, "Cylinder", {0.006f, 0.006f, 0.006f}, "RangeShell", {0.85f, 0.65f, 0.2f, 1});
    root.add<ShellEjection>().shellSounds = {engine::AudioClip::find("CoinHit")};
}
ENGINE_TEMPLATE(RangeRocket) {
    root.setActive(false);
    greybox::look(root, "Cylinder", {0.15f, 0.4f, 0.15f}, "RangeRocket", {0.5f, 0.5f, 0.45f, 1});
}
ENGINE_TEMPLATE(RangeRifleDrop) {
    flyingBody(root, {0.1f, 0.15f, 0.7f}, "RangeGun", {0.2f, 0.2f, 0.22f, 1});
    root.setActive(true);
}

ENGINE_SCENE(WeaponRangeTest, Fixture, "the player on a firing range with eleven weapons and targets") { buildWeaponRange(); }

namespace weapon_range {

// The centre of a HUD touch control.
engine::Vector2 centreOf(const char* control) {
    const std::string path = std::string("TouchControls/") + control;
    const engine::UiRect* rect = nullptr;
    for (size_t sc = 0; sc < engine::Scenes::count() && !rect; ++sc)
        for (size_t i = 0; i < engine::Scenes::at(sc).rootCount() && !rect; ++i)
            if (engine::Transform* t = engine::Scenes::at(sc).root(i).transform().find(path))
                rect = t->object().find<engine::UiRect>();
    if (!rect) return {};
    return rect->worldCentre();
}
void touch(const char* control, engine::TouchPhase phase) {
    const std::string name = control;
    int finger = 1;
    for (char c : name) finger = (finger * 31 + c) % 97;
    engine::Input::source().touch(finger + 1, centreOf(control), phase);
}

}  // namespace weapon_range

namespace {

std::string rangeFixed(float v) { return engine::toText(v, "F2"); }

void weaponRangeTestSay(const std::string& text) { engine::logInfo("[WeaponRange] " + text); }

// The pilot's script: every slot fired in its modes at the targets, the grenades, a drop.
class WeaponRangePilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
        if (!weapons || !look) return;
        frame = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        auto at = [&](int f) { return frame == f; };
        // A control held from one frame to another, each with its own finger.
        auto hold = [&](const char* control, int from, int to) {
            if (at(from)) weapon_range::touch(control, engine::TouchPhase::Began);
            if (at(to)) weapon_range::touch(control, engine::TouchPhase::Ended);
        };
        auto press = [&](const char* control, int f) { hold(control, f, f + 2); };
        // Aiming at a target also takes the view back from the rifle's kick and climb.
        auto aim = [&](const Place& p, int f) {
            if (!at(f)) return;
            look->rotationX = p.yaw;
            look->rotationY = look->recoilX = look->recoilY = 0.0f;
            if (engine::Camera* main = engine::Camera::main())
                main->transform().setLocalRotation(engine::Quaternion::identity());
        };

        if (at(100)) weapons->UpgradeGrenadesQuantity(3);
        // Pistol: three presses at the breakable crate.
        aim(breakableSpot, 150);
        for (int f : {170, 200, 230}) press("FireBtn", f);
        if (at(260)) report(*weapons, "pistol at the crate");
        // Rifle: automatic, then semi and burst presses at the enemy.
        press("Weapon3Btn", 280);
        aim(enemySpot, 290);
        hold("FireBtn", 400, 460);
        if (at(470)) report(*weapons, "rifle automatic at the enemy");
        press("FireModeBtn", 480);
        aim(enemySpot, 490);
        hold("FireBtn", 500, 560);
        press("FireModeBtn", 580);
        aim(enemySpot, 590);
        hold("FireBtn", 600, 680);
        if (at(690)) report(*weapons, "rifle semi and burst");
        press("FireModeBtn", 700);
        press("MeleeBtn", 730);
        if (at(760)) report(*weapons, "rifle off-hand bash");
        // Shotgun at the enemy, the knife at the wall beside the player.
        press("Weapon4Btn", 780);
        aim(enemySpot, 870);
        press("FireBtn", 880);
        if (at(900)) report(*weapons, "shotgun at the enemy");
        press("Weapon2Btn", 920);
        if (at(1000)) look->rotationX = 90.0f;
        press("FireBtn", 1010);
        if (at(1060)) report(*weapons, "knife at the wall");
        // The droppable rifle at the falling box; the sniper at the ally by its button.
        press("Weapon5Btn", 1080);
        aim(boxSpot, 1090);
        hold("FireBtn", 1170, 1180);
        if (at(1220)) report(*weapons, "rifle at the box");
        press("Weapon6Btn", 1240);
        aim(allySpot, 1250);
        hold("SniperZoomBtn", 1330, 1350);
        if (at(1380)) report(*weapons, "sniper at the ally");
        // The launcher at the explosive, with its rocket template and without.
        press("Weapon7Btn", 1400);
        aim(explosiveSpot, 1410);
        press("FireBtn", 1490);
        if (at(1500)) report(*weapons, "launcher with its template");
        if (at(1505) && weapons->CurrentWeaponBehaviorComponent) {
            weapons->CurrentWeaponBehaviorComponent->RpgPrefab = nullptr;
            weapons->CurrentWeaponBehaviorComponent->bulletsLeft = 1;
        }
        press("FireBtn", 1560);
        if (at(1570)) report(*weapons, "launcher from the pools");
        // The bow: a pull of 1 s and the release, at the hanging prop.
        press("Weapon8Btn", 1590);
        aim(appleSpot, 1600);
        hold("FireBtn", 1680, 1740);
        if (at(1790)) report(*weapons, "bow at the hanging prop");
        // The pistol drops the hanging prop; then the off-hand grenades: held, then by the button.
        press("Weapon1Btn", 1810);
        press("FireBtn", 1880);
        aim(glassSpot, 1895);
        hold("GrenadeBtn", 1900, 1960);
        if (at(2000)) report(*weapons, "grenade held");
        if (at(2040)) weapons->CustomGrenadeThrow();
        if (at(2150)) report(*weapons, "grenade by the button");
        // Through the trigger volume at the glass, then a drop of the droppable rifle.
        press("FireBtn", 2200);
        if (at(2215)) report(*weapons, "pistol through the trigger at the glass");
        press("Weapon5Btn", 2230);
        if (at(2300)) weapons->DropWeapon(DropRifle);
        if (at(2390)) report(*weapons, "dropped the rifle");
    }

private:
    void report(PlayerWeapons& weapons, const std::string& what) {
        const WeaponBehavior* w = weapons.CurrentWeaponBehaviorComponent.get();
        std::string line = what + ": slot " + std::to_string(weapons.currentWeapon);
        if (w) line += ", rounds " + std::to_string(w->bulletsLeft) + "/" + std::to_string(w->ammo);
        line += ", weapons " + std::to_string(weapons.totalWeapons);
        if (const WeaponBehavior* grenade = weapons.GrenadeWeaponBehaviorComponent.get())
            line += ", grenades " + std::to_string(grenade->ammo) + " (stored " +
                    std::to_string(engine::Prefs::getInt("grenades", 0)) + ")";
        if (w && w->projectile)
            line += ", launched " + w->projectile->name() + (w->projectile->activeSelf() ? " (flying)" : "");
        if (const FPSPlayer* player = FPSPlayer::instance.get())
            if (const SmoothMouseLook* look = player->MouseLookComponent.get())
                line += ", yaw " + rangeFixed(look->rotationX);
        if (const engine::Camera* main = engine::Camera::main())
            line += ", facing " + rangeFixed(main->transform().forward().x) + "," + rangeFixed(main->transform().forward().z);
        weaponRangeTestSay(line);
        std::string targets;
        for (const char* name : {"Breakable", "Explosive", "Wall", "Glass"}) {
            const SceneObject* o = engine::findObject(name);
            const BreakableObject* b = o ? o->find<BreakableObject>() : nullptr;
            const ExplosiveObject* e = o ? o->find<ExplosiveObject>() : nullptr;
            if (b || e) targets += std::string(" ") + name + " " + rangeFixed(b ? b->hitPoints : e->hitPoints);
        }
        for (const char* name : {"Enemy", "Ally"}) {
            const SceneObject* o = engine::findObject(name);
            const AIDamageComponent* health = o ? o->find<AIDamageComponent>() : nullptr;
            if (health) targets += std::string(" ") + name + " " + std::to_string(health->hitPoints);
        }
        if (const SceneObject* box = engine::findObject("FallingBox"))
            targets += " box at " + rangeFixed(box->transform().position().x) + "," + rangeFixed(box->transform().position().y);
        if (const SceneObject* apple = engine::findObject("Apple"))
            if (const engine::RigidBody* body = apple->find<engine::RigidBody>())
                targets += body->useGravity() ? " apple falling" : " apple hanging";
        weaponRangeTestSay("targets:" + targets);
    }

    int frame = 0;
};

}  // namespace

ENGINE_AUTOPILOT(WeaponRange, WeaponRangePilot, "WeaponRangeTest: fires, reloads and switches through the weapons at the targets")

namespace {

void sayReload(const std::string& text) { engine::logInfo("[WeaponReload] " + text); }

// The reload script: the rifle (number 5) emptied and reloaded by itself, a sprint at 0.5 s of
// that reload (lost) and one at 1.2 s of the next (completed at once); the shotgun loaded shell by
// shell, fired into its reload, and loaded to the last shell; then up the ladder behind the
// player. Each change of the reload, the rounds, the view and the climb is reported.
class WeaponReloadPilot : public engine::Autopilot {
public:
    void frameStart() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
        FPSRigidBodyWalker* walker = player ? player->FPSWalkerComponent.get() : nullptr;
        if (!weapons || !look || !walker) return;
        const WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
        const Ironsights* sights = player->IronsightsComponent.get();
        const bool reloading = sights && sights->reloading;
        const float now = engine::time();
        const float sinceReload = w ? now - w->reloadStartTime : 0.0f;
        switch (leg) {
            case 0: next(now > 2.5f); break;
            case 1: tap("Weapon5Btn"); next(weapons->currentWeapon == DropRifle && now - weapons->switchTime > 0.8f); break;
            case 2:  // empty the rifle at the enemy
                look->rotationX = enemySpot.yaw;
                holdTouch("FireBtn");
                next(w && w->bulletsLeft == 0);
                break;
            case 3: releaseTouch("FireBtn"); next(reloading); break;
            case 4: next(sinceReload >= 0.5f); break;
            case 5: sprint(true); next(!reloading && framesInLeg > 18); break;  // lost: before half
            case 6: sprint(false); next(reloading); break;                     // starts again by itself
            case 7: next(sinceReload >= 1.2f); break;
            case 8: sprint(true); next(!reloading && framesInLeg > 18); break;  // completed at once
            case 9: sprint(false); next(framesInLeg > 60); break;
            case 10: tap("Weapon4Btn"); next(weapons->currentWeapon == Shotgun && now - weapons->switchTime > 0.8f); break;
            case 11:  // four shells out, one press a second
                tapEvery("FireBtn", 60);
                next(w && w->bulletsLeft <= 4);
                break;
            case 12: releaseTouch("FireBtn"); next(framesInLeg > 60); break;
            case 13: pressKey(Key::R, 3); next(reloading && w && w->bulletsReloaded >= 2); break;
            case 14: holdTouch("FireBtn"); next(!reloading && framesInLeg > 30); break;  // the shot cancels it
            case 15: releaseTouch("FireBtn"); next(framesInLeg > 60); break;
            case 16: pressKey(Key::R, 3); next(w && w->bulletsLeft == w->bulletsPerClip && !reloading && framesInLeg > 10); break;
            case 17: next(framesInLeg > 40); break;
            case 18:  // the ladder behind the player
                look->rotationX = 180.0f;
                hold(Key::W);
                next(walker->climbing);
                break;
            case 19: release(Key::W); hold(Key::Space); next(walker->transform().position().y > 4.9f); break;
            case 20: hold(Key::W); next(walker->grounded && !walker->climbing && framesInLeg > 20); break;
            case 21: release(Key::Space); release(Key::W); break;
            default: break;
        }
        ++framesInLeg;
    }

    void frameEnd() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        const WeaponBehavior* w = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
        const Ironsights* sights = player ? player->IronsightsComponent.get() : nullptr;
        const FPSRigidBodyWalker* walker = player ? player->FPSWalkerComponent.get() : nullptr;
        const PlayerCameraControl* camera = w ? w->CameraControlComponent.get() : nullptr;
        if (!w || !sights || !walker) return;
        const bool reloading = sights->reloading;
        const bool thirdPerson = camera && camera->thirdPersonActive;
        const int slot = weapons->currentWeapon;
        auto state = [&] {
            return "slot " + std::to_string(slot) + ", rounds " + std::to_string(w->bulletsLeft) + "/" +
                   std::to_string(w->ammo) + (thirdPerson ? ", third person" : ", first person");
        };
        if (reloading && !lastReloading) {
            reloadStarted = engine::time();
            sayReload("reload starts: " + state());
        } else if (!reloading && lastReloading) {
            sayReload("reload ends after " + rangeFixed(engine::time() - reloadStarted) + " s: " + state());
        }
        else if (slot == lastSlot && w->bulletsLeft > lastLeft && reloading)
            sayReload("shell in: " + state() + ", step " + std::to_string(w->bulletsReloaded));
        if (slot == lastSlot && w->bulletsLeft < lastLeft) sayReload("shot: " + state());
        if (walker->sprintActive != lastSprint)
            sayReload(std::string(walker->sprintActive ? "sprint, " : "sprint ends, ") + state() +
                      (w->canShoot ? "" : ", weapon lowered"));
        if (w->lastReload != lastLast && w->lastReload) sayReload("last shell: " + state());
        framesClimbing = walker->climbing ? framesClimbing + 1 : 0;
        if (framesClimbing == 10 || (lastClimbing && !walker->climbing))
            sayReload(std::string(walker->climbing ? "climbing" : "off the ladder") + ", climb offset " +
                      rangeFixed(sights->climbMove) + (w->canShoot ? ", may shoot" : ", may not shoot"));
        if (thirdPerson != lastThirdPerson && slot == lastSlot) sayReload(std::string("view: ") + state());
        if (leg == 21 && !ended) {
            ended = true;
            sayReload("on the tower at height " + rangeFixed(walker->transform().position().y) + ": " + state());
        }
        lastReloading = reloading;
        lastLeft = w->bulletsLeft;
        lastSlot = slot;
        lastSprint = walker->sprintActive;
        lastLast = w->lastReload;
        lastClimbing = walker->climbing;
        lastThirdPerson = thirdPerson;
    }

private:
    using Key = engine::Key;
    void next(bool done) {
        if (!done) return;
        ++leg;
        framesInLeg = -1;
    }
    void hold(Key key) { keys.hold(key); }
    void release(Key key) { keys.release(key); }
    // Down for `frames` frames from the leg's start, then up.
    void pressKey(Key key, int frames) {
        if (framesInLeg == 0) hold(key);
        if (framesInLeg == frames) release(key);
    }
    void sprint(bool on) {
        if (on) {
            hold(Key::W);
            hold(Key::LeftShift);
        } else {
            release(Key::LeftShift);
            release(Key::W);
        }
    }
    // A touch control pressed for two frames at the leg's start.
    void tap(const char* control) {
        if (framesInLeg == 0) weapon_range::touch(control, engine::TouchPhase::Began);
        if (framesInLeg == 2) weapon_range::touch(control, engine::TouchPhase::Ended);
    }
    void tapEvery(const char* control, int frames) {
        if (framesInLeg % frames == 0) holdTouch(control);
        if (framesInLeg % frames == 2) releaseTouch(control);
    }
    void holdTouch(const char* control) {
        if (touching) return;
        touching = true;
        weapon_range::touch(control, engine::TouchPhase::Began);
    }
    void releaseTouch(const char* control) {
        if (!touching) return;
        touching = false;
        weapon_range::touch(control, engine::TouchPhase::Ended);
    }

    int leg = 0, framesInLeg = 0;
    pilot_keys::HeldKeys keys;
    bool touching = false, ended = false;
    bool lastReloading = false, lastSprint = false, lastLast = false, lastClimbing = false, lastThirdPerson = false;
    int lastLeft = 0, lastSlot = -1, framesClimbing = 0;
    float reloadStarted = 0.0f;
};

}  // namespace

ENGINE_AUTOPILOT(WeaponReload, WeaponReloadPilot,
                 "WeaponRangeTest: empties and reloads the rifle, sprints into its reloads, loads the shotgun shell by "
                 "shell and fires into it, then climbs the ladder")
