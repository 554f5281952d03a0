// The sights' frame: the weapon position is smoothed towards the pose of the stance and the aim,
// the cameras' fields of view follow, the bob amounts blend towards the state's values and the
// weapon holder tips about the pivot.
#include "player/Ironsights.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

ENGINE_METHODS(Ironsights, PlayIdleAnim, PlayWalkingAnim, PlaySprintingAnim)
ENGINE_FIELDS(Ironsights, zoomMode, defaultFov, sprintFov, weaponCamFOVDefault, weaponCamFOVZoomed, nextFov, newFov,
              FovSmoothSpeed, weaponFOVSmoothSpeed, zoomSpeedMultiplier, sightsUpSnd, sightsDownSnd, walkBobSpeed,
              sprintBobSpeed, crouchBobSpeed, proneBobSpeed, zoomBobSpeed, zoomBobSpeedCrouch, swimBobSpeedFactor,
              gunup, pivot, mainCam, weaponCam, virtualCam, bobAnimator)

namespace {
using engine::Vector2;
using engine::Vector3;
namespace mathf = engine::mathf;

// The signed pitch of a local rotation, in -180..180.
float signedPitch(const engine::Transform& t) { return mathf::deltaAngle(0.0f, t.localRotation().eulerAngles().x); }

// The rate is in units per second and the step never overshoots. At a rate of 16 and 1/60 s the
// step is about 0.267, so a smaller gap closes within one frame.
float towards(float current, float target, float rate, float dt) { return mathf::moveTowards(current, target, rate * dt); }

// Each component gets the whole step for itself. A step of 0.4 from zero towards (1, 1, 0) gives
// (0.4, 0.4, 0), where moving as a vector would give about (0.28, 0.28, 0).
Vector3 towardsEach(Vector3 current, Vector3 target, float rate, float dt) {
    return {towards(current.x, target.x, rate, dt), towards(current.y, target.y, rate, dt),
            towards(current.z, target.z, rate, dt)};
}
}  // namespace

float Ironsights::checkedFov(const engine::Component& owner, const char* field, float value) {
    if (value >= 1.0f && value <= 179.0f) return value;
    // 200 becomes 179 and 0 becomes 1. A value that is not a number fails both comparisons, so it
    // also ends up as 1.
    const float used = value > 179.0f ? 179.0f : 1.0f;
    engine::logError(std::string(owner.type().name) + " on " + owner.object().path() + ": " + field + " " +
                     engine::toText(value) + " is not a usable field of view; using " + engine::toText(used));
    return used;
}

void Ironsights::onStart() {
    defaultFov = checkedFov(*this, "defaultFov", defaultFov);
    sprintFov = checkedFov(*this, "sprintFov", sprintFov);
    // The links must be taken before PlayIdleAnim below, which does nothing until the bob animator
    // is known.
    takeLinks();
    aSource = object().add<engine::AudioSource>();
    aSource->spatialBlend = 0.0f;
    aSource->playOnEnable = false;
    PlayIdleAnim();
}

// A link is looked up only while it is empty, so one assigned beforehand is kept and a repeated
// call fills in just what was missing. The lookups build on each other: the main camera leads to
// its parent and to the weapon holder, and those lead to the animator and the pivot. Without a
// main camera only the first three links can be filled.
void Ironsights::takeLinks() {
    if (!FPSWalkerComponent) FPSWalkerComponent = find<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = find<FPSPlayer>();
    if (!InputComponent) InputComponent = find<InputControlFPS>();
    if (!mainCam) mainCam = engine::Camera::main();
    engine::Camera* main = mainCam.get();
    if (!main) return;
    if (!CameraControlComponent) CameraControlComponent = main->find<PlayerCameraControl>();
    if (!weaponCam)
        if (engine::Transform* lens = main->transform().find("WeaponCamera")) weaponCam = lens->object().find<engine::Camera>();
    if (engine::Transform* parent = main->transform().parent()) {
        if (!MouseLookComponent) MouseLookComponent = parent->object().find<SmoothMouseLook>();
        if (!CamAndWeapAnimsComponent) CamAndWeapAnimsComponent = parent->object().find<CamAndWeapAnims>();
    }
    if (!bobAnimator && CamAndWeapAnimsComponent) bobAnimator = CamAndWeapAnimsComponent->find<engine::Animator>();
    if (PlayerCameraControl* control = CameraControlComponent.get())
        if (engine::SceneObject* holder = control->weaponObj.get()) {
            if (!PlayerWeaponsComponent) PlayerWeaponsComponent = holder->find<PlayerWeapons>();
            if (!GunSwayComponent) GunSwayComponent = holder->find<GunSway>();
            // The pivot sits below the holder, which the sway turns with the view.
            if (!WeaponPivotComponent) WeaponPivotComponent = holder->findInChildren<WeaponPivot>(true);
        }
    if (!pivot && WeaponPivotComponent) pivot = WeaponPivotComponent->transform();
}

void Ironsights::PlayIdleAnim() { setBob("Idle"); }
void Ironsights::PlayWalkingAnim() { setBob("Walking"); }
void Ironsights::PlaySprintingAnim() { setBob("Sprinting"); }

void Ironsights::setBob(const char* on) {
    engine::Animator* a = bobAnimator.get();
    if (!a) return;
    // All three flags are written each time, so turning one on also turns the others off. The
    // string_view makes this a comparison of text and not of pointers.
    for (const char* flag : {"Idle", "Walking", "Sprinting"}) a->set(flag, std::string_view(flag) == on);
}

bool Ironsights::aiming() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }

bool Ironsights::thirdPerson() const { return CameraControlComponent && CameraControlComponent->thirdPersonActive; }

void Ironsights::onFrame() {
    const float dt = engine::frameTime();
    // Nothing moves while the game is paused. The steps below can therefore count on a positive
    // time step and time scale.
    if (engine::timeScale() <= 0.0f || dt <= 0.0f || engine::smoothedFrameTime() <= 0.0f) return;
    // The current weapon is fetched only while the link is empty. A link that is already set is
    // left alone here.
    if (!WeaponBehaviorComponent && PlayerWeaponsComponent)
        WeaponBehaviorComponent = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent;
    const WeaponBehavior* w = WeaponBehaviorComponent.get();
    if (!w || !FPSWalkerComponent) return;
    // The smoothing time itself changes by at most 1 per second, so going from 0.18 at the hip to
    // 0.09 while aiming takes 0.09 s instead of jumping.
    yDampSpeedAmt = mathf::moveTowards(yDampSpeedAmt, yDampSpeed, dt);
    // The order matters. Smoothing and fields of view come first and work towards the targets the
    // previous frame finished with. The stance then writes a plain field of view, which aiming
    // replaces further down, so reading it in between would pull the camera back out of the zoom.
    // The stance and jump offsets must be ready before a pose adds them up, and moveInput must run
    // before the pose sets the bob's speed.
    smoothPosition(dt);
    fieldsOfView(dt);
    kickBack(*w);
    stance(*w, dt);
    applyPosition(*w, dt);
    tipPivot();
    jumpOffset();
    moveInput(dt);
    if (aimDecision(*w))
        aimedPose(*w, dt);
    else
        hipPose(*w, dt);
}

// 2. Critical damping towards the pose, except right after a teleport while standing.
void Ironsights::smoothPosition(float dt) {
    const SmoothMouseLook* look = MouseLookComponent.get();
    const bool snap = look && engine::time() - look->playerMovedTime <= 0.1f && !FPSWalkerComponent->moving;
    if (snap) {
        newPos = nextPos;
        zPosRec = zPosRecNext;
        return;
    }
    // A zoomSpeedMultiplier of 2 makes the position settle as if time ran twice as fast. The
    // recoil below uses the plain time step and keeps its own pace.
    const float step = dt * zoomSpeedMultiplier;
    newPos.x = mathf::smoothDamp(newPos.x, nextPos.x, dampVel.x, yDampSpeedAmt, step);
    newPos.y = mathf::smoothDamp(newPos.y, nextPos.y, dampVel.y, yDampSpeedAmt, step);
    newPos.z = mathf::smoothDamp(newPos.z, nextPos.z, dampVel.z, zDampSpeed, step);
    zPosRec = mathf::smoothDamp(zPosRec, zPosRecNext, recZDamp, 0.25f, dt);
}

// 3. The main camera smoothed, the virtual one at once, the weapon camera by a fraction.
void Ironsights::fieldsOfView(float dt) {
    // FovSmoothSpeed is a smoothing time, so a larger value is slower: 0.18 from the hip against
    // 0.09 while aiming.
    newFov = mathf::smoothDamp(newFov, nextFov, dampFOV, FovSmoothSpeed, dt);
    if (engine::Camera* main = mainCam.get()) main->fieldOfView = newFov;
    if (engine::VirtualCamera* cam = virtualCam.get()) cam->fieldOfView = nextFov;
    if (engine::Camera* lens = weaponCam.get()) {
        const float target = aiming() ? weaponCamFOVZoomed : weaponCamFOVDefault;
        // Each frame closes a share of the remaining gap. At a speed of 10 and 1/60 s that is a
        // sixth. The clamp matters on long frames: at 0.2 s the share would be 2 and the lens
        // would overshoot its target.
        lens->fieldOfView += (target - lens->fieldOfView) * std::clamp(dt * weaponFOVSmoothSpeed, 0.0f, 1.0f);
    }
}

// 4. A shot pushes the weapon back for a tenth of a second; a pulled bow by its hold.
void Ironsights::kickBack(const WeaponBehavior& w) {
    // This sets only the target. smoothPosition eases zPosRec towards it from the next frame on,
    // so neither the push nor the return is a jump.
    if (engine::time() - w.shootStartTime < 0.1f)
        zPosRecNext = aiming() ? w.kickBackAmtZoom : w.kickBackAmtUnzoom;
    else
        zPosRecNext = w.pullBackAmt != 0.0f ? w.pullBackAmt * w.fireHoldMult : 0.0f;
}

// 5. The stance: bob flag, field of view and offsets of standing, walking and the sprint pose.
void Ironsights::stance(const WeaponBehavior& w, float dt) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const bool aimed = aiming();
    // 85 percent of the standing height is enough, so a player getting up takes the standing
    // offsets before the camera has fully risen. With a standing height of 2, the limit is 1.7.
    const bool tall = !walker.crouched && walker.midPos >= 0.85f * walker.standingCamHeight;
    const float now = engine::time();
    if (!walker.moving) {
        PlayIdleAnim();
        nextFov = defaultFov;
        horizontalGunPosAmt = w.unzoomXPosition;
        // The leftover sprint offset fades slowly while standing, so 0.1 takes 0.4 s. It isn't
        // part of the standing position, but the next walk or sprint starts from what remains.
        if (sprintXPositionAmt > 0.0f) sprintXPositionAmt = std::max(sprintXPositionAmt - 0.25f * dt, 0.0f);
        if (reloading || tall || aimed) {
            bobMove = sideMove = 0.0f;
        } else {
            bobMove = w.crouchYPosition;
            sideMove = w.crouchXPosition;
        }
        // The order picks the weakest sway first. An aimed melee weapon skips that case and sways
        // like one at the hip or in the water.
        const float k = aimed && !w.isMeleeWeapon() ? 0.0005f * w.zoomIdleSwayAmt
                        : walker.swimming          ? 0.003f * w.swimIdleSwayAmt
                                                   : 0.0012f * w.idleSwayAmt;
        // The two rates differ, so the weapon traces a slowly changing curve instead of a straight
        // line. The pattern repeats after 8π, about 25 seconds.
        idleX = std::sin(1.25f * now) * k;
        idleY = std::sin(1.5f * now) * k;
        return;
    }
    idleX = idleY = 0.0f;
    // Two situations share this pose: an upright sprint at full standing height, and moving while
    // prone or not yet risen from it. The second is ruled out during a reload. The first is not,
    // and the branches below sort that out.
    const bool sprintPose =
        walker.fallingDistance < 0.75f && !aimed && !walker.jumping &&
        ((walker.sprintActive && !walker.crouched && !walker.cancelSprint && walker.midPos >= walker.standingCamHeight &&
          walker.proneRisen) ||
         (!reloading && !walker.proneRisen && !walker.crouched && (walker.prone || walker.sprintActive)));
    auto sprintSideBack = [&] {
        sprintXPositionAmt = towards(sprintXPositionAmt, 0.0f, 16.0f, dt);
        // The position includes the offset, so it has to be written after the offset has moved.
        horizontalGunPosAmt = sprintXPositionAmt + w.unzoomXPosition;
    };
    if (sprintPose) {
        // A weapon reloading in a sprint stays in this branch only if the walker allows sprint
        // reloads. A reload without that, or a cancelled sprint, goes to the last branch.
        if (!walker.cancelSprint && (!reloading || walker.sprintReload)) {
            if (walker.grounded)
                PlaySprintingAnim();
            else
                PlayIdleAnim();
            // With forwardSprintOnly set, the wider view needs forward input, so a purely sideways
            // run keeps the default one. Otherwise any movement is enough.
            const bool running = (walker.inputY > 0.0f && walker.forwardSprintOnly) ||
                                 (walker.moving && !walker.forwardSprintOnly);
            nextFov = running && !walker.prone ? sprintFov : defaultFov;
            if (!reloading) {
                sprintXPositionAmt = towards(sprintXPositionAmt, w.sprintXPosition, 16.0f, dt);
                horizontalGunPosAmt = sprintXPositionAmt + w.unzoomXPosition;
                // The run-up grows from 1 to about 1.4 in 1.6 s. The test comes before the step,
                // so the value may end slightly above 1.4. Leaving the lowered sprint pose while
                // still moving puts it back to 1.
                if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
                sideMove = 0.0f;
                bobMove = gunup + w.sprintYPosition;
            } else {
                // During a permitted sprint reload the bob and field of view stay those of the
                // sprint, but the weapon is brought back from its sprint offset.
                gunRunUp = 1.0f;
                bobMove = 0.0f;
                sprintSideBack();
            }
        } else {
            gunRunUp = 1.0f;
            nextFov = defaultFov;
            bobMove = -0.01f;
            if (!walker.prone) switchMove = 0.0f;
        }
        return;
    }
    if (walker.grounded)
        PlayWalkingAnim();
    else
        PlayIdleAnim();
    gunRunUp = 1.0f;
    sprintSideBack();
    nextFov = defaultFov;
    if (reloading) {
        bobMove = sideMove = 0.0f;
    } else if (aimed && !w.isMeleeWeapon()) {
        bobMove = 0.0f;
    } else if (tall) {
        bobMove = w.walkYPosition;
        sideMove = 0.0f;
    } else {
        bobMove = w.crouchWalkYPosition;
        sideMove = w.crouchXPosition;
    }
}

// 6. The weapon takes the smoothed position with the bob's offsets; its holder drifts home.
void Ironsights::applyPosition(const WeaponBehavior& w, float dt) {
    const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
    const Vector3 bobPos = anims ? anims->weapPosAnim : Vector3{};
    // The bob is added after the smoothing, since damping would flatten and delay it. Recoil joins
    // only the z axis, where the bob is subtracted.
    tempGunPos = {newPos.x + bobPos.x * weapPositionBobAmt.x, newPos.y + bobPos.y * weapPositionBobAmt.y,
                  newPos.z + zPosRec - bobPos.z * weapPositionBobAmt.z};
    engine::Transform* g = gun.get();
    if (!g) return;
    if (!w.unarmed && engine::timeSinceSceneLoad() > 0.3f) g->setLocalPosition(tempGunPos);
    // rotateAround in tipPivot moves the holder as well as turning it. This pull of 0.005 units a
    // second slowly takes out what is left over, so 0.01 is gone after 2 s.
    if (engine::Transform* parent = g->parent())
        parent->setLocalPosition(Vector3::moveTowards(parent->localPosition(), Vector3{}, 0.005f * dt));
}

// 7. The holder tips about the pivot point by the pivot's jump and land offset and the bob.
void Ironsights::tipPivot() {
    engine::Transform* g = gun.get();
    engine::Transform* parent = g ? g->parent() : nullptr;
    const engine::Transform* point = pivot.get();
    if (!parent || !point) return;
    const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
    const float animX = WeaponPivotComponent ? WeaponPivotComponent->animOffsetTarg.x : 0.0f;
    const float bobAngle = anims ? anims->weapAngleAnim.y * weapAngleBobAmt.y : 0.0f;
    // Both parts add up to one target pitch in degrees. An offset of 0.5 and a bob angle of 2 give
    // 3 + 13 = 16.
    pivotAmt = mathf::smoothDampAngle(pivotAmt, animX * 6.0f + bobAngle * 6.5f, dampVel2, 0.04f,
                                      engine::smoothedFrameTime());
    // The turn is measured from the pitch the holder has now, so errors don't pile up from frame
    // to frame. A holder at 10 degrees with a wanted 16 turns by 6. signedPitch reads 350 as −10,
    // which keeps the turn the short way round.
    rotateAmtNeutral = mathf::deltaAngle(signedPitch(*parent), pivotAmt);
    parent->rotateAround(point->position(), parent->right(), rotateAmtNeutral);
}

// 8. Up at the jump's start, then down while in the air; a small dip while aiming.
void Ironsights::jumpOffset() {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    // A fall counts only beyond 1.25 units, so walking down small steps doesn't move the weapon.
    if (!walker.jumping && walker.fallingDistance <= 1.25f) {
        jumpmove = 0.0f;
        return;
    }
    if (aiming())
        jumpmove = -0.01f;
    else
        jumpmove = engine::time() - walker.airTime < 0.175f ? 0.015f : -0.025f;
}

// 9. How much the player moves, for the bob's speed.
void Ironsights::moveInput(float dt) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    // The floor of 0.01 is needed because hipPose divides by this value.
    swimBobSpeedAmt = walker.swimming ? std::max(swimBobSpeedFactor, 0.01f) : 1.0f;
    if (walker.sprintActive) {
        moveInputSpeed = 1.0f;
    } else {
        const InputControlFPS* in = InputComponent.get();
        const float x = in ? std::abs(in->moveX) : 0.0f, y = in ? std::abs(in->moveY) : 0.0f;
        // Adding the dead zone lifts weak input: 0.5 becomes 0.7, and anything from 0.8 up gives 1
        // at the default of 0.2. With no movement the result is the dead zone itself and not 0.
        moveInputSpeed = std::clamp(std::max(x, y) + (in ? in->deadzone : 0.0f), 0.0f, 1.0f);
    }
    // At 3.5 per second, a rise from 0.2 to 1 takes about 0.23 s, so the bob gathers speed instead
    // of snapping to it.
    moveInputAmt = towards(moveInputAmt, moveInputSpeed, 3.5f, dt);
}

// 10. The aimed pose needs a living player, a ready weapon in the hands, no reload and no last
// shell still going in; a guard also waits for its shot unless it shoots from the block.
bool Ironsights::aimDecision(const WeaponBehavior& w) const {
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!player) return false;
    const float now = engine::time();
    const bool canBackstab = player->canBackstab;
    // Without the weapons component the last switch counts as 16 seconds before time zero, so the
    // ready time normally doesn't hold the aim back.
    const float switchTime = PlayerWeaponsComponent ? PlayerWeaponsComponent->switchTime : -16.0f;
    // A possible backstab raises the weapon even without zoom, as long as no shot is under way. It
    // also passes the guard's wait for the fire rate.
    return (player->zoomed || (canBackstab && !w.shooting)) && !player->IsDead() && now - switchTime > w.readyTimeAmt &&
           !reloading && !w.unarmed &&
           (!w.zoomIsBlock || canBackstab || w.shootFromBlock || now - w.shootStartTime > w.fireRate) &&
           now >= w.reloadLastStartTime + w.reloadLastTime;
}

engine::Vector3 Ironsights::hipPosition(const WeaponBehavior& w) const {
    const float lean = FPSWalkerComponent ? FPSWalkerComponent->leanAmt : 0.0f;
    const float strafe = InputComponent ? InputComponent->moveX : 0.0f;
    // This relies on stance and jumpOffset having filled their offsets earlier in the frame.
    // Strafing is scaled twice: full input with a strafeSideAmt of 0.5 shifts the weapon by 0.05.
    // Recoil is left out, because applyPosition adds it after the smoothing.
    return {lean / 60.0f + horizontalGunPosAmt + sideMove + idleX + side + strafe * 0.1f * strafeSideAmt,
            w.unzoomYPosition + idleY + raise + jumpmove + jumpAmt + switchMove + climbMove + bobMove, w.unzoomZPosition};
}

// 11.
void Ironsights::aimedPose(const WeaponBehavior& w, float dt) {
    // Kept in a field and read again below, where it selects the position and ends the pose early.
    backstab = FPSPlayerComponent && FPSPlayerComponent->canBackstab;
    strafeSideAmt = towards(strafeSideAmt, reloading ? 0.0f : w.strafeSideZoom, 16.0f, dt);
    if (dzAiming) {
        // In this mode the weapon stays at the hip position and only the field of view changes.
        nextPos = hipPosition(w);
        nextFov = w.zoomFOVDz;
    } else {
        const float strafe = InputComponent ? InputComponent->moveX : 0.0f;
        const Vector3 at = backstab ? Vector3{w.backstabXPosition, w.backstabYPosition, w.backstabZPosition}
                                    : Vector3{w.zoomXPosition, w.zoomYPosition, w.zoomZPosition};
        // side and raise are divided by 1.5, so they move an aimed weapon two thirds as far as one
        // at the hip. The lean is not included here.
        nextPos = {idleX + at.x + side / 1.5f + strafe * 0.1f * strafeSideAmt,
                   idleY + at.y + raise / 1.5f + bobMove + switchMove + climbMove + jumpAmt + jumpmove, at.z};
        nextFov = thirdPerson() && w.zoomFOVTp > 0.0f ? w.zoomFOVTp : w.zoomFOV;
    }
    // A true zoomSfxState means the raising sound is still due. hipPose sets it again when the
    // sights go down, so each change plays once however many frames the pose lasts.
    if (zoomSfxState && !w.unarmed && !w.isMeleeWeapon()) {
        playSight(sightsUpSnd);
        zoomSfxState = false;
    }
    FovSmoothSpeed = 0.09f;
    yDampSpeed = 0.09f;
    zDampSpeed = 0.15f;
    // A backstab takes only the position, view and smoothing from this pose. The slower walk, the
    // zoom sensitivity and the aimed bob below are skipped.
    if (backstab) return;
    FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    walker.zoomSpeed = true;
    // The value is computed from the base sensitivity each time, so it doesn't shrink from frame
    // to frame. hipPose puts the base value back.
    if (SmoothMouseLook* look = MouseLookComponent.get(); look && !w.zoomIsBlock)
        look->sensitivityAmt = look->sensitivity * w.zoomSensitivity;
    bob(zoomPositionBob, zoomAngleBob, w.zoomBobPosition, w.zoomBobAngles, 24.0f, false);
    bobSpeed((walker.crouched ? zoomBobSpeedCrouch : zoomBobSpeed) * swimBobSpeedAmt * moveInputAmt, dt);
}

// 12.
void Ironsights::hipPose(const WeaponBehavior& w, float dt) {
    FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    FovSmoothSpeed = 0.18f;
    yDampSpeed = PlayerWeaponsComponent && PlayerWeaponsComponent->switching ? 0.2f : 0.18f;
    zDampSpeed = 0.1f;
    nextPos = hipPosition(w);
    walker.zoomSpeed = false;
    if (!zoomSfxState && !w.unarmed && !w.isMeleeWeapon()) {
        playSight(sightsDownSnd);
        zoomSfxState = true;
    }
    if (SmoothMouseLook* look = MouseLookComponent.get()) look->sensitivityAmt = look->sensitivity;
    const bool triggerHeld = InputComponent && InputComponent->fireHold;
    // This is a separate test from the one in stance, and holding fire also ends it. With
    // forwardSprintOnly, sideways input needs at least 0.75 forward: a diagonal of (0.7, 0.7) gets
    // no sprint bob.
    const bool sprintBob =
        walker.sprintActive &&
        !((std::abs(walker.inputY) < 0.75f && walker.inputX != 0.0f && walker.forwardSprintOnly) ||
          (walker.inputY == 0.0f && walker.forwardSprintOnly) || !walker.moving || walker.cancelSprint ||
          walker.crouched || walker.prone || walker.midPos < walker.standingCamHeight || aiming() || triggerHeld);
    engine::Animator* a = bobAnimator.get();
    const float speed = a ? a->speed : 1.0f;
    if (sprintBob) {
        strafeSideAmt = towards(strafeSideAmt, reloading ? 0.0f : w.strafeSideSprint, 16.0f, dt);
        bob(sprintPositionBob, sprintAngleBob, w.sprintBobPosition, w.sprintBobAngles, 16.0f, false);
        if (a) a->speed = towards(speed * moveInputAmt, sprintBobSpeed, 16.0f, dt);
        // hipPosition has already put in the normal depth, so this must come after it. A reload
        // keeps that normal depth.
        if (!reloading) nextPos.z = w.sprintZPosition;
        return;
    }
    strafeSideAmt = towards(strafeSideAmt, reloading ? 0.0f : w.strafeSideUnzoom, 16.0f, dt);
    if (walker.crouched) {
        bob(crouchPositionBob, crouchAngleBob, w.crouchBobPosition, w.crouchBobAngles, 16.0f, false);
        // The current speed is scaled by the movement before it steps towards the target, so slow
        // movement settles lower. At 1/60 s with a moveInputAmt of 0.5 it levels out near 0.53,
        // since 0.53 / 2 + 0.267 is 0.53 again, unless the target is lower. The prone branch works
        // the same way.
        if (a) a->speed = towards(speed * moveInputAmt, crouchBobSpeed, 16.0f, dt);
    } else if (walker.prone) {
        bob(pronePositionBob, proneAngleBob, w.proneBobPosition, w.proneBobAngles, 16.0f, false);
        // A player who is neither crouched nor prone but still below standing height matches no
        // branch, so the bob amounts and speed stay as they were until the camera has risen.
        if (a) a->speed = towards(speed * moveInputAmt, proneBobSpeed, 16.0f, dt);
    } else if (walker.midPos >= walker.standingCamHeight) {
        // The animator runs slower in water, and dividing the z angle makes up for it: a factor of
        // 0.5 doubles the angle. On land the factor is 1 and nothing changes.
        const Vector3 camAngle{walkAngleBob.x, walkAngleBob.y, walkAngleBob.z / swimBobSpeedAmt};
        const Vector3 weapAngle{w.walkBobAngles.x, w.walkBobAngles.y, w.walkBobAngles.z / swimBobSpeedAmt};
        bob(walkPositionBob, camAngle, w.walkBobPosition, weapAngle, 16.0f, true);
        bobSpeed(walkBobSpeed * swimBobSpeedAmt * moveInputAmt, dt);
    }
}

// The four bob amounts towards a state's: the camera's at `camRate`, the weapon's at 24 per
// second; as vectors, or per component.
void Ironsights::bob(Vector2 cam, Vector3 camAngle, Vector3 weapPos, Vector3 weapAngle, float camRate, bool perComponent) {
    const float dt = engine::frameTime();
    if (perComponent) {
        camPositionBobAmt = {towards(camPositionBobAmt.x, cam.x, camRate, dt), towards(camPositionBobAmt.y, cam.y, camRate, dt)};
        camAngleBobAmt = towardsEach(camAngleBobAmt, camAngle, camRate, dt);
        // The weapon's position moves as a vector in both modes. Only the other three amounts
        // change their way of stepping.
        weapPositionBobAmt = Vector3::moveTowards(weapPositionBobAmt, weapPos, 24.0f * dt);
        weapAngleBobAmt = towardsEach(weapAngleBobAmt, weapAngle, 24.0f, dt);
        return;
    }
    camPositionBobAmt = Vector2::moveTowards(camPositionBobAmt, cam, camRate * dt);
    camAngleBobAmt = Vector3::moveTowards(camAngleBobAmt, camAngle, camRate * dt);
    weapPositionBobAmt = Vector3::moveTowards(weapPositionBobAmt, weapPos, 24.0f * dt);
    weapAngleBobAmt = Vector3::moveTowards(weapAngleBobAmt, weapAngle, 24.0f * dt);
}

void Ironsights::bobSpeed(float target, float dt) {
    // The caller has already scaled the target by the movement, so the current speed is not scaled
    // here.
    if (engine::Animator* a = bobAnimator.get()) a->speed = towards(a->speed, target, 16.0f, dt);
}

void Ironsights::playSight(const engine::AudioClip& clip) {
    engine::AudioSource* source = aSource.get();
    // An empty clip just means silence. The callers flip zoomSfxState either way, so a missing
    // sound isn't retried each frame.
    if (!source || !clip) return;
    source->clip = clip;
    source->setVolume(1.0f);
    // The pitch follows the time scale, so at half speed the sound plays at half pitch. onFrame
    // returns early at a scale of 0, so the value is positive here.
    source->setPitch(engine::timeScale());
    source->play();
}
