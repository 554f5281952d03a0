// The weapon's set-up, draw and per-frame state; the trigger handling and the shot are in
// WeaponBehaviorFiring.cpp.
#include "player/WeaponBehavior.h"

#include <algorithm>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "hud/GamePlayUIController.h"
#include "player/AutoAssistController.h"
#include "player/CamAndWeapAnims.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/TPSUIController.h"
#include "player/WeaponPivot.h"

ENGINE_EXECUTION_ORDER(WeaponBehavior, -10)
ENGINE_METHODS(WeaponBehavior, RefileAmmo, CancelWeaponPull, SetupAimButtons, Fire, FireOneShot, DisableScope, Reload,
               DeactivateTPSWeaponReload, ShowMeshObjects, UpdateMeshesOnZoom, SetUpWeaponModelRotation)
// The links inside a weapon's own tree (remapped when a rig is copied), and the numbers scenes
// and tests set by name.
ENGINE_FIELDS(WeaponBehavior, weaponMesh, muzzleFlash, FPmuzzleRenderer, TPmuzzleRenderer, muzzleLightObj,
              muzzleLightObjTPS, FPMuzzleFlash, TPMuzzleFlash, muzzleSmokeParticles, muzzleSmokeComponent,
              barrelSmokeParticles, shellEjectPosition, shellEjectPositionZoom, rotatoryBarrel, lightBaseObj,
              lightConeMesh, spot, point, shotOrigin, weaponRotatoryModel, ObjectsToHideOnZoom,
              meshObjectsToHideOnZoom, PlayerModelAnim, TPBeamProjectile, weaponDropObj, RpgPrefab, haveWeapon,
              cycleSelect, weaponNumber, ammo, defaultAmmo, bulletsLeft, bulletsPerClip, damage, fireRate,
              isThrowable, isRPG, isSniper, meleeActive, HasFpsMode, isFiring, readyTimeAmt, fpZoomForTp,
              shadeWeapon, pointRange2Cam, projectilePoolIndex)

namespace {
// Sets the angles without easing, for the start and the draw; easeGunAngles then carries on from
// them.
void applyGunAngles(WeaponBehavior& w) {
    w.gunAngles = w.gunAnglesTarget;
    w.transform().setLocalRotation(engine::Quaternion::fromEuler(w.gunAngles));
}

// Every frame an armed weapon's angles ease towards their target, whose yaw the pivot's jump and
// land offset lifts.
void easeGunAngles(WeaponBehavior& w) {
    // Without a time step there is nothing to damp over, and an unarmed weapon is left unturned.
    const float step = engine::smoothedFrameTime();
    if (step <= 0.0f || w.unarmed) return;
    const Ironsights* sights = w.IronsightsComponent.get();
    const WeaponPivot* pivot = sights ? sights->WeaponPivotComponent.get() : nullptr;
    // Without sights or a pivot the offset is zero and the plain target is used.
    const engine::Vector3 target = w.gunAnglesTarget + engine::Vector3{0.0f, pivot ? pivot->animOffsetTarg.y : 0.0f, 0.0f};
    namespace mathf = engine::mathf;
    // Each axis keeps its own speed in gunAnglesVel between frames, which makes the motion smooth
    // when the target changes midway. The pose is written from gunAngles and never read back, so a
    // local rotation set elsewhere is overwritten in the next frame.
    w.gunAngles = {mathf::smoothDampAngle(w.gunAngles.x, target.x, w.gunAnglesVel.x, 0.14f, step),
                   mathf::smoothDampAngle(w.gunAngles.y, target.y, w.gunAnglesVel.y, 0.14f, step),
                   mathf::smoothDampAngle(w.gunAngles.z, target.z, w.gunAnglesVel.z, 0.14f, step)};
    w.transform().setLocalRotation(engine::Quaternion::fromEuler(w.gunAngles));
}
}  // namespace

// Keeps the authored value at wake, before play can change zoomSensitivity.
void WeaponBehavior::onWake() { DefaultZoomSensitivity = zoomSensitivity; }

void WeaponBehavior::onEnable() {
    callLater("SetupAimButtons", 0.25f);
    // A flag that is already false is left alone; a true one turns false for a sniper rifle.
    if (AutoAssistController::canAutoAim) AutoAssistController::canAutoAim = !isSniper;
}

void WeaponBehavior::SetupAimButtons() {
    // The HUD is looked up when the delayed call runs, so it reaches the controller that is
    // current then.
    if (TPSUIController* hud = TPSUIController::instance.get()) hud->IsSniperRifle(isSniper);
}

// The camera names the player and the holder; the player carries the rest. A rig without the
// player camera falls back to the scene's player and this weapon's holder.
void WeaponBehavior::takeLinks() {
    // The main camera may lack the control, in which case the whole scene is searched for one.
    engine::Camera* main = engine::Camera::main();
    PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
    if (!control) control = engine::findFirstOfType<PlayerCameraControl>();
    if (control) {
        CameraControlComponent = *control;
        mainCamTransform = control->transform();
        playerObj = control->playerObj;
        weaponObj = control->weaponObj;
        // Copied only when the camera has one, so a character linked earlier is not wiped by an
        // empty link.
        if (control->PlayerCharacterComponent) PlayerCharacterComponent = control->PlayerCharacterComponent;
        CameraAnimatorComponent = control->find<engine::Animator>();
        // The look and the camera animations sit on the camera's parent, not on the camera itself.
        if (engine::Transform* parent = control->transform().parent()) {
            MouseLookComponent = parent->object().find<SmoothMouseLook>();
            CamAndWeapAnimsComponent = parent->object().find<CamAndWeapAnims>();
        }
    } else if (main) {
        mainCamTransform = main->transform();
    }
    if (!playerObj && FPSPlayer::instance) playerObj = FPSPlayer::instance->object();
    if (!weaponObj)
        if (engine::Transform* holder = transform().parent()) weaponObj = holder->object();
    if (engine::SceneObject* player = playerObj.get()) {
        FPSWalkerComponent = player->find<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->find<FPSPlayer>();
        IronsightsComponent = player->find<Ironsights>();
        InputComponent = player->find<InputControlFPS>();
        if (FPSPlayerComponent && FPSPlayerComponent->WeaponEffectsComponent)
            WeaponEffectsComponent = FPSPlayerComponent->WeaponEffectsComponent;
        // Only a fallback: a look found on the camera's parent goes first.
        if (!MouseLookComponent && FPSPlayerComponent) MouseLookComponent = FPSPlayerComponent->MouseLookComponent;
        if (FPSWalkerComponent && FPSWalkerComponent->capsule) capsule = FPSWalkerComponent->capsule;
        if (!capsule) capsule = player->find<engine::CapsuleCollider>();
    }
    if (engine::SceneObject* holder = weaponObj.get()) PlayerWeaponsComponent = holder->find<PlayerWeapons>();
    // This is the animator on the weapon's own object, not on the holder that weaponObj names.
    WeaponObjAnimatorComponent = object().find<engine::Animator>();
    WeaponAnimatorComponent = weaponMesh ? weaponMesh->find<engine::Animator>() : nullptr;
    takeHolderSources();
    // Set even when some links were not found, so onFrame does not search again every frame.
    // onStart and InitializeWeapon still refresh the links.
    linked = true;
}

// The holder's first source fires, the second plays the other weapon sounds, the third is the
// second firing source.
void WeaponBehavior::takeHolderSources() {
    engine::SceneObject* holder = weaponObj.get();
    if (!holder) return;
    std::vector<engine::AudioSource*> sources;
    // The roles follow the order in which the sources are found on the holder, so reordering them
    // swaps the sounds. A role without a source becomes null, and its users check for that.
    holder->findAll<engine::AudioSource>(sources);
    firefx = sources.size() > 0 ? sources[0] : nullptr;
    otherfx = sources.size() > 1 ? sources[1] : nullptr;
    autoFireAsource1 = firefx;
    autoFireAsource2 = sources.size() > 2 ? sources[2] : nullptr;
    // The source belongs to the holder, so the clip is that of the weapon that took its links
    // last. InitializeWeapon takes them again, which puts this weapon's sound back.
    if (engine::AudioSource* first = firefx.get()) first->clip = fireSnd;
}

void WeaponBehavior::onStart() {
    takeLinks();
    if (engine::SceneObject* mesh = weaponMesh.get()) {
        // Read at start, as the resting position and scale of the mesh.
        weaponMeshInitalPos = mesh->transform().localPosition();
        initialWeaponMeshScale = mesh->transform().localScale();
    }
    if (!muzzleLightComponent && muzzleLightObj) muzzleLightComponent = muzzleLightObj->find<engine::Light>();
    if (!unarmed) {
        // A firearm starts with its flashes and light off and its rounds within the clip; a melee
        // weapon always counts as full.
        if (!isMeleeWeapon()) {
            if (engine::Renderer* flash = FPmuzzleRenderer.get()) flash->setEnabled(false);
            if (engine::Renderer* flash = TPmuzzleRenderer.get()) flash->setEnabled(false);
            if (engine::Light* light = muzzleLightComponent.get()) light->setEnabled(false);
            bulletsLeft = std::clamp(bulletsLeft, 0, bulletsPerClip);
        } else {
            bulletsLeft = bulletsPerClip;
        }
    }
    // The number of projectiles is tested first, so a semi-automatic weapon with eight of them
    // gets 2 and not 3.5.
    muzzleFlashReduction = projectileCount >= 2 ? 2.0f : semiAuto ? 3.5f : 6.5f;
    shootStartTime = -1.0f;
    shotSpreadAmt = shotSpread;
    applyGunAngles(*this);
    initialSilentShots = silentShots;
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow. A reserve of 500 with a limit of 300 starts at 300.
    ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
    bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
    recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.0f;
    zoomFOVFPS = Ironsights::checkedFov(*this, "zoomFOVFPS", zoomFOVFPS);
    zoomFOVTPS = Ironsights::checkedFov(*this, "zoomFOVTPS", zoomFOVTPS);
    zoomFOV = Ironsights::checkedFov(*this, "zoomFOV", zoomFOV);
    zoomFOVDz = Ironsights::checkedFov(*this, "zoomFOVDz", zoomFOVDz);
    // A value of zero or less skips the check and stays as it was set.
    if (zoomFOVTp > 0.0f) zoomFOVTp = Ironsights::checkedFov(*this, "zoomFOVTp", zoomFOVTp);
    if (!muzzleLightComponentTPS && muzzleLightObjTPS) muzzleLightComponentTPS = muzzleLightObjTPS->find<engine::Light>();
    // Comes after the clamping, so the HUD never shows the raw numbers.
    showHudAmmo();
    crossHeirController = CrossHairController::instance.get();
}

// Makes this weapon ready for use. The links, sounds, pull state and lamp are refreshed on every
// call; the draw itself, with its timer, sound and animation, runs only when the test further down
// lets it.
void WeaponBehavior::InitializeWeapon() {
    takeLinks();
    if (engine::AudioSource* first = firefx.get()) first->spatialBlend = 0.0f;
    // The first firing source got this clip while the links were taken; the second one gets it
    // only here.
    if (engine::AudioSource* third = autoFireAsource2.get()) third->clip = fireSnd;
    firingPauseMinimumTime = fireRate;
    // This stops the second source, so it has to come before the ready sound is played there.
    CancelWeaponPull(false);
    muzzActive = true;
    // A weapon that needs reloading and has no reserve is hidden through the walker, whatever its
    // clip still holds.
    if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0 && FPSWalkerComponent)
        FPSWalkerComponent->hideWeapon = true;
    if (useLight) {
        if (engine::Renderer* cone = lightConeMesh.get()) cone->setEnabled(lightOn);
        if (engine::Light* s = spot.get()) s->setEnabled(lightOn);
        if (engine::Light* p = point.get()) p->setEnabled(lightOn);
    }
    const PlayerWeapons* inventory = PlayerWeaponsComponent.get();
    // The inventory's stored flag: still set at the end of an off-hand throw, whose switch time
    // was moved back so that the switch reads as over.
    const bool switchRunning = inventory && inventory->switching;
    // The draw needs an armed weapon that has a reserve, does reload or is a melee one, a scene
    // more than 2 s old and a switch under way. With a false switchRunning this returns, so the
    // inventory is never null below.
    if (unarmed || !(ammo > 0 || doReload || isMeleeWeapon()) || engine::timeSinceSceneLoad() <= 2.0f || !switchRunning)
        return;
    // Stopping the routine keeps an old reload from finishing during the draw; the reloading state
    // is then cleared separately.
    stopRoutine("Reload");
    setReloading(false);
    startTime = engine::time();
    applyGunAngles(*this);
    // An off-hand throw gets a scaled ready time and neither sound nor animation. The flag is used
    // up here, so the next draw is a normal one.
    if (isOffhandThrow) {
        readyTimeAmt = readyTime * offhandThrowReadyMod;
        isOffhandThrow = false;
        return;
    }
    readyTimeAmt = readyTime;
    if (engine::AudioSource* other = otherfx.get(); other && readySnd) other->playOnce(readySnd, 1.0f);
    if (!inventory->offhandThrowActive) fireWeaponTrigger("Ready");
}

// Back to the scene's starting reserve, even from a larger one; the HUD shows this weapon's
// numbers whether or not it is the one in the hands.
void WeaponBehavior::RefileAmmo() {
    ammo = defaultAmmo;
    showHudAmmo();
}

void WeaponBehavior::showHudAmmo() {
    if (GamePlayUIController* hud = GamePlayUIController::instance.find()) hud->UpdateAmmoTxt(bulletsLeft, ammo);
}

// Drops a half-finished pull: the states, the hold timers and its sound. Weapon number 0 never
// gets the Neutral trigger, even when it is asked for.
void WeaponBehavior::CancelWeaponPull(bool neutralAnim) {
    fireOnReleaseState = pullAnimState = releaseAnimState = false;
    fireHoldTimer = fireHoldMult = 0.0f;
    if (engine::AudioSource* other = otherfx.get()) other->stop();
    if (neutralAnim && weaponNumber != 0) fireWeaponTrigger("Neutral");
}

// The four trigger helpers differ only in the animator they reach: the weapon mesh, the weapon
// object, the camera or the player's body. Each does nothing when its animator is missing.
void WeaponBehavior::fireWeaponTrigger(const char* trigger) {
    if (engine::Animator* a = WeaponAnimatorComponent.get()) a->fire(trigger);
}

void WeaponBehavior::fireObjectTrigger(const char* trigger) {
    if (engine::Animator* a = WeaponObjAnimatorComponent.get()) a->fire(trigger);
}

void WeaponBehavior::fireCameraTrigger(const char* trigger, float speed) {
    if (engine::Animator* a = CameraAnimatorComponent.get()) {
        // The speed is set before the trigger and stays on the animator until the next camera
        // trigger changes it.
        a->speed = speed;
        a->fire(trigger);
    }
}

void WeaponBehavior::fireBodyTrigger(const char* trigger) {
    if (engine::Animator* a = PlayerModelAnim.get()) a->fire(trigger);
}

// The frame's state shared by the firing: the walker's input, where the weapon points and where
// its shots start, the firing pitches.
void WeaponBehavior::onFrame() {
    // Covers a frame that runs before the links were taken.
    if (!linked) takeLinks();
    // Stopped time freezes the weapon completely, including its triggers.
    if (engine::timeScale() <= 0.0f || engine::frameTime() <= 0.0f) return;
    easeGunAngles(*this);
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
        horizontal = walker->inputX;
        vertical = walker->inputY;
    }
    const engine::Transform* pivot = transform().parent();
    const engine::Transform* camera = mainCamTransform.get();
    if (pivot && camera) {
        weaponRay = engine::Ray(pivot->position(), pivot->forward());
        // The camera and the pivot are in different places, so the direction runs from the camera
        // to a point 20 units along the weapon's ray. With the pivot 1 unit to the right, that
        // turns it about 3 degrees to the right.
        const engine::Vector3 ahead = weaponRay.origin + weaponRay.direction * 20.0f;
        weaponLookDirection = (ahead - camera->position()).normalized();
    }
    // A linked shot origin goes first; otherwise the shots start behind the muzzle flash by
    // shotOriginDist.
    if (const engine::Transform* from = shotOrigin.get())
        origin = from->position();
    else if (const engine::Transform* flash = muzzleFlash.get())
        origin = flash->position() - flash->forward() * shotOriginDist;
    // These steps come before the death check, so reloading, pitches, flash and barrel still run
    // for a dead player.
    reloadAndMovement();
    updatePitches();
    muzzleFrame();
    rotateBarrel();
    // Sprinting builds up a delay before the weapon may fire again, at most `fireDelay`.
    const bool sprinting = FPSWalkerComponent && FPSWalkerComponent->sprintActive;
    // The delay grows and shrinks at the same rate: with a fireDelay of 0.3, a sprint of one
    // second fills it to 0.3, and it takes 0.3 s without sprinting to empty.
    currentFireTime = std::clamp(currentFireTime + (sprinting ? engine::frameTime() : -engine::frameTime()), 0.0f,
                                 std::max(fireDelay, 0.0f));
    if (FPSPlayerComponent && FPSPlayerComponent->IsDead()) {
        // The trigger handling below is skipped from now on, so a throw waiting for its release
        // must be taken back here or the inventory would keep it as active.
        if (doReleaseFire && PlayerWeaponsComponent) PlayerWeaponsComponent->offhandThrowActive = false;
        return;
    }
    triggerHandling();
}

// Sounds follow the time scale: a firePitch of 1.2 at half speed plays at 0.6. The second firing
// source copies the first, so the two sound alike.
void WeaponBehavior::updatePitches() {
    const float scale = engine::timeScale();
    if (engine::AudioSource* other = otherfx.get()) other->setPitch(scale);
    if (engine::AudioSource* first = firefx.get()) {
        first->setPitch(firePitch * scale);
        if (engine::AudioSource* third = autoFireAsource2.get()) third->setPitch(first->pitch());
    }
}

void WeaponBehavior::onLateFrame() {
    thirdPersonLightFade();
    aimValues();
    LookForAutoShoot();
    // Counts down in seconds from at most 1, and isFiring holds until it reaches zero: a value of
    // 0.1 keeps it true for about six frames at 60 a second.
    currentFireState = std::clamp(currentFireState - engine::frameTime(), 0.0f, 1.0f);
    isFiring = currentFireState > 0.0f;
}
