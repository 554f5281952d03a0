// The third-person cover player: the hubs of the rig on one object with its animator and its
// collider; a rifle and a pistol with their muzzles, hand targets, sounds and barrel; the gun
// placements of every stance, the fists, the launcher's rocket, the muzzle flashes and light; the
// aim trackers on both shoulders, the footstep loop and the rig's one-shot sounds; and the camera
// rig it looks through, which follows it over the shoulder: a pivot, the camera holder with the
// follow camera, and the main camera.
#include "content/templates/CoverRig.h"

#include <string>

#include "content/templates/CoverGrenades.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/AudioControl.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/CharacterHieght.h"
#include "missions/coverplayer/CompassDirectioninf.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/LadderControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/ParkourDetecter.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int rifleSlot = 1;
constexpr int triggerLayer = 2;  // trigger volumes stay out of the shot rays

// The camera holder's place behind the right shoulder, at the hip and while aiming.
constexpr Vector3 camHipOffset{0.5f, 0.0f, -2.5f};
constexpr float camAimHeight = 0.1f;
constexpr float camAimDistance = -1.6f;
// The follow camera's lens at the hip; the rig zooms it while aiming.
constexpr float camFieldOfView = 70.0f;
// How far ahead of a shoulder a wall blocks the aimed gun.
constexpr float aimTrackDistance = 0.6f;

Ref<SceneObject> rigChild(const char* name, SceneObject& parent, Vector3 localPosition) {
    return cover_content::part(name, parent, localPosition);
}

Ref<engine::Transform> place(const char* name, SceneObject& parent, Vector3 localPosition) {
    return rigChild(name, parent, localPosition)->transform();
}

// An aim or blind-fire placement: recoil writes its whole local position, so it sits at local
// zero under a parent that holds the pose.
Ref<engine::Transform> recoilPlace(const char* name, SceneObject& parent, Vector3 localPosition) {
    return place(name, *rigChild((std::string(name) + "Pose").c_str(), parent, localPosition), {});
}

engine::AudioSource& source(SceneObject& parent, const char* name, const char* clip, bool loop) {
    auto& s = rigChild(name, parent, {})->add<engine::AudioSource>();
    s.clip = engine::AudioClip::find(clip);
    s.loop = loop;
    s.playOnEnable = false;
    return s;
}

engine::ParticleSystem& flash(SceneObject& parent, const char* name, Vector3 localPosition) {
    auto& p = rigChild(name, parent, localPosition)->add<engine::ParticleSystem>();
    cover_content::setBurst(p, 0.05f, 1.0f, 0.2f, 6);
    return p;
}

// A gun of `player`: its model, the shot ray leaving `bulletspawn` (under the spawner that aims it
// at the screen centre) along its forward axis, the pooled bullet starting just ahead of it, the
// hand targets for both shoulders, the three machine-gun sources and the barrel they spin.
Ref<SceneObject> gun(SceneObject& player, const char* name, Vector3 localPosition, float barrel) {
    Ref<SceneObject> o = rigChild(name, player, localPosition);
    cover_content::addModel(*o, "Box", {0.0f, 0.0f, barrel * 0.5f}, {0.06f, 0.12f, barrel}, "CoverGun",
                            {0.2f, 0.2f, 0.22f, 1.0f});
    auto& info = o->add<WeaponInfo>();
    info.GunUser = player;
    info.AmmoLeft = 30;
    info.Totalammo = 30;
    info.megazine = 3;
    info.fireRate = 0.7f;
    info.recoilAmount = 0.2f;
    info.recoilRecoverTime = 0.1f;
    info.MaxSpray = 0.5f;
    Ref<SceneObject> spawner = rigChild("BulletSpawner", *o, {0.0f, 0.0f, barrel});
    info.BulletSpawner = spawner->transform();
    info.bulletspawn = place("bulletspawn", *spawner, {});
    info.realisticBulletTransform = place("RealisticBullet", *o, {0.0f, 0.0f, barrel + 0.05f});
    info.LeftHand_R = place("LeftHand_R", *o, {-0.04f, -0.06f, barrel * 0.6f});
    info.RightHand_R = place("RightHand_R", *o, {0.02f, -0.08f, 0.05f});
    info.LeftHand_L = place("LeftHand_L", *o, {-0.02f, -0.08f, 0.05f});
    info.RightHand_L = place("RightHand_L", *o, {0.04f, -0.06f, barrel * 0.6f});
    info.gunShot = engine::AudioClip::find("CoverRifleShot");
    info.sniperShot = engine::AudioClip::find("CoverSniperShot");
    info.EmptyShot = engine::AudioClip::find("CoverEmptyClick");
    info.miniGinLoopSound = source(*o, "MiniGunLoop", "CoverMiniGunLoop", true);
    info.miniGunIntroSound = source(*o, "MiniGunIntro", "CoverMiniGunIntro", false);
    info.miniGunOutroSound = source(*o, "MiniGunOutro", "CoverMiniGunOutro", false);
    info.miniGunBarrel = place("Barrel", *o, {0.0f, 0.0f, barrel * 0.8f});
    return o;
}

// Where the cover system probes from: the forward probe at chest height and the left, right and
// upper edge probes, all just ahead of the body's capsule so no probe starts inside it. The upper
// probe passes over a low box and meets a wall.
void coverProbes(CoverSystemControl& cover, SceneObject& player) {
    engine::Layers::define(cover_content::coverLayer, "Cover");
    cover.menueStats = MenueSelectionStats::Shared();
    cover.CastLayer = engine::LayerMask::of(cover_content::coverLayer);
    cover.CoverDetector = place("CoverDetector", player, {0.0f, 0.9f, 0.35f});
    cover.CoverDetectorLeft = place("CoverDetectorLeft", player, {-0.45f, 0.9f, 0.35f});
    cover.CoverDetectorRight = place("CoverDetectorRight", player, {0.45f, 0.9f, 0.35f});
    cover.CoverDetectorUp = place("CoverDetectorUp", player, {0.0f, 1.5f, 0.35f});
}

// The hub's placements, in front of the body so every muzzle stays outside the player's collider.
void placements(WeaponControl& w, SceneObject& player) {
    w.RiflePlaceHip = place("RiflePlaceHip", player, {0.25f, 1.1f, 0.45f});
    w.RiflePlaceHolster = place("RiflePlaceHolster", player, {0.15f, 1.3f, -0.25f});
    w.RiflePlaceAimRHS = recoilPlace("RiflePlaceAimRHS", player, {0.25f, 1.45f, 0.45f});
    w.RiflePlaceAimLHS = recoilPlace("RiflePlaceAimLHS", player, {-0.25f, 1.45f, 0.45f});
    w.RiflePlaceBlindFire = recoilPlace("RiflePlaceBlindFire", player, {0.35f, 1.6f, 0.5f});
    w.RiflePlaceBlindFireLHS = recoilPlace("RiflePlaceBlindFireLHS", player, {-0.35f, 1.6f, 0.5f});
    w.PistolPlaceHip = place("PistolPlaceHip", player, {0.3f, 1.0f, 0.4f});
    w.PistolPlaceHolster = place("PistolPlaceHolster", player, {0.25f, 0.95f, -0.05f});
    w.PistolPlaceAimRHS = recoilPlace("PistolPlaceAimRHS", player, {0.2f, 1.45f, 0.5f});
    w.PistolPlaceAimLHS = recoilPlace("PistolPlaceAimLHS", player, {-0.2f, 1.45f, 0.5f});
    w.PistolPlaceCover = place("PistolPlaceCover", player, {0.2f, 1.1f, 0.4f});
    w.PistolPlaceBlindFire = recoilPlace("PistolPlaceBlindFire", player, {0.35f, 1.55f, 0.5f});
    w.PistolPlaceBlindFireLHS = recoilPlace("PistolPlaceBlindFireLHS", player, {-0.35f, 1.55f, 0.5f});
    w.BlockedPos = place("BlockedPos", player, {0.3f, 1.3f, 0.35f});
    w.BlockedPosLHS = place("BlockedPosLHS", player, {-0.3f, 1.3f, 0.35f});
    w.HandPos = place("HandPos", player, {0.3f, 1.0f, 0.35f});
}

// The fist hit triggers (switched by the melee clip's events), the rocket shown on the launcher,
// the muzzle flashes and light, and where the kill camera's bullet starts.
void weaponParts(WeaponControl& w, SceneObject& player) {
    for (const char* name : {"FistL", "FistR"}) {
        Ref<SceneObject> fist = rigChild(name, player, {name[4] == 'L' ? -0.3f : 0.3f, 1.2f, 0.4f});
        fist->setLayer(triggerLayer);
        auto& box = fist->add<engine::BoxCollider>();
        box.setSize({0.15f, 0.15f, 0.15f});
        box.setTrigger(true);
        fist->setActive(false);
        w.FistDamage.push_back(fist);
    }
    Ref<SceneObject> rocket = rigChild("LauncherBullet", player, {0.25f, 1.45f, 1.1f});
    cover_content::addModel(*rocket, "Cylinder", {}, {0.08f, 0.12f, 0.08f}, "CoverGun", {0.2f, 0.2f, 0.22f, 1.0f});
    rocket->setActive(false);
    w.LauncherBullet = rocket;
    w.customMuzzleFlash = flash(player, "MuzzleFlash", {0.25f, 1.45f, 1.2f});
    w.customMuzzleFlashback = flash(player, "MuzzleFlashBack", {0.25f, 1.45f, -0.3f});
    auto& light = rigChild("MuzzleLight", player, {0.25f, 1.45f, 1.2f})->add<engine::Light>();
    light.intensity = 0.0f;
    w.fireLight = light;
    w.lightDropSpeed = 10.0f;
    w.slowmoBulletLaunchPosition = place("SlowmoBulletLaunch", player, {0.25f, 1.45f, 1.3f});
}

// The parkour probes, just ahead of the body: a low obstacle meets only the low one (a vault), a
// high one the top one too (a climb), a kerb only the dense one (a get-up); the ground probe looks
// down. The standing capsule the parkour clips reshape.
void parkour(ParkourDetecter& probes, CharacterHieght& height, SceneObject& player) {
    probes.ParkourDetector = place("ParkourDetector", player, {0.0f, 0.5f, 0.35f});
    probes.ParkourDetectorTop = place("ParkourDetectorTop", player, {0.0f, 1.5f, 0.35f});
    probes.ParkourDetectorDense = place("ParkourDetectorDense", player, {0.0f, 0.2f, 0.35f});
    probes.ParkourDetectorJump = place("ParkourDetectorJump", player, {0.0f, 0.3f, 0.35f});
    probes.ParkourDetectorJump->setLocalRotation(engine::Quaternion::fromEuler(90.0f, 0.0f, 0.0f));
    height.ColliderCentre = {0.0f, 0.9f, 0.0f};
    height.ColliderHieght = 1.8f;
}

// The aim trackers on both shoulders, looking along the gun, and the body's turn towards the view.
void compass(CompassDirectioninf& compass, SceneObject& player, AnimStates& states, WeaponControl& weapons) {
    compass.AS_S = states;
    compass.Weap_Script = weapons;
    compass.AimBlockracker = place("AimBlockTracker", player, {0.25f, 1.45f, 0.35f});
    compass.AimBlockrackerLHS = place("AimBlockTrackerLHS", player, {-0.25f, 1.45f, 0.35f});
    compass.AimTrackDistance = aimTrackDistance;
}

// The footstep loop on "FootSteps" (hidden with the loop in the combat stance) and the clips the
// player's animation events play.
void rigSounds(AudioControl& sounds, SceneObject& player) {
    sounds.MovementSounds = sounds.WeaponSounds = sounds.BreathingSounds = true;
    Ref<SceneObject> steps = rigChild("FootSteps", player, {});
    auto& loop = steps->add<engine::AudioSource>();
    loop.loop = true;
    loop.playOnEnable = false;
    sounds.FootSteps = steps;
    sounds.Movement = loop;
    auto clip = [](const char* name) { return engine::AudioClip::find(name); };
    sounds.walk = clip("CoverWalk");
    sounds.sprint = clip("CoverSprint");
    sounds.TakeCoverSFX = clip("CoverTakeCover");
    sounds.SwitchSound = clip("CoverSwitchWeapon");
    sounds.SlideSFX = clip("CoverSlide");
    sounds.getupSFX = clip("CoverGetUp");
    sounds.vaultSFX = clip("CoverVault");
    sounds.climbSFX = clip("CoverClimb");
    sounds.fallSFX = clip("CoverFall");
    sounds.reshaftSFX = clip("CoverReshaft");
    sounds.unloadSFX = clip("CoverUnload");
    sounds.reloadSFX = clip("CoverReload");
    sounds.swishSFX = clip("CoverSwish");
    sounds.swashSFX = clip("CoverSwash");
    sounds.breathe1 = clip("CoverBreathe1");
    sounds.breathe2 = clip("CoverBreathe2");
    sounds.breathe3 = clip("CoverBreathe3");
}

}  // namespace

Ref<SceneObject> cover_content::placed(const char* name, Vector3 position) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(position);
    return o;
}

Ref<SceneObject> cover_content::part(const char* name, SceneObject& parent, Vector3 localPosition) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(localPosition);
    return o;
}

void cover_content::addModel(SceneObject& parent, const char* mesh, Vector3 localPosition, Vector3 scale,
                             const char* material, engine::Color colour) {
    Ref<SceneObject> model = rigChild("Model", parent, localPosition);
    model->transform().setLocalScale(scale);
    auto& renderer = model->add<engine::MeshRenderer>();
    renderer.setMesh(mesh);
    std::shared_ptr<engine::Material> shared = engine::Material::find(material);
    if (!shared) {
        shared = engine::Material::create(material);
        shared->setColor("_Color", colour);
    }
    renderer.setMaterial(shared);
}

void cover_content::setBurst(engine::ParticleSystem& effect, float seconds, float speed, float size, int count) {
    engine::ParticleSettings& settings = effect.settings();
    settings.loop = false;
    settings.playOnEnable = false;
    settings.duration = seconds;
    settings.startLifetime = engine::constant(seconds);
    settings.startSpeed = engine::constant(speed);
    settings.startSize = engine::constant(size);
    settings.rateOverTime = 0.0f;
    settings.maxParticles = count;
    settings.bursts.push_back({0.0f, count});
}

ENGINE_TEMPLATE(CoverPlayer) {
    root.setTag("Player");
    cover_content::addModel(root, "Capsule", {0.0f, 0.9f, 0.0f}, {0.6f, 0.9f, 0.6f}, "CoverPlayerBody",
                            {0.35f, 0.45f, 0.3f, 1.0f});
    auto& input = root.add<InputControl>();
    input.AssignInput = true;
    input.menueStats = MenueSelectionStats::Shared();
    root.add<AnimStates>();
    coverProbes(root.add<CoverSystemControl>(), root);
    auto& weapons = root.add<WeaponControl>();
    root.add<IKControl>();
    auto& health = root.add<Health>();
    root.add<GlobalVars>();
    root.add<Limiter>();
    root.add<LadderControl>();
    root.add<engine::Animator>().setController("CoverPlayerTest");
    parkour(root.add<ParkourDetecter>(), root.add<CharacterHieght>(), root);
    AnimStates& states = *root.find<AnimStates>();
    compass(root.add<CompassDirectioninf>(), root, states, weapons);
    rigSounds(root.add<AudioControl>(), root);
    auto& body = root.add<engine::CapsuleCollider>();
    body.setCenter({0.0f, 0.9f, 0.0f});
    body.setRadius(0.3f);
    body.setHeight(1.8f);
    root.add<PlayerHealth>().healthReference = health;
    root.add<Hitmark>().HealthScript = health;

    Ref<SceneObject> rifle = gun(root, "Rifle", {0.25f, 1.35f, 0.35f}, 0.7f);
    Ref<SceneObject> pistol = gun(root, "Pistol", {0.25f, 0.95f, -0.05f}, 0.2f);
    weapons.menueStats = MenueSelectionStats::Shared();
    weapons.inputControl = input;
    weapons.Rifle = rifle->transform();
    weapons.Pistol = pistol->transform();
    weapons.CurrentSlot = rifleSlot;
    weapons.CurrentGun = rifle;
    placements(weapons, root);
    weaponParts(weapons, root);
    cover_content::addGrenadeThrower(root);
}

ENGINE_TEMPLATE(CoverCameraRig) {
    Ref<SceneObject> pivot = rigChild("Pivot", root, {0.0f, 1.6f, 0.0f});
    Ref<SceneObject> holder = rigChild("CamHolder", *pivot, camHipOffset);
    auto& rig = root.add<CameraRig>();
    rig.autoTargetPlayer = true;
    rig.wallLayers = engine::LayerMask::of(0) | engine::LayerMask::of(cover_content::coverLayer);
    rig.cameraSettings.camPositionOffsetRight = camHipOffset;
    rig.cameraSettings.camPositionOffsetLeft = {-camHipOffset.x, camHipOffset.y, camHipOffset.z};
    rig.cameraSettings.fieldOfView = camFieldOfView;
    auto& placing = root.add<CamReposition>();
    placing.Ydefault = camHipOffset.y;
    placing.Zdefault = camHipOffset.z;
    placing.Yaim = camAimHeight;
    placing.Zaim = camAimDistance;
    Ref<SceneObject> camera = SceneObject::create("Main Camera", *holder);
    camera->setTag("MainCamera");
    camera->add<engine::Camera>();
    rigChild("FiringCamera", *holder, {})->add<engine::VirtualCamera>().fieldOfView = camFieldOfView;
}

Ref<SceneObject> cover_content::createCoverRig(engine::Vector3 position) {
    Ref<SceneObject> rig = engine::create("CoverCameraRig", position, engine::Quaternion::identity());
    Ref<SceneObject> player = engine::create("CoverPlayer", position, engine::Quaternion::identity());
    if (!rig || !player) return player;
    rig->setName("CoverCameraRig");
    player->setName("CoverPlayer");
    // A scene being built is not live yet: its objects count as inactive.
    if (GlobalVars* vars = player->find<GlobalVars>()) {
        vars->cam = rig;
        vars->Mcamera = rig->findInChildren<engine::Camera>(true);
    }
    engine::VirtualCamera* followCamera = rig->findInChildren<engine::VirtualCamera>(true);
    if (CameraRig* follow = rig->find<CameraRig>()) {
        follow->target = player->transform();
        follow->cameraSettings.playerFollowVirtualCamera = followCamera;
    }
    if (WeaponControl* weapons = player->find<WeaponControl>()) weapons->firingCamera = followCamera;
    if (GrenadeController* thrower = player->findInChildren<GrenadeController>(true))
        thrower->camerrig = rig->find<CameraRig>();
    return player;
}

int cover_content::KeyScript::begin() {
    if (!started_) {
        MenueSelectionStats* selection = MenueSelectionStats::Shared().get();
        if (selection && !selection->selectedLevel)
            selection->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverRifleLevel");
        started_ = true;
    }
    frame_ = static_cast<int>(engine::frameCount()) + 1;
    return frame_;
}

void cover_content::KeyScript::hold(engine::Key key, int from, int to) const {
    if (frame_ == from) engine::Input::source().keyDown(key);
    if (frame_ == to) engine::Input::source().keyUp(key);
}
