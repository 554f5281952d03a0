// The weapon's reload (whole magazine or bullet by bullet), the movement state that lets it shoot
// or not, the sprint pose, its flashlight and what aiming changes, every frame and late frame.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/renderer.h"
#include "frontend/GameUtils.h"
#include "player/AutoAssistController.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {
// Small enough to make the mesh vanish while its object stays active, so only the scale has to be
// restored on the way back to first person.
constexpr float thirdPersonMeshScale = 0.001f;
constexpr float stepTimeSlack = 1e-4f;  // frame times summed in floats miss an exact step length
}  // namespace

// Never less than one round, whatever bulletsToReload holds. A step of 0 would insert nothing
// while rounds are still missing, and the bullet by bullet chain would never finish.
int WeaponBehavior::reloadStep() const { return std::max(bulletsToReload, 1); }

// ---------------------------------------------------------------- frame steps 2, 3 and 5 to 10

void WeaponBehavior::reloadAndMovement() {
    // May be null. The steps below each test it, and without a walker movementState leaves
    // canShoot as it was.
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // 2. The first-person model is shrunk away in third person, where the ready delay is shorter.
    if (engine::SceneObject* mesh = weaponMesh.get()) {
        if (thirdPerson()) {
            // The scale is written only on the frame the view changes, with thirdpersonState
            // remembering which scale is in place. The ready delay below is rewritten on every
            // third-person frame: a readyTime of 0.5 gives 0.1.
            if (!thirdpersonState) mesh->transform().setLocalScale(engine::Vector3::one() * thirdPersonMeshScale);
            thirdpersonState = true;
            readyTimeAmt = readyTime * 0.2f;
        } else if (thirdpersonState) {
            mesh->transform().setLocalScale(initialWeaponMeshScale);
            thirdpersonState = false;
        }
    }
    // 3. A weapon that takes its rounds from an empty reserve hides itself.
    if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0 && walker) walker->hideWeapon = true;
    // 5.
    if (isMeleeWeapon()) showHudAmmo();
    if (unarmed) return;
    const bool alive = !(FPSPlayerComponent && FPSPlayerComponent->IsDead());
    // The order matters. reloadState still sees last frame's canShoot, movementState then sees a
    // reload that was just cancelled, and sprintPose needs the canShoot that movementState has
    // settled. A dead player skips both reload steps but keeps movement, pose and flashlight.
    if (alive) reloadState();
    movementState();
    sprintPose();
    if (alive && InputComponent && InputComponent->reloadPress) CheckForReload();
    flashlight();
}

// 6. Cancels, completes or starts reloads.
void WeaponBehavior::reloadState() {
    const float now = engine::time();
    // True for reloadLastTime seconds after the closing step of a bullet by bullet reload, which
    // is what stamps reloadLastStartTime.
    lastReload = now < reloadLastStartTime + reloadLastTime;
    if (!doReload || meleeActive) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (reloading()) {
        const bool hidden = walker && walker->hideWeapon;
        // Sprinting cancels a reload only while really moving, and not when the walker allows
        // reloading on the run or the trigger is held.
        const bool sprintedOff = walker && walker->sprintActive && !walker->sprintReload && !triggerHeld() &&
                                 !walker->cancelSprint && walker->moving;
        // A whole step's time since the last insert: the next step is due in this very frame, and
        // the shot goes first (the routine resumes after the frame update).
        const bool shotWanted = triggerHeld() && bulletByBullet() && bulletsReloaded >= 2 * reloadStep() &&
                                now - reloadEndTime + stepTimeSlack >= reloadTime;
        // For shotWanted at least two steps must be in, so with a step of 1 the third round is the
        // first that can give way to a shot. With a reloadTime of 0.5, a measured 0.49995 still
        // counts as due thanks to the slack.
        if (hidden || sprintedOff || shotWanted) cancelReload(now);
        return;
    }
    // Automatic reload of an empty magazine. Unlike CheckForReload it leaves sprintReloadState
    // alone, so cancelling it past the halfway point can still complete it.
    if (bulletsLeft <= 0 && bulletsPerClip > 0 && now - shootStartTime > fireRate && (canShoot || (walker && walker->sprintReload)) &&
        ammo > 0 && !switchRunning() && !(walker && walker->hideWeapon) && readyTimeOver())
        startRoutine("Reload");
}

// Bullet by bullet, the rounds already inserted stay in the magazine and only the progress is
// dropped. A whole magazine is all or nothing: with a reloadTime of 2, a cancel at 1.2 s fills it
// and one at 0.8 s adds nothing.
void WeaponBehavior::cancelReload(float now) {
    setReloading(false);
    stopRoutine("Reload");
    if (bulletByBullet()) forgetReloadProgress();
    fireCameraTrigger("CamIdle", 1.0f);
    if (!bulletByBullet() && now - reloadStartTime > reloadTime * 0.5f && !sprintReloadState) {
        fillMagazine();
        // Marks the completion as spent. movementState clears the mark once the player recovers
        // with no reload running.
        sprintReloadState = true;
        showHudAmmo();
        return;
    }
    if (engine::AudioSource* other = otherfx.get()) other->clip = engine::AudioClip();
    if (!bulletByBullet()) fireWeaponTrigger("Reload");
}

void WeaponBehavior::forgetReloadProgress() {
    // Zero also means that the next bullet by bullet reload inserts its first step without
    // waiting.
    bulletsReloaded = 0;
    // A moment well before the scene's start, so time comparisons against these stamps read as
    // long past.
    reloadStartTime = reloadEndTime = reloadLastStartTime = -16.0f;
}

// The missing rounds from the reserve, or the whole reserve when it is smaller.
void WeaponBehavior::fillMagazine() {
    // With 30 per clip, 12 loaded and 10 in reserve, 18 are needed and 10 taken, leaving 22 and 0.
    // The clamps keep an overfull magazine or a negative reserve from moving rounds backwards.
    bulletsNeeded = std::max(bulletsPerClip - bulletsLeft, 0);
    const int taken = std::min(bulletsNeeded, std::max(ammo, 0));
    bulletsLeft += taken;
    ammo -= taken;
}

void WeaponBehavior::setReloading(bool on) {
    if (Ironsights* sights = IronsightsComponent.get()) sights->reloading = on;
    // Remembers that this weapon raised the flag on the sights, so that onDisable lowers only its
    // own.
    reloadFlagOwned = on;
}

// 7. Whether the movement lets the weapon shoot.
void WeaponBehavior::movementState() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    Ironsights* sights = IronsightsComponent.get();
    // Cleared every frame and raised again only by the two branches that lower the weapon.
    movementBlocked = false;
    if (!walker) return;
    if (walker->hideWeapon) {
        CancelWeaponPull(false);
        hideAnimState = true;
        if (PlayerWeapons* inventory = PlayerWeaponsComponent.get())
            inventory->pullGrenadeState = inventory->grenadeThrownState = inventory->offhandThrowActive = false;
        if (walker->climbing && walker->lowerGunForClimb) {
            if (sights) sights->climbMove = isMeleeWeapon() ? -1.4f : -0.4f;
            canShoot = sprintState = false;
            movementBlocked = true;
        } else {
            // A hidden weapon that is not lowered for a climb still gets canShoot, so canShoot
            // alone does not mean the weapon is out. Code that cares must test hideWeapon too, as
            // reloadState does.
            recover();
        }
        return;
    }
    hideAnimState = false;
    if (sights) sights->climbMove = 0.0f;
    // Any one of these lets the weapon shoot despite a sprint. Being prone is weaker: a held
    // trigger does not override it, so crawling falls through to the input tests below, while
    // lying still ends in the last branch and recovers.
    const bool recovers = (!walker->sprintActive && !walker->prone) || (reloading() && !walker->sprintReload) ||
                          walker->crouched || (aimed() && !isMeleeWeapon()) || walker->cancelSprint ||
                          (!walker->grounded && walker->jumping) || walker->fallingDistance > 0.75f ||
                          (triggerHeld() && !walker->prone);
    if (recovers) {
        // The flag belongs to the reload it was asked for with: a button or walker reload keeps
        // it until it ends, so a cancel past half loses that reload instead of completing it.
        if (!reloading()) sprintReloadState = false;
        recover();
    } else if ((vertical != 0.0f && walker->forwardSprintOnly) || (!walker->forwardSprintOnly && walker->moving) ||
               (horizontal != 0.0f && walker->prone)) {
        // sprintState is true while the weapon is recovered and false while it is lowered.
        // Clearing it here lets the next recover stamp a new recoveryTime.
        sprintState = canShoot = false;
        movementBlocked = true;
    } else {
        recover();
    }
}

void WeaponBehavior::recover() {
    // Only the change from lowered to recovered is stamped. Stamping every frame would keep
    // restarting any delay measured from recoveryTime.
    if (!sprintState) {
        recoveryTime = engine::time();
        sprintState = true;
    }
    canShoot = true;
}

// 8. The sprint pose, shown once when the weapon is lowered for running and ended once.
void WeaponBehavior::sprintPose() {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    PlayerWeapons* inventory = PlayerWeaponsComponent.get();
    const bool ends = canShoot || !walker || walker->hideWeapon || walker->crouched || !walker->proneRisen ||
                      reloading() || walker->cancelSprint || !walker->moving;
    // Leaves when the pose already matches: it should end and is not shown, or should go on and is
    // shown. Each trigger therefore fires once per change.
    if (ends == !sprintAnimState) return;
    if (inventory) inventory->sprintSwitchTime = engine::time();
    sprintAnimState = !ends;
    fireObjectTrigger(ends ? "SprintingReverse" : "Sprinting");
}

// Returns true when the routine was started, not when rounds went in; Reload can still turn the
// request down. A press within fireRate seconds of the last shot, or with the trigger held, is
// refused.
bool WeaponBehavior::CheckForReload() {
    if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip ||
        engine::time() - shootStartTime <= fireRate || triggerHeld())
        return false;
    // Set before the routine starts, so a cancel of this reload finds it and does not fill the
    // magazine.
    sprintReloadState = true;
    startRoutine("Reload");
    return true;
}

// 10. The flashlight follows the view and toggles on its input.
void WeaponBehavior::flashlight() {
    if (!useLight) return;
    engine::Light* spotLight = spot.get();
    if (spotLight && mainCamTransform) {
        engine::Transform& lamp = spotLight->transform();
        const PlayerCharacter* body = PlayerCharacterComponent.get();
        // Aiming uses the camera even in third person. Otherwise the lamp sits behind, above and
        // to the right of the body, and with no body it stays where it was.
        if (!thirdPerson() || aimed()) {
            lamp.setPosition(mainCamTransform->position());
            engine::Quaternion facing = lightBaseObj ? lightBaseObj->rotation() : mainCamTransform->rotation();
            if (flipLightFacing) facing = facing * engine::Quaternion::angleAxis(180.0f, engine::Vector3::up());
            lamp.setRotation(facing);
        } else if (body) {
            const engine::Transform& b = body->transform();
            lamp.setPosition(b.position() - b.forward() * 1.2f + b.up() * 0.5f + b.right() * 0.5f);
            lamp.setRotation(b.rotation());
        }
    }
    const InputControlFPS* in = InputComponent.get();
    if (!in || !(in->flashlightPress || (in->zoomPress && useZoomSwitch))) return;
    if (engine::AudioSource* other = otherfx.get(); other && noammoSnd) other->playOnce(noammoSnd, 1.0f);
    // Flipped once, then copied to cone, spot and point light, so whichever of them exist stay in
    // step.
    lightOn = !lightOn;
    if (engine::Renderer* cone = lightConeMesh.get()) cone->setEnabled(lightOn);
    if (spotLight) spotLight->setEnabled(lightOn);
    if (engine::Light* p = point.get()) p->setEnabled(lightOn);
}

// ---------------------------------------------------------------- the reload routine

engine::Routine WeaponBehavior::Reload() {
    engine::logInfo("Reloading");
    tpsWeaponReloading = true;
    if (engine::Animator* a = WeaponObjAnimatorComponent.get()) a->set("Move", false);
    // Called by name, half a second before reloadTime is up: a 2.5 s reload lowers the flag after
    // 2 s.
    callLater("DeactivateTPSWeaponReload", reloadTime - 0.5f);
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (meleeActive || (walker && walker->hideWeapon)) co_return;
    // Must be read before the camera switches to third person below, because finishReload uses it
    // to decide whether to switch back.
    reloadingFromFPS = !thirdPerson();
    const AutoAssistController* assist = AutoAssistController::instance.get();
    if (reloadToTPS && !(assist && assist->IsFpsMode))
        if (PlayerCameraControl* camera = CameraControlComponent.get()) camera->thirdPersonActive = true;
    const bool runningOff = walker && walker->sprintActive &&
                            (std::abs(walker->inputX) > 0.75f || std::abs(walker->inputY) > 0.75f) &&
                            !walker->cancelSprint && !walker->sprintReload;
    if (engine::timeSinceSceneLoad() < 2.0f || runningOff || ammo <= 0) {
        // Nothing was inserted, but the camera may already have been moved, and finishReload can
        // return it.
        finishReload();
        co_return;
    }
    if (FPSPlayer* player = FPSPlayerComponent.get()) player->zoomed = false;
    const bool magazine = !bulletByBullet();
    if (magazine) {
        if (engine::AudioSource* other = otherfx.get(); other && reloadSnd) other->playOnce(reloadSnd, 1.0f);
        const char* camera = PistolSprintAnim                       ? "CamReloadPistol"
                             : weaponNumber >= 5 && weaponNumber <= 7 ? "CamReloadAK47"
                                                                      : "CamReloadMP5";
        fireCameraTrigger(camera, 1.0f);
        fireWeaponTrigger("Reload");
    }
    setReloading(true);
    reloadStartTime = engine::time();
    burstState = false;
    burstShotsFired = 0;
    // The first bullet by bullet step goes in at once and later ones wait. With 8 per clip, 5
    // loaded and a step of 1, the rounds go in at 0, 1 and 2 times reloadTime.
    if (magazine || bulletsReloaded > 0) co_await engine::waitSeconds(reloadTime);
    // Counted after the wait, since the magazine may have changed meanwhile.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (magazine) {
        setReloading(false);
        fillMagazine();
        finishReload();
        co_return;
    }
    // Bullet by bullet: one step, then the next step's routine, until the magazine is full or the
    // reserve runs out.
    if (bulletsNeeded <= 0) {
        // Reached by the routine started after the closing step, if the magazine is still full
        // once its wait is over.
        setReloading(false);
        bulletsReloaded = 0;
        co_return;
    }
    const int step = reloadStep();
    // The smallest limit wins: 3 missing, a step of 2 and 1 in reserve insert 1.
    const int inserted = std::min({bulletsNeeded, step, std::max(ammo, 0)});
    bulletsLeft += inserted;
    ammo -= inserted;
    // Adds the full step even when fewer rounds went in, so the test for two steps in reloadState
    // counts steps, not rounds.
    bulletsReloaded += step;
    if (ammo <= 0) bulletsReloaded = 0;
    showHudAmmo();
    // The step that fills the magazine (or empties the reserve) is the last one.
    const bool moreSteps = bulletsNeeded > step && ammo > 0;
    startRoutine("Reload");
    fireWeaponTrigger("Reload");
    fireCameraTrigger("CamReloadSingle", 1.0f);
    const bool prone = walker && walker->prone;
    engine::AudioSource* other = otherfx.get();
    if (moreSteps) {
        if (other) other->clip = reloadSnd;
        if (!prone) fireBodyTrigger("ReloadSingle");
    } else {
        if (other) other->clip = reloadLastSnd;
        fireWeaponTrigger("Neutral");
        if (!prone) fireBodyTrigger("ReloadLast");
        if (tpUseShotgunAnims)
            if (engine::Animator* pump = tpShotgunAnim.get()) pump->fire("Pump");
        reloadLastStartTime = engine::time();
        // Has to stay below startRoutine: a routine that runs up to its wait at once would have
        // raised the flag again.
        setReloading(false);
    }
    if (other && other->clip) {
        const float scale = engine::timeScale();
        other->setVolume(1.0f);
        // Follows the time scale so the sound slows with the game: at 0.5 the pitch lies between
        // 0.475 and 0.5.
        other->setPitch(engine::Random::range(0.95f * scale, scale));
        other->play();
    }
    // reloadState measures from here when the next step is due.
    reloadEndTime = engine::time();
}

void WeaponBehavior::finishReload() {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // Back to first person only if the reload began there, the player is not sprinting and
    // userDefinedZoomed is set.
    if (reloadingFromFPS && !(walker && walker->sprintActive) && GameUtils::userDefinedZoomed)
        if (PlayerCameraControl* camera = CameraControlComponent.get()) camera->thirdPersonActive = false;
    showHudAmmo();
}

void WeaponBehavior::DeactivateTPSWeaponReload() { tpsWeaponReloading = false; }

// A weapon put away while its reload ran loses the routine with its object: the shared reload
// flag would stay set and refuse every later shot and reload.
void WeaponBehavior::onDisable() {
    endSniperPress();
    // If only the component was switched off, the object is still active and the reload state is
    // kept.
    if (object().activeInHierarchy()) return;
    if (reloadFlagOwned) setReloading(false);
    forgetReloadProgress();
    barrelSmokeActive = false;  // its routine stopped with the object
}

// ---------------------------------------------------------------- aiming, every late frame

void WeaponBehavior::ShowMeshObjects(bool isActive) {
    for (const engine::Ref<engine::SceneObject>& o : meshObjectsToHideOnZoom)
        if (engine::SceneObject* part = o.get()) part->setActive(isActive);
}

// Compares with the current state first, so setActive runs only when aiming changes.
void WeaponBehavior::UpdateMeshesOnZoom() {
    const bool show = !aimed();
    for (const engine::Ref<engine::SceneObject>& o : ObjectsToHideOnZoom)
        if (engine::SceneObject* part = o.get(); part && part->activeSelf() != show) part->setActive(show);
}

void WeaponBehavior::SetUpWeaponModelRotation() {
    engine::SceneObject* model = weaponRotatoryModel.get();
    if (!model) return;
    const engine::Quaternion target = engine::Quaternion::fromEuler(aimed() ? zoomedModelRotation : defaultModelRotation);
    // Closes a fraction of the remaining angle each frame, about a sixth at 60 frames per second,
    // so the turn starts fast and eases out.
    model->transform().setLocalRotation(
        engine::Quaternion::slerp(model->transform().localRotation(), target, 10.0f * engine::frameTime()));
}

void WeaponBehavior::aimValues() {
    SetUpWeaponModelRotation();
    UpdateMeshesOnZoom();
    if (!meshObjectsToHideOnZoom.empty()) ShowMeshObjects(!aimed());
    const bool tp = thirdPerson();
    if (ChangeSensitivityOnZoomFps)
        zoomSensitivity = tp || !CameraControlComponent ? DefaultZoomSensitivity
                                                        : DefaultZoomSensitivity * zoomSensitivityFPSMultiplier;
    // Judges the reserve, not the loaded rounds: with 30 per clip the argument is true from 30
    // spare rounds down.
    if (!isRPG && !isSniper && !isThrowable && canShooLowAmmoMsg)
        if (PlayerWeapons* inventory = PlayerWeaponsComponent.get()) inventory->ShowLowAmmoMsg(ammo <= bulletsPerClip);
    const bool sprinting = FPSWalkerComponent && FPSWalkerComponent->sprintActive;
    // Fires the trigger only when sprinting starts or stops, not on every late frame.
    if (sprinting != weaponMoveState) {
        weaponMoveState = sprinting;
        fireWeaponTrigger(sprinting ? "Move" : "Idle");
    }
    const bool aimedFirstPerson = aimed() && !tp;
    // The weapon's own crosshair controller comes before the shared instance, and either may be
    // missing.
    CrossHairController* reticle = crossHeirController ? crossHeirController.get() : CrossHairController::instance.get();
    if (reticle) reticle->ShowIronSight(aimedFirstPerson && showIronSightOnZoom, aimedFirstPerson && !showAimingCrosshair);
    zoomFOV = tp ? zoomFOVTPS : zoomFOVFPS;
    // Comes after ShowIronSight so that sprinting has the last word on the reticle.
    if (sprinting && reticle) reticle->ActivateReticle(false);
    // Puts the mesh back at its starting position on every aimed frame, undoing any offset it
    // picked up, unless zoom is blocked.
    if (aimed() && !zoomIsBlock)
        if (engine::SceneObject* mesh = weaponMesh.get()) mesh->transform().setLocalPosition(weaponMeshInitalPos);
}
