/*
 * Runs the cover player's guns. Each frame fades the camera shake and muzzle light, picks the held
 * and holstered gun from the slot, runs the fire loop, places both guns and last pushes the aim
 * placements back by the recoil. A shot travels from the fire loop through `Fire`, or straight
 * from `SniperFire`, into `SpawnBullet`, which loads a pooled bullet with what its arrival needs
 * or lets the kill camera take over the kill. Both ways share `ShowShot`, the ammunition and
 * `weaponInfo`, which is filled once and so may belong to another gun than the one in the hands.
 */
#include "missions/coverplayer/WeaponControl.h"

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/LevelWeaponType.h"
#include "missions/Projectile.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/CrossHairController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

// Operations with more than one argument are called directly; the rest are also reached by name
// (animation events, scene bindings, delayed calls).
ENGINE_METHODS(WeaponControl, SwitchWeapon, SniperFire, RevertSniperFireRate, FistOn, FistOff,
               ActivateLauncherBullet, DisableLauncherBullet, ThrowGrenade, DeactivateGrenadeLayer)
// Every reference a template may point inside itself (clones remap these), and the numbers the
// level setups write; the links taken at wake and the state are left out (the table holds 40).
ENGINE_FIELDS(WeaponControl, inputControl, grenadeController, FistDamage, LauncherBullet, CurrentSlot, CurrentGun,
              HolsterGun, Rifle, Pistol, weaponInfo, HandPos, RiflePlaceHip, RiflePlaceHolster, RiflePlaceAimLHS,
              RiflePlaceAimRHS, RiflePlaceBlindFire, RiflePlaceBlindFireLHS, PistolPlaceHip, PistolPlaceHolster,
              PistolPlaceAimLHS, PistolPlaceAimRHS, PistolPlaceCover, PistolPlaceBlindFire, PistolPlaceBlindFireLHS,
              BlockedPos, BlockedPosLHS, slowmoBulletLaunchPosition, onSniperFire, customMuzzleFlash,
              customMuzzleFlashback, fireLight, firingCamera, bulletSpeed, damage, fireDelay, shakeIntensity,
              shakeTime, currentShakeTime, blastshake, reloadCancelsZoom)
ENGINE_EXECUTION_ORDER(WeaponControl, -20)

namespace {

using Kind = Enums::WeaponTypeCast;

// Shake times run out five times faster than the clock: a shake of 0.2 lasts 0.04 s of game time,
// one of 0.5 lasts 0.1 s.
constexpr float shakeFallPerSecond = 5.0f;
constexpr float firingPoseReady = 0.5f;  // "FireFree" above it: the firing pose is held
constexpr float emptyClickVolume = 1.0f;
constexpr float sniperShotVolume = 1.0f;
constexpr float flatSound = 0.0f;  // spatial blend
// Counted by a delayed call in game time, so slow motion stretches the pause and a time scale of 0
// keeps the rifle unready.
constexpr float sniperReloadSeconds = 0.35f;
constexpr float busyThreshold = 0.1f;  // "BZWep" or "ParkourState" above it: a busy animation plays
constexpr float aimEasePerSecond = 14.0f;
constexpr float easePerSecond = 15.0f;
constexpr float turnEasePerSecond = 10.0f;

// Passes a missing link on as null, so a level without one of the two guns gets an empty
// `CurrentGun` or `HolsterGun`, which the placement code skips.
engine::Ref<engine::SceneObject> objectOf(const engine::Ref<engine::Transform>& t) {
    return t ? engine::Ref<engine::SceneObject>(&t->object()) : engine::Ref<engine::SceneObject>();
}

}  // namespace

// A link that is not found stays null and the rest copes with it: without an animator every
// parameter reads as 0, so the firing pose is never reached; without AnimStates the gun is left
// where it is.
void WeaponControl::onWake() {
    AS_Script = find<AnimStates>();
    IK_Script = find<IKControl>();
    anim = find<engine::Animator>();
}

// ------------------------------------------------------------------------------------ each frame

void WeaponControl::onFrame() {
    // Comes before the fire loop, so a shake started by a shot in this frame keeps its full time
    // until the next one.
    Shake();
    if (fireLight)
        fireLight->intensity = std::max(0.0f, fireLight->intensity - engine::frameTime() * lightDropSpeed);

    // A slot other than 0 or 1 matches neither branch and keeps last frame's guns; PlaceGuns then
    // resets it to 0, and the pistol is taken up one frame later.
    if (CurrentSlot == 0) {
        HolsterGun = objectOf(Rifle);
        CurrentGun = objectOf(Pistol);
    } else if (CurrentSlot == 1) {
        CurrentGun = objectOf(Rifle);
        HolsterGun = objectOf(Pistol);
    }
    // Once filled, this stays: a slot change swaps the gun in the hands, while ammunition, recoil,
    // fire rate and muzzle still come from the gun found first.
    if (!weaponInfo && CurrentGun) weaponInfo = CurrentGun->find<WeaponInfo>();

    // While the aim is blocked the whole loop stands still, so neither the count of the held pose
    // nor the recoil recovery moves on.
    if (!(useAimBlock && BlockedAim)) FireLoop();
    PlaceGuns();
    // Runs after the guns were placed, so a gun takes up this kick when it is next moved to its
    // placement. The recoil value is negative after a shot: −0.1 pushes the placements to +0.1 on
    // their local x axis.
    if (CurrentGun && weaponInfo) {
        // Recoil: the aim and blind-fire placements sit at local zero and are pushed back.
        const engine::Vector3 kick{-weaponInfo->currentRecoilZPos, 0.0f, 0.0f};
        for (const engine::Ref<engine::Transform>* p :
             {&RiflePlaceAimLHS, &RiflePlaceAimRHS, &PistolPlaceAimLHS, &PistolPlaceAimRHS, &RiflePlaceBlindFireLHS,
              &RiflePlaceBlindFire, &PistolPlaceBlindFireLHS, &PistolPlaceBlindFire})
            if (*p) (*p)->setLocalPosition(kick);
    }
}

// Ends a running shake. The camera's noise is zeroed only in the frame the time runs out, and
// `blastshake` is cleared there too, which lets shots shake the camera again.
void WeaponControl::Shake() {
    if (currentShakeTime <= 0.0f) return;
    currentShakeTime -= shakeFallPerSecond * engine::frameTime();
    if (currentShakeTime > 0.0f) return;
    if (firingCamera) firingCamera->noiseAmplitudeGain = 0.0f;
    currentShakeTime = 0.0f;
    blastshake = false;
}

// One frame of the trigger. A release is handled first, then the pose decides: not ready clears
// the spray, ready but too short waits, and ready long enough fires as often as `fireRate` allows.
// The two early returns leave before the recoil recovery at the end, so the gun stays pushed back
// while the pose is held without a shot being due to fire.
void WeaponControl::FireLoop() {
    if (!weaponInfo || !inputControl) return;
    WeaponInfo& gun = *weaponInfo;
    const Kind kind = LevelWeaponType(menueStats);
    const bool machineGun = kind == Kind::MachineGun;
    const bool firing = inputControl->fire;
    const float dt = engine::frameTime();
    auto play = [](const engine::Ref<engine::AudioSource>& s) {
        if (s) s->play();
    };
    auto stop = [](const engine::Ref<engine::AudioSource>& s) {
        if (s) s->stop();
    };

    if (gun.miniGinLoopSound) gun.miniGinLoopSound->setPitch(engine::timeScale());

    // Letting go restarts the wait. The sounds change only if a burst or its spin-up had begun,
    // which `previouslyFiring` remembers, so the outro plays once per release and not in each idle
    // frame.
    if (!firing) {
        currentFireDelay = 0.0f;
        if (previouslyFiring) {
            previouslyFiring = false;
            if (machineGun) {
                play(gun.miniGunOutroSound);
                stop(gun.miniGinLoopSound);
                introSFxStarted = false;
                miniFireStarted = false;
            }
        }
    }

    // Called ahead of the pose check, so the barrel turns as soon as fire is held and slows down
    // in frames without it.
    if (machineGun) gun.RotateMiniGunBarrel(firing);

    // A lowered gun loses its spray and goes on to the recoil recovery below; the next burst
    // starts straight.
    if (AnimatorFloat("FireFree") <= firingPoseReady) {
        gun.XRotation = 0.0f;
        gun.YRotation = 0.0f;
    } else {
        // With `fireDelay` 3 at 60 frames per second the count reaches 3 after 180 frames, and
        // `<=` holds the shot back until the 181st. With 0 the first frame already passes.
        currentFireDelay += dt;
        if (currentFireDelay <= fireDelay) {  // the pose is held, not long enough yet
            // The spin-up sounds once per wait: the flag falls again with the first round or on
            // release. Setting `previouslyFiring` makes a release during the spin-up play the
            // outro as well.
            if (machineGun && !introSFxStarted && firing) {
                introSFxStarted = true;
                play(gun.miniGunIntroSound);
                stop(gun.miniGunOutroSound);
                previouslyFiring = true;
            }
            return;
        }
        // The count restarts each frame without fire, so only a wait shorter than a frame could
        // pass without it: aiming alone never fires.
        if (!firing) return;
        const float now = engine::time();
        // `fireRate` is the gap in seconds between shots, not shots per second: 0.7 gives one
        // about every 42 frames at 60 frames per second.
        if (now > gun.nextFire) {
            const bool empty = gun.AmmoLeft < 1;
            if (!empty) {
                // The ray is cast before the spray is advanced, so a round flies where the muzzle
                // points now and its own spray can affect later rounds only.
                Fire(kind);
                gun.currentRecoilZPos -= gun.recoilAmount;
                gun.BulletSpray();
            }
            // Set for an empty magazine too, which spaces the clicks like shots; a refill right
            // after a click still waits out the gap.
            gun.nextFire = now + gun.fireRate;
            if (empty) {
                PlaySound(gun.EmptyShot, transform().position(), emptyClickVolume);
                stop(gun.miniGinLoopSound);
                if (machineGun) {
                    play(gun.miniGunOutroSound);
                    miniFireStarted = false;
                }
            } else {
                if (machineGun) {
                    // The loop is started once and then left running; restarting it with each
                    // round would cut it back to its beginning.
                    if (!miniFireStarted) {
                        play(gun.miniGinLoopSound);
                        miniFireStarted = true;
                    }
                    previouslyFiring = true;
                    introSFxStarted = false;
                    if (gun.miniGinLoopSound) gun.miniGinLoopSound->setPitch(engine::timeScale());
                } else if (kind == Kind::Rifle) {
                    PlaySound(gun.gunShot, transform().position(), AudioVolume);
                }
                gun.AmmoLeft -= 1;
                ShowAmmo(gun);
            }
        }
    }

    // Eases the recoil back to zero; `currentRecoilZPosV` carries the speed from frame to frame
    // and must not be reset in between.
    gun.currentRecoilZPos =
        engine::mathf::smoothDamp(gun.currentRecoilZPos, 0.0f, gun.currentRecoilZPosV, gun.recoilRecoverTime, dt);
    if (AS_Script && !AS_Script->Aiming) currentFireDelay = 0.0f;  // blind fire waits again after each shot
}

// The second number is a product of two gun settings, so a shot lowers only the first: one round
// fired turns the first into 29 and leaves "/90" as it was.
void WeaponControl::ShowAmmo(const WeaponInfo& gun) {
    if (auto* hud = GamePlayUIController::instance.find()) hud->UpdateAmmoTxt(gun.AmmoLeft, gun.Totalammo * gun.megazine);
}

// ------------------------------------------------------------------------------------ gun placement

namespace {

void snap(engine::Transform& gun, const engine::Transform& target) {
    gun.setPositionAndRotation(target.position(), target.rotation());
}

}  // namespace

// Moves the gun in the hands to `target`: a copy, or an easing step (position by frame time × 14
// while aiming, × 15 otherwise; rotation by frame time × 10).
void WeaponControl::MoveGun(const engine::Ref<engine::Transform>& target, bool easing) {
    if (!CurrentGun || !target) return;
    engine::Transform& gun = CurrentGun->transform();
    if (!easing) {
        snap(gun, *target);
        return;
    }
    const float dt = engine::frameTime();
    const bool aiming = AS_Script && AS_Script->Aiming;
    // The share of the remaining gap closed in this frame: at 60 frames per second 14/60, about
    // 0.23, while aiming, otherwise 0.25. The clamp stops a long frame from carrying the gun past
    // its target.
    const float move = std::clamp(dt * (aiming ? aimEasePerSecond : easePerSecond), 0.0f, 1.0f);
    gun.setPositionAndRotation(engine::Vector3::lerp(gun.position(), target->position(), move),
                               engine::Quaternion::slerp(gun.rotation(), target->rotation(), dt * turnEasePerSecond));
}

// The hand targets of the gun in the hands: the right-shoulder set, the left-shoulder set, or the
// right hand alone.
void WeaponControl::SetHands(Hands hands) {
    if (!IK_Script) return;
    // Asks the gun in the hands, not `weaponInfo`: after a slot change the two differ, and the
    // hands must hold the visible gun.
    const WeaponInfo* gun = CurrentGun ? CurrentGun->find<WeaponInfo>() : nullptr;
    if (!gun) return;
    switch (hands) {
        case Hands::Right:
            IK_Script->leftHandObj = gun->LeftHand_R;
            IK_Script->rightHandObj = gun->RightHand_R;
            break;
        case Hands::Left:
            IK_Script->leftHandObj = gun->LeftHand_L;
            IK_Script->rightHandObj = gun->RightHand_L;
            break;
        case Hands::RightOnly:
            IK_Script->leftHandObj = nullptr;
            IK_Script->rightHandObj = gun->RightHand_R;
            break;
    }
}

// Puts the other gun on the body, then chooses placement and hand targets from the stance. The
// holster comes first because a busy animation returns early, and the holstered gun must follow
// the body then too.
void WeaponControl::PlaceGuns() {
    if (CurrentSlot == 0) {
        if (HolsterGun && RiflePlaceHolster) snap(HolsterGun->transform(), *RiflePlaceHolster);
        if (anim) anim->set("RIFLE", false);
    } else if (CurrentSlot == 1) {
        if (HolsterGun && PistolPlaceHolster) snap(HolsterGun->transform(), *PistolPlaceHolster);
        if (anim) anim->set("RIFLE", true);
    } else {
        // Catches values that SwitchWeapon can leave behind, such as 2 after going up from the
        // rifle.
        CurrentSlot = 0;
    }

    if (AnimatorFloat("BZWep") > busyThreshold || AnimatorFloat("ParkourState") > busyThreshold) {
        // A weapon change, a reload or parkour plays: the gun sits in the hand, the IK lets go.
        if (IK_Script) IK_Script->ikActive = false;
        MoveGun(HandPos, false);
        return;
    }
    if (IK_Script) IK_Script->ikActive = true;
    if (!AS_Script) return;

    const AnimStates& states = *AS_Script;
    const bool pistol = CurrentSlot == 0;
    const bool right = states.RHS;
    const Hands shoulder = right ? Hands::Right : Hands::Left;
    if (states.Aiming) {
        SetHands(shoulder);
        if (BlockedAim) {
            MoveGun(right ? BlockedPos : BlockedPosLHS, true);
        } else if (pistol) {
            MoveGun(right ? PistolPlaceAimRHS : PistolPlaceAimLHS, false);
        } else {
            MoveGun(right ? RiflePlaceAimRHS : RiflePlaceAimLHS, true);
        }
    } else if (!states.InCover && !states.Firing) {
        SetHands(pistol ? Hands::RightOnly : Hands::Right);
        MoveGun(pistol ? PistolPlaceHip : RiflePlaceHip, false);
    } else if (states.InCover && !states.Firing) {
        SetHands(Hands::Right);
        MoveGun(pistol ? PistolPlaceCover : RiflePlaceHip, true);
    } else if (states.InCover) {
        // Blind fire over the cover, only inside the limiter's window; otherwise the cover pose.
        SetHands(shoulder);
        const engine::Ref<engine::Transform>& coverPose = pistol ? PistolPlaceCover : RiflePlaceHip;
        const engine::Ref<engine::Transform>& blind =
            pistol ? (right ? PistolPlaceBlindFire : PistolPlaceBlindFireLHS)
                   : (right ? RiflePlaceBlindFire : RiflePlaceBlindFireLHS);
        if (states.allowFire)
            MoveGun(blind, false);
        else
            MoveGun(coverPose, true);
    }
    // Firing outside cover without aiming changes nothing.
}

// ------------------------------------------------------------------------------------ one shot

// Reticle, muzzle light and camera shake of a shot.
void WeaponControl::ShowShot() {
    if (CrossHairController::instance) CrossHairController::instance->ActivateReticle(true);
    if (fireLight) fireLight->intensity = intensity;
    // A running blast keeps its own strength and time; without this check a shot would replace
    // them with the weaker or shorter values of the gun.
    if (!blastshake && firingCamera) {
        firingCamera->noiseAmplitudeGain = shakeIntensity;
        currentShakeTime = shakeTime;
    }
}

void WeaponControl::Fire(Enums::WeaponTypeCast kind) {
    ShowShot();
    // Light, reticle and shake have already been shown here, so a gun without a muzzle link or a
    // shot into the open still looks fired.
    if (!weaponInfo->bulletspawn) return;
    const engine::Transform& muzzle = *weaponInfo->bulletspawn;
    engine::Hit hit;
    if (!engine::Physics::castRay(muzzle.position(), muzzle.forward(), hit)) return;  // a miss makes no bullet
    SpawnBullet(hit, kind);
    // The flashes are single systems: playing their children too would only look for none.
    if (customMuzzleFlash) customMuzzleFlash->play(false);
    if (kind == Kind::RocketLauncher && customMuzzleFlashback) customMuzzleFlashback->play(false);
}

void WeaponControl::SniperFire() {
    if (!canFire || !weaponInfo || weaponInfo->AmmoLeft == 0) return;
    WeaponInfo& gun = *weaponInfo;
    ShowShot();
    onSniperFire.raise();
    engine::Hit hit;
    // The ray follows the view rather than the barrel, so the shot lands where the scope points;
    // SpawnBullet still starts the visible bullet at the gun.
    if (firingCamera) {
        const engine::Transform& view = firingCamera->transform();
        if (engine::Physics::castRay(view.position(), view.forward(), hit)) {
            SpawnBullet(hit, LevelWeaponType(menueStats));
            if (customMuzzleFlash) customMuzzleFlash->play(false);
        }
    }
    if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
        pools->PlayAudioAtPos(transform().position(), gun.sniperShot, sniperShotVolume, flatSound);
    // The round, the sound and the pause are spent whether or not the ray struck something.
    gun.AmmoLeft -= 1;
    ShowAmmo(gun);
    canFire = false;
    callLater("RevertSniperFireRate", sniperReloadSeconds);
}

void WeaponControl::SpawnBullet(const engine::Hit& hit, Enums::WeaponTypeCast kind) {
    engine::SceneObject* struck = hit.collider ? &hit.collider->object() : nullptr;
    BodyPartHealth* hitBox = struck ? BodyPartHealth::Get(*struck) : nullptr;
    ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
    if (!pools) return;
    if (kind == Kind::RocketLauncher) {
        // A rocket flies on its own: placed at the muzzle, turned to the hit and activated.
        const engine::Ref<engine::SceneObject> rocket = pools->GetPrefab(static_cast<int>(ImpactObjects::Laucher));
        // An empty pool yields null: the shot then has its effects but sends nothing.
        if (!rocket) return;
        if (weaponInfo && weaponInfo->realisticBulletTransform)
            rocket->transform().setPositionAndRotation(weaponInfo->realisticBulletTransform->position(),
                                                       weaponInfo->realisticBulletTransform->rotation());
        if (hit.collider) rocket->transform().lookAt(hit.point);
        rocket->setActive(true);
        return;
    }
    const engine::Ref<engine::SceneObject> bullet = pools->GetPrefab(static_cast<int>(ImpactObjects::SpawnBullet));
    Projectile* projectile = bullet ? bullet->find<Projectile>() : nullptr;
    if (!projectile) return;

    // The ring hands out its bullets in turn, in flight or not: one still flying is taken back
    // first, so it starts afresh at the muzzle and its old arrival is dropped.
    if (bullet->activeSelf()) projectile->ReturnToPool();
    engine::Transform& flight = bullet->transform();
    auto place = [&] {
        if (weaponInfo && weaponInfo->realisticBulletTransform)
            flight.setPosition(weaponInfo->realisticBulletTransform->position());
        flight.lookAt(hit.point);
    };
    if (!hitBox) bullet->setActive(true);
    projectile->canApplydamage = false;
    projectile->Direction = flight.forward();
    projectile->Speed = bulletSpeed;
    projectile->damage = damage;
    place();
    if (!hitBox || hitBox->IsExplodeable) {
        place();
        bullet->setActive(true);
    }

    // Decided before the arrival is filled in, because the answer sets its kind. Explodeable hit
    // boxes are kept out, so their bullet deals its damage in the ordinary way.
    const bool handedOver = hitBox && !hitBox->IsExplodeable && HandOverFinalBullet(*hitBox, hit);

    projectile->Distance = hit.distance;
    BulletReach& reach = projectile->onBulletReachEvent;
    // After a hand-over the ordinary bullet still flies but deals nothing: the kill camera's
    // bullet deals the kill when it arrives.
    reach.kind = handedOver ? BulletReach::Kind::None : BulletReach::Kind::Player;
    reach.hit = hit;
    reach.damage = damage;
    // Names the player as the source of the damage when the bullet arrives.
    reach.shooter = object();
    reach.hitBox = hitBox;
    reach.playerHealth = struck ? struck->find<PlayerHealth>() : nullptr;
    reach.characterHealth = struck ? CharacterHealth::Get(*struck) : nullptr;
    reach.impact = struck ? struck->find<ImpactInteractable>() : nullptr;
    bullet->setActive(true);
}

// The killing shot on the last enemy of an armed finish goes to the kill camera, once per level.
bool WeaponControl::HandOverFinalBullet(BodyPartHealth& hitBox, const engine::Hit& hit) {
    CharacterHealth* target = hitBox.Target();
    GameEffectsController* director = GameEffectsController::instance.get();
    if (!target || !director || !director->playLastMagAnimation || alreadyLaunched) return false;
    // The hit box's scale counts: 40 damage at scale 1 kills at 40 health but not at 41, while a
    // scale of 2 would kill up to 80.
    if (damage * hitBox.DamageScale < static_cast<float>(target->Health)) return false;

    alreadyLaunched = true;
    if (auto* hud = GamePlayUIController::instance.find()) hud->ResetTouchRig("FireBtn");
    auto onKill = std::make_shared<engine::EventList<>>();
    // The kill is dealt later, so the closure keeps its own copies: a weapon retuned meanwhile
    // does not change the damage, and a hit box gone by then is skipped.
    const engine::Ref<BodyPartHealth> box = hitBox;
    const float dealt = damage;
    onKill->add([box, dealt, hit] {
        if (box) box->TakeDamage(dealt, nullptr, hit);
    });
    BulletLaunchController::isBulletLaunched = true;
    engine::logError("Bullet Requested");
    // Started on this component, the routine stops when the player is switched off, and the kill
    // is then not dealt.
    startRoutine(director->LookForSlowBullet(slowmoBulletLaunchPosition, hit, std::move(onKill)));
    return true;
}

// ------------------------------------------------------------------------------------ operations

void WeaponControl::SwitchWeapon(int changeValue) {
    if (AS_Script && AS_Script->Aiming) return;
    // Only the step down from slot 0 is wrapped here; going up from 1 gives 2, which the next
    // placement turns into 0.
    CurrentSlot = CurrentSlot == 0 && changeValue == -1 ? 1 : CurrentSlot + changeValue;
    if (anim) anim->fire("SwitchWeapon");
}

void WeaponControl::ShakeCameraOnFire(float intensityValue, float time) {
    // Leaves `blastshake` alone: a caller that does not set it first has its shake replaced by the
    // next shot.
    if (firingCamera) firingCamera->noiseAmplitudeGain = intensityValue;
    currentShakeTime = time;
}

void WeaponControl::RevertSniperFireRate() { canFire = true; }

void WeaponControl::SetFists(bool active) {
    for (const engine::Ref<engine::SceneObject>& fist : FistDamage)
        if (fist) fist->setActive(active);
}

void WeaponControl::FistOn() { SetFists(true); }
void WeaponControl::FistOff() { SetFists(false); }

void WeaponControl::ActivateLauncherBullet() {
    if (LauncherBullet) LauncherBullet->setActive(true);
}

void WeaponControl::DisableLauncherBullet() {
    if (LauncherBullet) LauncherBullet->setActive(false);
}

void WeaponControl::ThrowGrenade() {
    if (grenadeController) grenadeController->ThrowGrenade();
}

void WeaponControl::DeactivateGrenadeLayer() {
    if (grenadeController) grenadeController->DeactivateGrenadeLayer();
}

void WeaponControl::PlaySound(engine::AudioClip clip, engine::Vector3 position, float volume) {
    ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
    if (!pools) return;
    const engine::Ref<engine::SceneObject> taken = pools->GetPrefab(static_cast<int>(ImpactObjects::AudioSources));
    engine::AudioSource* source = taken ? taken->find<engine::AudioSource>() : nullptr;
    if (!source) return;  // a pooled object without a source skips the sound
    taken->setActive(true);
    taken->transform().setPosition(position);
    source->clip = clip;
    source->setVolume(volume);
    source->play();
}

// Reads 0 without an animator, which means no firing pose, no weapon change and no parkour.
float WeaponControl::AnimatorFloat(const char* name) const { return anim ? anim->getFloat(name) : 0.0f; }
