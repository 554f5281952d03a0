// The weapon's trigger handling, the fire gate and fire-rate clock, and the shot with its hits.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "player/AppleFall.h"
#include "player/ArrowObject.h"
#include "player/AutoAssistController.h"
#include "player/BreakableObject.h"
#include "player/CrossHairController.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeObject.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/MineExplosion.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/TPSUIController.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

namespace {
// Share of the current animator state that must have played before fireModeButton() takes a press
// or emptyClick() gives its click, so neither cuts into an animation that has just begun.
constexpr float statePastFraction = 0.65f;
// FireOneShot() sets hitCount back to 0, so of a shot with eight pellets in flesh the first three
// get an impact effect and the other five get none.
constexpr float fleshEffectsPerShot = 3;

// The name is turned into an id on the first call and kept in the static, so the per-frame button
// reads do no look-up by name.
engine::InputId sniperFireButton() {
    static const engine::InputId id = engine::inputId("SniperFire");
    return id;
}

// An empty reference is skipped, so callers can fire the bow, shotgun and pistol triggers without
// first asking whether this weapon has that animator.
void fireOn(const engine::Ref<engine::Animator>& animator, const char* trigger) {
    if (engine::Animator* a = animator.get()) a->fire(trigger);
}
}  // namespace

// ---------------------------------------------------------------- small readings

bool WeaponBehavior::thirdPerson() const { return CameraControlComponent && CameraControlComponent->thirdPersonActive; }

bool WeaponBehavior::aimed() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }

bool WeaponBehavior::triggerHeld() const { return InputComponent && InputComponent->fireHold; }

bool WeaponBehavior::readyTimeOver() const { return engine::time() - startTime > readyTimeAmt; }

bool WeaponBehavior::switchRunning() const { return PlayerWeaponsComponent && PlayerWeaponsComponent->switching; }

bool WeaponBehavior::reloading() const { return IronsightsComponent && IronsightsComponent->reloading; }

bool WeaponBehavior::cameraRotating() const { return CameraControlComponent && CameraControlComponent->rotating; }

// True for a weapon that reloads in portions rather than a whole magazine at once. The reload
// gate, the reset in shoot() and the end of an off-hand bash branch on it.
bool WeaponBehavior::bulletByBullet() const { return bulletsToReload != bulletsPerClip; }

// The weapon model's current state has played past `fraction` of its length; a weapon without
// an animator counts as past.
bool WeaponBehavior::stateAnimationPast(float fraction) const {
    const engine::Animator* a = WeaponAnimatorComponent.get();
    if (!a) return true;
    const engine::AnimStateView state = a->currentState(0);
    // An invalid state view counts as past too, so a weapon whose animator has nothing to report
    // is not locked out of its buttons.
    return !state.valid() || state.normalizedTime > fraction;
}

void WeaponBehavior::playOnFirst(const engine::AudioClip& clip) {
    if (engine::AudioSource* first = firefx.get(); first && clip) first->playOnce(clip, 1.0f);
}

engine::Vector3 WeaponBehavior::cameraForward() const {
    return mainCamTransform ? mainCamTransform->forward() : transform().forward();
}

engine::Vector3 WeaponBehavior::cameraPosition() const {
    return mainCamTransform ? mainCamTransform->position() : transform().position();
}

// Where the weapon points, or the camera's forward before the weapon has worked it out.
engine::Vector3 WeaponBehavior::lookDirectionOrCamera() const {
    // The zero vector stands for a direction not worked out yet.
    return weaponLookDirection.sqrMagnitude() > 0.0f ? weaponLookDirection : cameraForward();
}

// The reference is kept once found. While it is empty, each call searches again and passes the
// message along, which is why LookForAutoShoot(), running without a shot, reads the instance
// directly instead.
CrossHairController* WeaponBehavior::crosshair() {
    if (CrossHairController* c = crossHeirController.get()) return c;
    crossHeirController = CrossHairController::instance.find("no reticle feedback from the weapons");
    return crossHeirController.get();
}

// ---------------------------------------------------------------- trigger handling

void WeaponBehavior::triggerHandling() {
    const float now = engine::time();
    sniperButton();
    fireModeButton();
    emptyClick();
    pullAndRelease();
    offhandMelee();
    triggerModes();
    burstRunning();
    if (now - shootStartTime > 0.2f) shooting = false;
    // The count of shots in a row feeds the spread growth in SprayDirection(). At a fireRate of
    // 0.1 it returns to zero once more than 0.3 seconds have passed since the last shot, so
    // sustained fire keeps it growing.
    if (now - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
}

// A press of the sniper button belongs to the weapon that was drawn when it began: a weapon drawn
// under a finger that already holds the button (held across a switch) leaves that press alone,
// its hold and its release, so that it neither raises the scope nor takes a shot nobody aimed.
void WeaponBehavior::sniperButton() {
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    const engine::InputId button = sniperFireButton();
    const bool held = engine::Input::button(button);
    const bool released = engine::Input::buttonReleased(button);
    // Ownership comes with a fresh press or with an idle button. A button already down at the draw
    // gives neither, and its release frame is excluded too, so the weapon takes ownership one
    // frame after that release at the earliest.
    if (!sniperPressOwned) sniperPressOwned = engine::Input::buttonPressed(button) || (!held && !released);
    // Hold time left over while the button is idle means that the release was not seen here, so
    // the hold is ended without a shot.
    if (sniperPressOwned && !held && !released && sniperButtonPressTime > 0.0f) endSniperHold();
    const bool bodyReloading = PlayerCharacterComponent && PlayerCharacterComponent->weaponReloading;
    if (sniperPressOwned && held && !bodyReloading && bulletsLeft > 0) {
        sniperButtonPressTime += engine::frameTime();
        if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) walker->sprintActive = false;
        // A quarter of a second separates a tap from a hold. A tap still fires on release, but
        // does not switch to first person or raise the scope through this branch.
        if (sniperButtonPressTime > 0.25f) {
            if (PlayerCameraControl* camera = CameraControlComponent.get()) camera->thirdPersonActive = false;
            showSniperScope(hud, true);
        }
    }
    if (sniperPressOwned && released) {
        Fire();
        // The shot is asked for first and the view goes back 0.15 seconds later, so a scoped shot
        // is not taken from a camera that has already returned to third person.
        if (!GameUtils::userDefinedZoomed) callLater("DisableScope", 0.15f);
        sniperButtonPressTime = 0.0f;
    }
    // For a sniper the scope follows the camera on every call, whatever the hold above has sent to
    // the HUD: shown in first person, hidden in third.
    if (isSniper) showSniperScope(hud, !thirdPerson());
}

void WeaponBehavior::showSniperScope(GamePlayUIController* hud, bool shown) {
    if (!hud) return;
    hud->ShowSniperScope(shown);
    // Remembers what the HUD was last told, so endSniperPress() knows whether this weapon has a
    // scope to take down. Without a HUD the record stays as it was.
    sniperScopeUp = shown;
}

// A hold of the sniper button that ends without its release reaching this weapon (the weapon put
// away, or the finger lifted while the game was paused): no shot, and the scope the hold raised
// closes as after a release, unless the player zoomed by hand.
void WeaponBehavior::endSniperHold() {
    // Read before the timer is cleared, with the same 0.25 second limit that raises the scope in
    // sniperButton().
    const bool holdScoped = sniperButtonPressTime > 0.25f;
    sniperButtonPressTime = 0.0f;
    if (holdScoped && !GameUtils::userDefinedZoomed) DisableScope();
}

// The weapon put away (a switch): a press of the sniper button still held ends here, and a sniper
// takes down the scope it showed in first person.
void WeaponBehavior::endSniperPress() {
    // Giving up ownership makes the rest of this press count for nothing here until the button has
    // come up. The check on sniperScopeUp at the end catches a scope that endSniperHold() left up,
    // such as one shown without a hold.
    sniperPressOwned = false;
    endSniperHold();
    if (sniperScopeUp) showSniperScope(GamePlayUIController::instance.get(), false);
}

void WeaponBehavior::fireModeButton() {
    const InputControlFPS* in = InputComponent.get();
    if (!in) return;
    if (!in->fireModePress && !in->xboxDpadUpPress) {
        // Letting go of both buttons arms the latch again, so a button kept down changes the mode
        // once and not on each frame.
        fireModeState = true;
        return;
    }
    if (!fireModeState || !canShoot || reloading() || !stateAnimationPast(statePastFraction)) return;
    fireModeState = false;
    // A burst under way and a pull waiting for its release belong to the old mode. Left standing,
    // they could fire a shot after the change.
    burstState = burstHold = false;
    fireOnReleaseState = doReleaseFire = false;
    if (fireModeSelectable) {
        cycleFireMode();
        playOnFirst(noammoSnd);
    }
    engine::logError("Not Ammo Snd Playing");
}

// semi-automatic → burst (with `burstAndAuto`) → automatic → semi-automatic.
void WeaponBehavior::cycleFireMode() {
    // With two or more projectiles the muzzle flash value is 2.0 in each mode that sets it. With
    // one it is 3.5 for semi-automatic and 6.5 for automatic, and entering burst keeps the earlier
    // value: 3.5, 3.5, 6.5 and back to 3.5 over a full cycle.
    const bool pellets = projectileCount >= 2;
    if (semiAuto) {
        semiAuto = false;
        if (burstAndAuto && !burstFire) {
            burstFire = true;
        } else {
            burstFire = false;
            muzzleFlashReduction = pellets ? 2.0f : 6.5f;
        }
    } else if (burstFire && burstAndAuto) {
        burstFire = false;
        muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else {
        burstFire = false;
        semiAuto = true;
        muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    }
}

void WeaponBehavior::emptyClick() {
    const float now = engine::time();
    if (!triggerHeld()) {
        // Releasing the trigger arms the next click and lifts the block that an underwater refusal
        // puts on release weapons.
        cantFireState = true;
        waterFireState = false;
        if (now - oldTimeChecked > 2.0f) {
            // A sample of the audio clock, renewed at most about every two seconds while the
            // trigger is up. fireOnClock() compares it with the current reading, and an equal
            // value tells it that the audio clock has not moved.
            oldTime = engine::Audio::clock();
            oldTimeChecked = now;
        }
        return;
    }
    // The click is for a weapon that reloads and has neither magazine nor reserve left. With
    // meleeIfNoAmmo the same pull may become a bash in offhandMelee(), so it stays silent here.
    if (movementBlocked || !cantFireState || bulletsLeft > 0 || ammo > 0 || !doReload || meleeIfNoAmmo) return;
    if (!stateAnimationPast(statePastFraction)) return;
    playOnFirst(noammoSnd);
    engine::logError("Not Ammo Snd Playing");
    // Clearing cantFireState limits the sound to one click for each pull of the trigger.
    shooting = cantFireState = false;
}

// Runs a weapon that shoots when let go, in three steps over several frames: the pull builds up
// charge, letting go starts the release animation, and releaseTime later doReleaseFire tells
// triggerModes() to call Fire(). Running out of reserve, a bash or a turning camera suspends all
// three.
void WeaponBehavior::pullAndRelease() {
    if (!fireOnRelease || ammo <= 0 || meleeActive || cameraRotating() || hideAnimState) return;
    PlayerWeapons* inventory = PlayerWeaponsComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (inventory && inventory->displayingGrenade) return;
    if (walker && (walker->holdingObject || walker->hideWeapon)) return;
    const float now = engine::time();
    const bool inventoryGrenade = inventory && inventory->GrenadeWeaponBehaviorComponent.get() == this;
    const bool offhandThrow = inventory && inventory->offhandThrowActive;
    // A grenade thrown off-hand is pulled through the inventory's pullGrenadeState. The fire
    // trigger is ignored during such a throw, so it cannot prolong the pull.
    const bool pulled = ((triggerHeld() && !offhandThrow) || (inventoryGrenade && inventory->pullGrenadeState)) &&
                        now - shootStartTime > fireRate && now - releaseTimer > releaseTime;
    if (pulled) {
        fireHoldTimer = std::min(fireHoldTimer + engine::frameTime(), maxHoldTime);
        // The charge runs from 0 to 1: with maxHoldTime 2, half a second of holding gives 0.25. A
        // maxHoldTime of 0 means full charge at once and avoids the division. launchProjectile()
        // uses it for arrow damage, launch force and fuse.
        fireHoldMult = maxHoldTime > 0.0f ? fireHoldTimer / maxHoldTime : 1.0f;
        // Both flags are raised below, so the animations and sound start once per pull.
        // releaseAnimState stays up until the release is finished, which keeps a new pull from
        // starting in between.
        if (!pullAnimState && !releaseAnimState) {
            fireWeaponTrigger("Pull");
            if (tpWeaponAnimType == 6) {
                fireBodyTrigger("BowPull");
                if (!(walker && walker->prone)) fireOn(tpBowAnim, "BowPull");
            }
            if (doCamPullAnim1) fireCameraTrigger("CamMeleeSwingRight", camPullAnimSpeed1);
            if (doCamPullAnim2) fireCameraTrigger("CamSwitch", camPullAnimSpeed2);
            if (engine::AudioSource* other = otherfx.get(); other && pullSnd) other->playOnce(pullSnd, 1.0f);
            pullTimer = now;
            pullAnimState = releaseAnimState = fireOnReleaseState = true;
            doReleaseFire = false;
        }
        const InputControlFPS* in = InputComponent.get();
        // Once the grenade button is up the pull request is dropped. The next frame then no longer
        // counts as pulled and can go on to the release step.
        if (inventoryGrenade && inventory->pullGrenadeState && !(in && in->grenadeHold))
            inventory->pullGrenadeState = false;
    } else if (fireOnReleaseState && now - pullTimer > pullTime && readyTimeOver()) {
        pullAnimState = false;
        releaseTimer = now;
        if (!reloading()) {
            fireWeaponTrigger("Fire");
            if (tpWeaponAnimType == 7) fireBodyTrigger("Throw");
            if (tpWeaponAnimType == 6) fireOn(tpBowAnim, "Release");
            if (doCamReleaseAnim1) fireCameraTrigger("CamMeleeSwingRight", camReleaseAnimSpeed1);
            if (doCamReleaseAnim2) fireCameraTrigger("CamSwitch", camReleaseAnimSpeed2);
        }
        fireOnReleaseState = false;
    }
    // The shot waits for releaseTime after the release animation began, so the projectile leaves
    // with the movement. During a reload the state is cleared but no shot is asked for.
    if (releaseAnimState && !pullAnimState && now - releaseTimer > releaseTime) {
        if (!reloading()) {
            doReleaseFire = true;
            if (engine::AudioSource* other = otherfx.get()) other->stop();
        }
        releaseAnimState = false;
        if (offhandThrow && inventoryGrenade) inventory->grenadeThrownState = true;
    }
}

void WeaponBehavior::offhandMelee() {
    const float now = engine::time();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const InputControlFPS* in = InputComponent.get();
    // Looking down to -70 or below blocks the bash, unless the weapon allows downward melee.
    const bool lookingTooLow = MouseLookComponent && MouseLookComponent->inputY <= -70.0f;
    if (offhandMeleeAttack && in && !(walker && (walker->holdingObject || walker->hideWeapon)) && !cameraRotating() &&
        (allowDownwardMelee || !lookingTooLow)) {
        const bool empty = bulletsLeft <= 0 && ammo <= 0;
        // With magazine and reserve both empty, the fire button counts as a request to bash if
        // meleeIfNoAmmo is set and the weapon is not itself a melee weapon.
        const bool asked = in->meleePress || (in->firePress && meleeIfNoAmmo && !isMeleeWeapon() && empty);
        const PlayerWeapons* inventory = PlayerWeaponsComponent.get();
        if (asked && !meleeActive && now - shootStartTime > fireRate && now - lastMeleeTime > meleeAttackTime &&
            !(inventory && inventory->offhandThrowActive) && fireHoldMult == 0.0f && readyTimeOver() &&
            !(walker && walker->proneMove) && !burstState) {
            // Must be set before Fire(), since the gates read it through meleeRunning() to let a
            // bash past the ammunition, reload, switch and recovery checks.
            meleeActive = true;
            lastMeleeTime = now;
            meleeBlendState = true;
            // Clears the shot times so that the spacing of earlier shots does not hold the bash
            // back. fireOnClock() then moves nextFireTime up to the present. The reload is ended
            // here as well.
            lastFireTime = nextFireTime = 0.0;
            setReloading(false);
            engine::logError("firing from here");
            if (empty) PlayAudioAtPos::PlayClipAt(noammoSnd, transform().position(), 1.0f, 0.0f, 1.0f, 1.0f, 10.0f);
            Fire();
        }
    }
    if (meleeActive && now - lastMeleeTime > meleeAttackTime) {
        meleeActive = false;
        if (bulletByBullet()) meleeBlendState = false;
    }
}

void WeaponBehavior::triggerModes() {
    const bool held = triggerHeld();
    // A release weapon fires on the flag from pullAndRelease(), when the trigger is usually
    // already up. The other kinds need the trigger held and no bash running.
    const bool fires = fireOnRelease ? doReleaseFire && !waterFireState : held && !meleeActive;
    if (!fires) {
        semiState = burstHold = false;
        return;
    }
    if (fireOnRelease) {
        Fire();
    } else if (burstFire) {
        // burstHold outlives the burst while the trigger stays down. With burstShots 3, one long
        // pull gives three shots and then nothing, until a release clears burstHold and allows the
        // next burst.
        if (!burstState && !burstHold) {
            burstState = true;
            burstShotsFired = 0;
        }
        if (burstShotsFired < burstShots) burstHold = true;
    } else if (semiAuto) {
        if (!semiState) {
            // Fire() has to come before the flag, because gateRefuses() turns away a
            // semi-automatic weapon whose semiState is set. The flag is set even if Fire() was
            // refused, so each pull gives one attempt.
            Fire();
            semiState = true;
        }
    } else {
        Fire();
    }
    if (!held) semiState = burstHold = false;
}

// Carries a started burst on after the trigger is let go. Fire() is tried on each call and the
// fire clock spaces the shots. The count rises in FireOneShot(), so refused attempts do not use up
// the burst.
void WeaponBehavior::burstRunning() {
    if (!burstState) return;
    if (!canShoot || reloading() || switchRunning() || !readyTimeOver()) {
        burstState = false;
        burstShotsFired = 0;
        return;
    }
    if (burstShotsFired < burstShots) Fire();
    if (burstShotsFired >= burstShots) burstState = false;
}

// ---------------------------------------------------------------- the gate and the clock

void WeaponBehavior::Fire() {
    if (gateRefuses() || underWaterRefuses()) return;
    if (!reloadGateOpen() || !movementGateOpen()) {
        showHudAmmo();
        return;
    }
    fireOnClock();
}

bool WeaponBehavior::meleeRunning() const { return meleeActive || isMeleeWeapon(); }

bool WeaponBehavior::gateRefuses() {
    if (fireDelayBeforeSprint && currentFireTime > 0.0f) return true;
    if (!meleeRunning()) {
        // A weapon that reloads shoots from its magazine, one that does not shoots straight from
        // the reserve, matching takeRound(). Melee needs neither.
        if (doReload ? bulletsLeft <= 0 : ammo <= 0) return true;
        if (semiAuto && semiState) return true;
    }
    return cameraRotating() || (disableFiring && thirdPerson());
}

bool WeaponBehavior::underWaterRefuses() {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker || !walker->holdingBreath) return false;
    const bool lowered = walker->lowerGunForSwim && walker->swimming;
    // Melee works under water. A gun needs fireableUnderwater and must not be lowered for
    // swimming.
    if (meleeRunning() || (fireableUnderwater && !lowered)) return false;
    if (cantFireState) {
        playOnFirst(noammoSnd);
        cantFireState = false;
        // Keeps a release weapon from firing in triggerModes() until the trigger has been let go.
        // cantFireState limits the click to one per pull, as in emptyClick().
        waterFireState = true;
    }
    return true;
}

bool WeaponBehavior::reloadGateOpen() const {
    if (meleeActive) return true;
    const bool inReload = reloading();
    if (!bulletByBullet()) return !inReload || (!doReload && ammo > 0);
    if (!doReload && ammo > 0) return true;
    if (!inReload) return bulletsLeft > 0;
    // A reload in portions can be broken off by a shot once two portions are in the magazine and
    // reloadTime has passed since reloadEndTime. With a step of 1 that means two rounds. A
    // full-magazine reload has no such way out.
    return bulletsLeft >= 2 * reloadStep() && engine::time() - reloadEndTime > reloadTime;
}

bool WeaponBehavior::movementGateOpen() const {
    const bool melee = meleeRunning();
    const float now = engine::time();
    // A bash, a melee weapon and a release already under way skip the canShoot, switch and
    // recovery checks. Third person skips the recovery check alone. The ready time after startTime
    // binds them all.
    return ((canShoot && !switchRunning()) || doReleaseFire || melee) &&
           (now - recoveryTime > recoveryTimeAmt || thirdPerson() || doReleaseFire || melee) && readyTimeOver();
}

// Fast weapons count on the audio clock, so the shots keep their spacing whatever the frame rate;
// slow ones, a stalled audio clock and slowed time count on the game clock.
void WeaponBehavior::fireOnClock() {
    const double audioNow = engine::Audio::clock();
    double clock = 0.0;
    // An audio clock still at the value sampled by emptyClick() is taken as stalled. A fireRate of
    // 0.3 or more goes to the game clock in any case.
    if (audioNow != oldTime && fireRate < 0.3f) {
        clock = audioNow;
        audioDisabled = false;
    } else {
        clock = engine::time();
        // The two clocks do not count from the same moment, so times noted on the audio clock mean
        // nothing here. They are cleared once, on the change to the game clock.
        if (!audioDisabled) lastFireTime = nextFireTime = 0.0;
        audioDisabled = true;
    }
    time = clock;
    // Attempts before 80 percent of the interval are dropped, which leaves room for a shot to be
    // scheduled a little early. At a fireRate of 0.1 that is 0.08 seconds after lastFireTime.
    if (clock < lastFireTime + 0.8 * fireRate) return;
    // After a pause the due time moves up to the present. Otherwise it would lag behind and the
    // overdue shots would follow each other too closely.
    if (clock > lastFireTime + firingPauseMinimumTime) nextFireTime = clock;
    if (engine::timeScale() < 1.0f && engine::time() - shootStartTime < fireRate) return;
    // A shot may start up to schedulingTime before it is due. With lastFireTime 10.0, nextFireTime
    // 10.1 and schedulingTime 0.02, a frame at 10.085 passes, and on the audio clock its sound is
    // still set for 10.1.
    if (clock > nextFireTime - schedulingTime) shoot();
    showHudAmmo();
}

void WeaponBehavior::shoot() {
    const bool melee = meleeRunning();
    firePitch = engine::Random::range(0.96f, 1.0f);
    if (melee) {
        if (engine::AudioSource* first = firefx.get(); first && meleeSnd) first->playOnce(meleeSnd, fireVol);
    } else if (engine::timeScale() == 1.0f) {
        // On the game clock `nextFireTime` is no time of the audio clock: the sound plays now.
        PlayerAltAutoFireSources(audioDisabled ? engine::Audio::clock() : nextFireTime);
    } else if (const engine::AudioSource* first = firefx.get()) {
        PlayAudioAtPos::PlayClipAt(first->clip, first->transform().position(), fireVol, 1.0f, 1.0f, 1.0f, 10.0f);
    }
    silentShots = melee || initialSilentShots;
    // The due time is stored, not the frame's time, so lateness does not add up: a shot due at 5.0
    // and fired at 5.03 with a fireRate of 0.1 makes the next one due at 5.1.
    // PlayerAltAutoFireSources() needs the old value, so it runs before this.
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;
    if (bulletByBullet()) {
        bulletsReloaded = 0;
        // Puts the reload times far in the past, so that what the broken-off reload left behind
        // does not hold up later time checks.
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16.0f;
    }
    meleeShot = melee;
    offhandMeleeShot = meleeActive;
    // A shot routine still waiting, such as a swing before its cast, is dropped so that two do not
    // run at once. The two melee flags are set beforehand because the routine reads them when it
    // starts.
    stopRoutine("FireOneShot");
    startRoutine("FireOneShot");
    stopRoutine("Reload");
    setReloading(false);
    if (engine::AudioSource* other = otherfx.get()) other->clip = engine::AudioClip();
    if (!melee) {
        ++bulletsJustFired;
        startRoutine(MuzzFlash());
        if (spawnShell) startRoutine(SpawnShell());
    }
    if (!(FPSWalkerComponent && FPSWalkerComponent->holdingObject)) {
        // Starts the times behind the `shooting` flag, the reset of bulletsJustFired and the
        // spacing of bashes and pulls. Clearing doReleaseFire uses up the release, so one pull
        // gives one shot.
        shootStartTime = engine::time();
        shooting = true;
        doReleaseFire = false;
    }
}

void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    engine::AudioSource* first = firefx.get();
    engine::AudioSource* third = autoFireAsource2.get();
    if (first) first->clip = fireSnd;
    if (third) third->clip = fireSnd;
    // The two sources take turns, so a shot scheduled ahead does not go to the source that the
    // previous shot was given.
    engine::AudioSource* chosen = curAutofireAsource ? first : third;
    if (chosen) {
        chosen->setVolume(fireVol);
        chosen->playAt(playTime);
    }
    curAutofireAsource = !curAutofireAsource;
}

// ---------------------------------------------------------------- the shot

engine::Routine WeaponBehavior::FireOneShot() {
    const bool offhand = offhandMeleeShot;
    const bool melee = meleeShot || offhand;
    const bool tp = thirdPerson();
    if (bulletsLeft > 0 && tp) {
        if (engine::Light* light = muzzleLightComponentTPS.get()) {
            light->intensity = 10.0f;
            light->setEnabled(true);
        }
    }
    if (engine::SceneObject* beam = TPBeamProjectile.get()) {
        beam->setActive(true);
        engine::message(*beam, "PlayIt");
    }
    if (offhand && FPSWalkerComponent && FPSWalkerComponent->sprintActive) co_await engine::waitSeconds(0.15f);
    if (isSniper)
        if (TPSUIController* aimButtons = TPSUIController::instance.get()) aimButtons->PlaySniperShakeUI();
    if (bulletsLeft > 0) {
        engine::ParticleSystem* flash = (tp ? TPMuzzleFlash : FPMuzzleFlash).get();
        if (flash) flash->play(false);
        if (CrossHairController* reticle = crosshair()) reticle->ActivateReticle(true);
    }
    hitCount = 0;
    if (melee) {
        meleeSwing(offhand);
        // The cast comes after the swing has had time to reach the target. A round, by contrast,
        // is taken and traced without a wait.
        co_await engine::waitSeconds(offhand ? offhandMeleeDelay : thirdPerson() ? tpMeleeSwingDelay : meleeSwingDelay);
    } else {
        if (useWeaponKick) {
            CameraShakeOnFire();
            WeaponKick();
            fireWeaponTrigger("Fire");
        }
        takeRound();
        if (burstState) ++burstShotsFired;
        fireBodyTrigger("Fire");
        if (tpUseShotgunAnims) fireOn(tpShotgunAnim, "Pump");
        fireOn(tpPistolAnim, "Fire");
    }
    // Read again because the view may have changed during the waits above.
    const bool tpNow = thirdPerson();
    // Ninety percent of the distance from camera to player: with the camera 3 units away, bullet
    // rays and projectiles start 2.7 units in front of it, beyond most of what lies between camera
    // and player.
    const float tpOffset = tpNow && playerObj ? (cameraPosition() - playerObj->transform().position()).magnitude() * 0.9f
                                              : 0.0f;
    for (int pellet = 0; pellet < projectileCount; ++pellet) {
        direction = SprayDirection();
        // In third person the line runs from 0.8 above the player's position to a point on the
        // camera's line of sight. The camera's forward plus the spray direction is about two units
        // long when they agree, so that point lies about 40 units out.
        if (tpNow && playerObj) {
            const engine::Vector3 from = playerObj->transform().position() + playerObj->transform().up() * 0.8f;
            const engine::Vector3 to = cameraPosition() + (cameraForward() + direction) * 20.0f;
            lookDirection = (to - from).normalized();
        }
        // Pool index 0 means no projectile, so the shot is a ray or a melee cast. A bash takes
        // this way even on a weapon that launches projectiles.
        if (projectilePoolIndex == 0 || offhand) {
            if (melee) {
                meleeCast(offhand, tpNow);
                // A bash strikes once, however many pellets the weapon fires.
                if (offhand) break;
            } else {
                bulletRays(tpNow, tpOffset);
                if (useTracers) startRoutine(EmitTracers(direction));
            }
        } else {
            launchProjectile(tpNow, tpOffset);
        }
    }
}

// A melee swing alternates sides; the off-hand bash always swings from the left.
void WeaponBehavior::meleeSwing(bool offhand) {
    const bool backstab = FPSPlayerComponent && FPSPlayerComponent->canBackstab;
    // A possible backstab forces the right swing. The off-hand bash leaves swingSide alone, so the
    // alternation goes on where it stopped.
    if ((!swingSide && !backstab) || offhand) {
        fireCameraTrigger("CamMeleeSwingLeft", 1.6f);
        if (offhand) {
            fireWeaponTrigger("Melee");
            fireBodyTrigger("OffhandMelee");
        } else {
            fireWeaponTrigger("MeleeSwingLeft");
            fireBodyTrigger("SwingLeft");
            swingSide = true;
        }
    } else {
        fireCameraTrigger("CamMeleeSwingRight", 1.7f);
        fireWeaponTrigger("MeleeSwingRight");
        fireBodyTrigger("SwingRight");
        swingSide = false;
    }
}

// One round from the magazine, or from the reserve for a weapon that does not reload.
void WeaponBehavior::takeRound() {
    if (doReload)
        bulletsLeft = std::max(bulletsLeft - 1, 0);
    else
        ammo = std::max(ammo - 1, 0);
}

// Picks a random direction around the weapon's forward axis. The spread is a sideways offset
// against a forward part of 1, so the result is slightly longer than one unit, and the ray casts
// normalise theirs before use.
engine::Vector3 WeaponBehavior::SprayDirection() {
    const float m = isSniper || meleeActive || !thirdPerson() ? 1.0f : shotSpreadMultiTPS;
    const bool selectableSemi = fireModeSelectable && semiAuto;
    float spread = 0.0f;
    // Aiming divides the spread by 3, or by 5 in selectable semi-automatic mode. From the hip that
    // mode halves it. With shotSpread 0.06 and no third-person factor, aimed semi-automatic fire
    // gives 0.012, and crouching brings it to 0.009.
    if (aimed() && !isMeleeWeapon())
        spread = m * shotSpread / (selectableSemi ? 5.0f : 3.0f);
    else
        spread = m * shotSpread * (selectableSemi ? 0.5f : 1.0f);
    shotSpreadAmt = spread * (FPSWalkerComponent && FPSWalkerComponent->crouched ? 0.75f : 1.0f);
    float growth = 1.0f;
    // A growth setting of 0 or less would divide the exponent by nothing: the spread stays.
    if (useRecoilIncrease && aimDirRecoilIncrease > 0.0f) {
        // Up to shotsBeforeRecoil the factor is a flat 1.2, after that it grows with the run of
        // shots. With shotsBeforeRecoil 4 and aimDirRecoilIncrease 2.4 the exponent is 0.5, so a
        // count of 7 gives the square root of 4, which is 2.
        growth = bulletsJustFired > shotsBeforeRecoil
                     ? std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1), 1.2f / aimDirRecoilIncrease)
                     : 1.2f;
    }
    const float r1 = engine::Random::value();
    const float r2 = engine::Random::value();
    const float reach = growth * shotSpreadAmt;
    // Each random value from 0 to 1 becomes an offset from plus to minus `reach`, so the pattern
    // fills a square rather than a circle.
    return transform().transformDirection({reach * (1.0f - 2.0f * r1), reach * (1.0f - 2.0f * r2), 1.0f});
}

void WeaponBehavior::meleeCast(bool offhand, bool tp) {
    rangeAmt = offhand ? offhandMeleeRange : range;
    // A capsule radius of 0.5, also used when there is no capsule, gives a sweep 0.15 in radius.
    const float radius = 0.3f * (capsule ? capsule->radius() : 0.5f);
    const float heightMod = FPSWalkerComponent ? FPSWalkerComponent->playerHeightMod : 0.0f;
    const engine::QueryOptions options{bulletMask};
    const engine::Vector3 from = cameraPosition();
    engine::Hit hit;
    if (tp) {
        const engine::Vector3 ahead = cameraForward();
        const float zoom = CameraControlComponent ? CameraControlComponent->zoomDistance : 0.0f;
        // The wide sweep goes first so that a near miss still connects, and the thin ray is tried
        // if it finds nothing. The zoom distance is added because the camera stands behind the
        // player. The height bonus lengthens the sweep but not the ray.
        if (engine::Physics::sweepSphere(from, radius, ahead, hit, rangeAmt + zoom + rangeAmt * heightMod * 0.5f,
                                         options) ||
            engine::Physics::castRay(from, ahead, hit, rangeAmt + zoom, options))
            HitObject(hit, ahead, false);
        return;
    }
    const engine::Vector3 along = (lookDirectionOrCamera() + direction).normalized();
    if (engine::Physics::sweepSphere(from, radius, along, hit, rangeAmt + rangeAmt * heightMod * 0.5f, options) ||
        engine::Physics::castRay(from, along, hit, rangeAmt, options))
        HitObject(hit, direction, false);
}

void WeaponBehavior::bulletRays(bool tp, float tpOffset) {
    const engine::QueryOptions options{bulletMask};
    engine::Hit hit;
    if (tp && playerObj) {
        const engine::Vector3 from = playerObj->transform().position() + playerObj->transform().up() * 0.8f;
        // The line from the player's body decides first: if nothing is in range along it, the
        // pellet hits nothing and the camera ray is not cast.
        if (!engine::Physics::castRay(from, lookDirection, hit, range, options)) return;
        // Something closer than 1.5 units takes the hit directly, so the player cannot shoot past
        // cover at arm's length that the camera sees over.
        if (hit.distance < 1.5f) {
            HitObject(hit, lookDirection, false);
            return;
        }
        const engine::Vector3 along = cameraForward() + direction;
        if (engine::Physics::castRay(cameraPosition() + cameraForward() * tpOffset, along.normalized(), hit, range,
                                     options))
            HitObject(hit, along, false);
        return;
    }
    const engine::Vector3 aimed = lookDirectionOrCamera() + direction;
    const bool deadZone = MouseLookComponent && MouseLookComponent->dzAiming;
    // With dead-zone aiming the weapon can point away from the view's centre, so its own direction
    // is added to the ray. Without it the spray direction alone steers the ray. The push on the
    // target uses `aimed` in both cases.
    const engine::Vector3 along = (deadZone ? aimed : direction).normalized();
    if (engine::Physics::castRay(cameraPosition(), along, hit, range, options)) HitObject(hit, aimed, false);
}

void WeaponBehavior::launchProjectile(bool tp, float tpOffset) {
    const bool deadZone = MouseLookComponent && MouseLookComponent->dzAiming;
    const float ahead = tp ? tpOffset : deadZone ? 0.5f : projSpawnForward;
    ZirObjectPool* pool = ZirObjectPool::instance.get();
    const engine::Quaternion rotation = mainCamTransform ? mainCamTransform->rotation() : transform().rotation();
    engine::Ref<engine::SceneObject> launched =
        pool ? pool->SpawnPooledObj(projectilePoolIndex, cameraPosition() + cameraForward() * ahead, rotation)
             : engine::Ref<engine::SceneObject>();
    if (!launched) return;  // an empty or unknown pool entry launches nothing
    projectile = launched;
    // Without this the projectile, which starts close to the player, could collide with the
    // player's own capsule.
    if (engine::CapsuleCollider* own = capsule.get())
        if (engine::Collider* body = launched->find<engine::Collider>()) engine::Physics::ignorePair(*body, *own);
    if (ArrowObject* arrow = launched->find<ArrowObject>()) {
        arrow->InitializeProjectile();
        arrow->damageAddAmt = arrow->damageAdd * fireHoldMult;
        arrow->velFactor = fireHoldMult;
        arrow->objectPoolIndex = projectilePoolIndex;
        const engine::Camera* main = engine::Camera::main();
        const bool nearCamera = (main && main->nearClip < 0.1f) || tp;
        arrow->visibleDelay = nearCamera && !deadZone ? 0.2f : 0.0f;
    }
    projBody = launched->find<engine::RigidBody>();
    if (engine::RigidBody* body = projBody.get()) {
        // A pooled object can still carry the motion of its last flight, which would add to the
        // new impulse.
        body->setVelocity({});
        body->setSpin({});
        // With projectileForce 30, minimumProjForce 5 and a charge of 0.5 the force is 20. The
        // minimum lets even a brief pull launch something.
        projectileForceAmt = pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
        body->push((tp ? cameraForward() : direction) * projectileForceAmt, engine::ForceKind::Impulse);
        if (projRotUp > 0.0f || projRotSide > 0.0f) {
            body->setMaxSpin(10.0f);
            body->twistLocal(engine::Vector3::up() * engine::Random::range(projRotSide, 1.5f * projRotSide),
                             engine::ForceKind::Impulse);
            body->twistLocal(engine::Vector3::right() * engine::Random::range(projRotUp, 1.5f * projRotUp),
                             engine::ForceKind::Impulse);
        }
    }
    if (GrenadeObject* grenade = launched->find<GrenadeObject>())
        grenade->fuseTimeAmt = fuseTime * (1.0f - fireHoldMult) + 0.2f;
    // Cleared last, after arrow damage, launch force and fuse have read the charge. offhandMelee()
    // also waits for a charge of zero before it allows a bash.
    fireHoldTimer = fireHoldMult = 0.0f;
}

// ---------------------------------------------------------------- hits

void WeaponBehavior::HitObject(const engine::Hit& hit, engine::Vector3 dir, bool) {
    engine::Collider* struck = hit.collider.get();
    if (!struck) return;
    // A launcher's ray serves to find the target point. The struck object gets no push, damage or
    // impact effect from here.
    if (isRPG) {
        launchRocket(hit);
        return;
    }
    // A paused game has no physics step to spread the push over.
    if (engine::RigidBody* body = hit.rigidbody.get(); body && body->useGravity() && engine::fixedStep() > 0.0f)
        body->pushAt(dir * (static_cast<float>(force) / (engine::fixedStep() * 100.0f)), hit.point);
    damageAmt = offhandMeleeShot ? offhandMeleeDamage : damage;
    engine::SceneObject& o = struck->object();
    switch (o.layer()) {
        case 0: hitProps(o); break;
        case 1:
            if (BreakableObject* breakable = o.find<BreakableObject>()) {
                breakable->ApplyDamage(damageAmt);
                refreshHitTime();
            }
            break;
        case 13:
        case 19: hitCharacters(o, dir); break;
        default: break;
    }
    if (!TPBeamProjectile) hitEffects(hit, meleeShot || offhandMeleeShot);
}

void WeaponBehavior::refreshHitTime() {
    if (FPSPlayer* player = FPSPlayerComponent.get()) player->UpdateHitTime();
}

void WeaponBehavior::hitProps(engine::SceneObject& o) {
    if (AppleFall* apple = o.find<AppleFall>()) {
        apple->ApplyDamage(damageAmt);
        refreshHitTime();
    }
    // The first component found in this order takes the damage, so an object with several of these
    // is hit once. The AppleFall check above stands apart and can add to it. Hit time is refreshed
    // just for objects that took damage.
    if (BreakableObject* breakable = o.find<BreakableObject>())
        breakable->ApplyDamage(damageAmt);
    else if (ExplosiveObject* explosive = o.find<ExplosiveObject>())
        explosive->ApplyDamage(damageAmt);
    else if (MineExplosion* mine = o.find<MineExplosion>())
        mine->ApplyDamage(damageAmt);
    else
        return;
    refreshHitTime();
}

void WeaponBehavior::hitCharacters(engine::SceneObject& o, engine::Vector3 dir) {
    engine::Ref<engine::Transform> attacker = playerObj ? engine::Ref<engine::Transform>(playerObj->transform())
                                                        : engine::Ref<engine::Transform>();
    const engine::Vector3 from = cameraPosition();
    AIDamageComponent* health = o.find<AIDamageComponent>();
    const AIMotorController* motor = o.find<AIMotorController>();
    // Whole-body damage needs an active motor on the struck object itself. A LocationDamage part
    // below reaches its enemy through AIComponent instead and leaves out faction 1.
    if (health && motor && motor->isActiveAndEnabled()) {
        health->ApplyDamage(damageAmt, dir, from, attacker, true, false, {}, 0.0f, HitBodyType::Body, false, 0);
        refreshHitTime();
    }
    if (LocationDamage* part = o.find<LocationDamage>()) {
        const AIMotorController* enemy = part->AIComponent.get();
        if (enemy && enemy->isActiveAndEnabled() && enemy->factionNum != 1) {
            part->ApplyDamage(damageAmt, dir, from, attacker, true, false, HasSpecialKillEffect, KillEffectID);
            refreshHitTime();
        }
    }
    // The marker answers each hit on the character layers, whether or not damage was dealt.
    if (CrossHairController* reticle = crosshair()) reticle->ActivateHitMarker();
}

void WeaponBehavior::hitEffects(const engine::Hit& hit, bool melee) {
    WeaponEffects* effects = WeaponEffectsComponent.get();
    engine::Collider* struck = hit.collider.get();
    if (!effects || !struck) return;
    if (struck->object().compareTag("Flesh")) {
        if (++hitCount <= fleshEffectsPerShot)
            effects->ImpactEffects(*struck, hit.point - cameraForward() * 0.2f, false, melee, hit.normal);
        return;
    }
    effects->ImpactEffects(*struck, hit.point, false, melee, hit.normal);
    // A trigger volume has no visible surface of its own, so it gets the impact effect but no
    // bullet mark.
    if (!struck->isTrigger() && effects->showBulletHitMarks) effects->BulletMarks(hit, melee);
}

// The rocket flies from the third-person muzzle towards the hit and does its own damage.
void WeaponBehavior::launchRocket(const engine::Hit& hit) {
    const engine::Vector3 at = TPMuzzleFlash ? TPMuzzleFlash->transform().position() : origin;
    engine::Ref<engine::SceneObject> rocket;
    if (const engine::SceneObject* prefab = RpgPrefab.get())
        rocket = engine::create(*prefab, at, engine::Quaternion::identity());
    else if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
        rocket = pools->GetPrefab(static_cast<int>(ImpactObjects::Laucher));
    // With no prefab and no pool, or nothing from the pool, no rocket flies.
    engine::SceneObject* flying = rocket.get();
    if (!flying) return;
    flying->transform().setPosition(at);
    flying->transform().lookAt(hit.point);
    // Activated last, so that a rocket from the pool is already in place and turned to its target
    // when it comes to life.
    flying->setActive(true);
}

// ---------------------------------------------------------------- automatic shooting and the scope

void WeaponBehavior::LookForAutoShoot() {
    const InputControlFPS* in = InputComponent.get();
    const bool grenadeHeld = in && in->grenadeHold;
    const bool dead = FPSPlayerComponent && FPSPlayerComponent->IsDead();
    // Snipers, launchers and thrown weapons do not shoot by themselves unless CanAutoFire allows
    // it.
    const bool kindAllowed = CanAutoFire || !(isSniper || isRPG || isThrowable);
    if (grenadeHeld || dead || !kindAllowed) {
        GameUtils::InAutoShootTargetAim = false;
        if (grenadeHeld) shooting = false;
        return;
    }
    engine::Hit hit;
    // The tint is the look-up's own feedback: a reticle still to arrive (with the HUD's scene) is
    // no fault yet; shots report a missing one.
    CrossHairController* reticle = crossHeirController ? crossHeirController.get() : CrossHairController::instance.get();
    if (!engine::Physics::castRay(cameraPosition(), cameraForward(), hit, range, engine::QueryOptions{autoShootLayer}) ||
        !hit.collider) {
        // Nothing under the crosshair: the aim holds no enemy, so the walker's automatic sprint may
        // run again (a kept flag would block it after the aim left a target for open sky).
        if (reticle) reticle->TargetDetected(false);
        GameUtils::InAutoShootTargetAim = false;
        return;
    }
    LocationDamage* part = hit.collider->object().find<LocationDamage>();
    locationDamageAutoShoot = part;
    if (reticle) reticle->TargetDetected(part != nullptr);
    if (part) {
        const AIMotorController* enemy = part->AIComponent.get();
        const AIDamageComponent* health = enemy ? enemy->CharacterDamageComponent.get() : nullptr;
        // The motor's own link to its health is preferred, and the component search is the
        // fallback. A target without either still counts as alive below.
        if (enemy && !health) health = enemy->object().find<AIDamageComponent>();
        if (!enemy || enemy->factionNum == 1 || (health && health->hitPoints < 1)) return;
        if (AutoAssistController::canAutoShoot) {
            // A paused game shoots nothing, although the audio clock runs on.
            if (readyTimeOver() && engine::timeScale() > 0.0f) Fire();
            currentFireState = 0.2f;
            GameUtils::InAutoShootTargetAim = true;
            return;
        }
    }
    // Reached when the ray struck something that is no character part, or when automatic shooting
    // is switched off.
    GameUtils::InAutoShootTargetAim = false;
}

// Ends a scoped hold by returning the camera to third person and hiding the scope. sniperButton()
// schedules it by its name as a string, so a rename has to be made there too.
void WeaponBehavior::DisableScope() {
    if (PlayerCameraControl* camera = CameraControlComponent.get()) camera->thirdPersonActive = true;
    showSniperScope(GamePlayUIController::instance.find(), false);
}
