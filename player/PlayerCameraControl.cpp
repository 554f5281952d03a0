/*
 * Places the player's camera each frame, at the head in first person or behind the player in third
 * person. onFrame first settles the view from fire, aim and the camera button, then follow
 * computes the smoothed anchor camPos, and one of the two view methods builds the pose on it.
 * thirdPersonActive is the wanted view, while tpState records which view method ran last, so each
 * does its handover once per change. The toggles only set flags, which the next frame acts on.
 */
#include "player/PlayerCameraControl.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "frontend/GameUtils.h"
#include "player/AutoAssistController.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WorldRecenter.h"

ENGINE_METHODS(PlayerCameraControl, ToggleTPS, ToggleFPS, TurnTPSModeOn)
ENGINE_FIELDS(PlayerCameraControl, playerObj, thirdPersonActive, alwaysAimed, allowThirdPerson, allowFirstPerson,
              camSmoothSpeed, landTime, landAmt, fpsToTpsCamShiftSpeed, offsetDefault, offsetZoomed,
              cameraDistanceDefault, cameraDistanceZoomed, cameraSmoothSpeed, minZoom, maxZoom, verticalMin,
              verticalMax, sphereSizeTpCol, rayTestPadding, fpZoomHeadHeight, tpModeSwitchZoomDist,
              playRadialEffect, radialIntensity, viewUnderwater, userOrientedFire, movingTime, mainCameraTransform,
              weaponObj, radialEffect, cameraShaker, PlayerCharacterComponent, gun, zoomDistance, currentDistance,
              CameraAnglesAnim, rotating, constantLooking, lerpSpeedAmt, tpPressTime)
ENGINE_EXECUTION_ORDER(PlayerCameraControl, -50)

namespace {

// Objects that neither take bullet marks nor pull the third-person camera in.
const bool noHitMarkTagDefined = (engine::Tags::define("NoHitMark"), true);

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
namespace mathf = engine::mathf;

// The per-frame diagnostics are picked from fixed texts, so writing them costs no formatting.
const char* const userZoomedLines[2] = {"user defined zoomed False", "user defined zoomed True"};
const char* const firePressLines[2] = {"user defined Fire Press False", "user defined Fire Press True"};

// The fraction is clamped so that a long frame lands on the target instead of passing it: 0.5 s at
// a rate of 5 gives 2.5, used as 1.
float lerpTo(float current, float target, float fraction) { return mathf::lerp(current, target, mathf::clamp01(fraction)); }

// The yaw of a rotation in (-180, 180], as the look keeps its angles.
float yawOf(const engine::Transform& t) {
    // For example 350 becomes -10, while 180 stays 180.
    const float y = t.euler().y;
    return y > 180.0f ? y - 360.0f : y;
}

}  // namespace

float PlayerCameraControl::ClampAngle(float angle, float min, float max) { return SmoothMouseLook::ClampAngle(angle, min, max); }

void PlayerCameraControl::onStart() {
    myTransform = transform();
    if (!mainCameraTransform) mainCameraTransform = transform();
    if (playerObj) {
        playerObjTransform = playerObj->transform();
        FPSPlayerComponent = playerObj->find<FPSPlayer>();
        FPSWalkerComponent = playerObj->find<FPSRigidBodyWalker>();
        IronsightsComponent = playerObj->find<Ironsights>();
        InputComponent = playerObj->find<InputControlFPS>();
        WorldRecenterComponent = playerObj->find<WorldRecenter>();
    }
    if (weaponObj) {
        GunSwayComponent = weaponObj->find<GunSway>();
        PlayerWeaponsComponent = weaponObj->find<PlayerWeapons>();
    }
    // The look must sit on the direct parent: thirdPersonView moves that object and lets this
    // camera ride along as its child.
    if (engine::SceneObject* lookObject = transform().parentObject()) {
        MouseLookComponent = lookObject->find<SmoothMouseLook>();
        CamAndWeapAnimsComponent = lookObject->find<CamAndWeapAnims>();
    }
    if (!CamAndWeapAnimsComponent) CamAndWeapAnimsComponent = find<CamAndWeapAnims>();
    AnimatorComponent = find<engine::Animator>();
    if (!radialEffect) radialEffect = find<engine::RadialBlurFilter>();
    if (!cameraShaker) cameraShaker = find<engine::SustainedShake>();

    // These links are used later without a test. The sway, the animations, the recentering and the
    // body are optional and tested where they are used. playerObjTransform needs no entry, as the
    // player links are found through the same object.
    linked = FPSPlayerComponent && FPSWalkerComponent && IronsightsComponent && InputComponent && MouseLookComponent &&
             PlayerWeaponsComponent;
    if (!linked) {
        std::string missing;
        auto note = [&](const auto& link, const char* what) {
            if (!link) missing += (missing.empty() ? "" : ", ") + std::string(what);
        };
        note(FPSPlayerComponent, "player core");
        note(FPSWalkerComponent, "movement");
        note(IronsightsComponent, "sights");
        note(InputComponent, "input");
        note(MouseLookComponent, "look on its parent");
        note(PlayerWeaponsComponent, "weapon inventory");
        engine::logError(object().path() + ": the player camera is missing its " + missing +
                         "; the view stays where it is");
        return;
    }
    // offset is the target and offsetAmt the eased value; starting them equal avoids a drift in
    // the first third-person frames.
    offset = offsetDefault;
    offsetAmt = offset;
    cameraDistance = cameraDistanceDefault;
}

// Reads FPSPlayerComponent without a test, so it may be called only once linked is true.
bool PlayerCameraControl::aiming() const { return FPSPlayerComponent->zoomed; }

void PlayerCameraControl::onFrame() {
    if (!linked) return;
    const InputControlFPS& input = *InputComponent;
    engine::logError(userZoomedLines[GameUtils::userDefinedZoomed ? 1 : 0]);
    engine::logError(firePressLines[input.fireHold ? 1 : 0]);
    // Must run before automaticView, which reads the fire flags set here.
    trackFire();
    automaticView();

    const AutoAssistController* assist = AutoAssistController::instance.get();
    // With alwaysAimed and no first-person preference, the aim is overwritten every frame: on,
    // except while sprinting.
    if (alwaysAimed && assist && !assist->IsFpsMode) FPSPlayerComponent->zoomed = !FPSWalkerComponent->sprintActive;

    const float dt = engine::frameTime();
    if (playRadialEffect && radialEffect) {
        const bool reloading = PlayerCharacterComponent && PlayerCharacterComponent->weaponReloading;
        const float target = !thirdPersonActive && aiming() && !reloading ? radialIntensity : 0.0f;
        // Closes a fixed share of the gap per frame, 5/60 or about 8 % at 60 fps, so the blur
        // eases in and out.
        radialEffect->setStrength(lerpTo(radialEffect->strength(), target, dt * 5.0f));
    }
    if (cameraShaker) {
        cameraShaker->setEnabled(aiming());
        cameraShaker->returnToRest = !aiming();
    }
    offset = aiming() ? offsetZoomed : offsetDefault;
    cameraDistance =
        mathf::moveTowards(cameraDistance, aiming() ? cameraDistanceZoomed : cameraDistanceDefault, dt * cameraSmoothSpeed);

    // A paused or first frame leaves the pose alone. The time scale must be above 0 because
    // thirdPersonView divides by it.
    if (engine::timeScale() > 0.0f && dt > 0.0f && engine::smoothedFrameTime() > 0.0f && engine::time() > 0.0f) {
        // The weapon is refreshed only here, so automaticView above works with the one from the
        // last frame that got this far, and with none before that.
        CurrentWeaponBehaviorComponent = PlayerWeaponsComponent->CurrentWeaponBehaviorComponent;
        // This step and scopedAim may flip thirdPersonActive, so both must come before follow,
        // which computes camPos differently for each view.
        if (allowThirdPerson) cameraButton();
        scopedAim();
        // Once the animation has played out its angles are cleared; otherwise firstPersonView
        // would go on adding them each frame.
        if (AnimatorComponent && AnimatorComponent->currentState().normalizedTime > 0.99f) CameraAnglesAnim = Vector3{};
        follow();
        if (thirdPersonActive)
            thirdPersonView();
        else
            firstPersonView();
    }
    landingDip();
}

// playerButtonFiring outlasts the release of the button, so that automaticView can still tell in
// that frame that the player's own shot has ended; automaticView then clears it.
void PlayerCameraControl::trackFire() {
    if (InputComponent->fireHold) {
        userOrientedFire = true;
        playerButtonFiring = true;
    } else if (engine::Input::buttonReleased("Fire")) {
        userOrientedFire = false;
    }
}

void PlayerCameraControl::automaticView() {
    const AutoAssistController* assist = AutoAssistController::instance.get();
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    // The automatic view stays out of the way of a first-person preference, a sniper weapon and a
    // view the player chose through ToggleTPS.
    if (!assist || assist->IsFpsMode || !weapon || weapon->isSniper || GameUtils::userDefinedZoomed) return;
    if (InputComponent->fireHold) {
        engine::logError("Turning FPS Mode OFF");
        TurnTPSModeOn(true);
    } else if (playerButtonFiring && engine::Input::buttonReleased("Fire")) {
        engine::logError("Turning FPS Mode ON");
        playerButtonFiring = false;
        TurnTPSModeOn(false);
    } else if (!userOrientedFire && AutoAssistController::canAutoZoom) {
        engine::logError("Turning FPS Mode ON-OFF");
        playerButtonFiring = false;
        TurnTPSModeOn(weapon->isFiring);
    }
}

// A status of true asks for first person and false for third. First person is granted only when
// the weapon has that mode, is no sniper and is not reloading, and automatic zoom is allowed;
// otherwise the result is third person whatever the status.
void PlayerCameraControl::TurnTPSModeOn(bool status) {
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    const Ironsights* sights = IronsightsComponent.get();
    if (!sights || !weapon) return;
    if (sights->reloading || !AutoAssistController::canAutoZoom || weapon->isSniper || !weapon->HasFpsMode)
        thirdPersonActive = true;
    else
        thirdPersonActive = !status;
}

void PlayerCameraControl::ToggleTPS() {
    if (!linked) return;
    // Without the controller the toggle acts as if the player had no first-person preference.
    const AutoAssistController* assist = AutoAssistController::instance.find("the view toggle toggles the view");
    if (assist && assist->IsFpsMode) {
        // With the first-person preference the toggle switches the aim and leaves the view alone.
        FPSPlayerComponent->zoomed = !FPSPlayerComponent->zoomed;
        return;
    }
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    if (IronsightsComponent->reloading || (weapon && !weapon->HasFpsMode)) {
        thirdPersonActive = true;
        return;
    }
    const bool wasThirdPerson = thirdPersonActive;
    thirdPersonActive = !wasThirdPerson;
    // Both GameUtils flags end up true exactly when this press has led into first person.
    // userDefinedZoomed then holds automaticView off until a toggle back.
    GameUtils::userPressedFPS = wasThirdPerson;
    if (!thirdPersonActive) FPSWalkerComponent->sprintActive = false;
    GameUtils::userDefinedZoomed = !thirdPersonActive;
}

// Here true means first person, and a missing weapon or one without that mode forces third person.
// There is no linked test, hence the check on the player before its aim is dropped.
void PlayerCameraControl::ToggleFPS(bool status) {
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    if (!weapon || !weapon->HasFpsMode) {
        thirdPersonActive = true;
        return;
    }
    thirdPersonActive = !status;
    engine::logError(status ? "Fps Mode Toggled : True" : "Fps Mode Toggled : False");
    if (!thirdPersonActive && FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
}

// Tells a tap from a hold. A tap in third person starts the glide into first person, and a hold of
// more than 0.2 s without aiming lets the camera orbit. A press in first person switches to third
// person at once.
void PlayerCameraControl::cameraButton() {
    const InputControlFPS& input = *InputComponent;
    const float now = engine::time();
    if (input.toggleCameraDown) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpPressState = true;  // the press that left first person is no tap
        }
    }
    if (!input.toggleCameraHold) {
        // The window for a tap is 30 frame times, 0.5 s at 60 fps. tpPressState is set below, so
        // one release is handled once.
        if (!tpPressState && now < tpPressTime + 30.0f * engine::frameTime()) {
            if (!thirdPersonActive)
                thirdPersonActive = true;
            else if (allowFirstPerson && !tpSwitching)
                tpSwitching = true;
        }
        rotating = false;
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (now - tpPressTime > 0.2f && !aiming()) {
        rotating = true;
    }
}

// Weapons with fpZoomForTp aim in first person even from third person. tpScopeState remembers that
// the switch was made here, so only then does the end of the aim restore third person.
void PlayerCameraControl::scopedAim() {
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    if (!weapon || !weapon->fpZoomForTp) {
        tpScopeState = false;
        return;
    }
    // Waits until the weapon has been out for longer than readyTimeAmt after a switch.
    if (aiming() && thirdPersonActive &&
        engine::time() - PlayerWeaponsComponent->switchTime > weapon->readyTimeAmt) {
        tpScopeState = true;
        thirdPersonActive = false;
    } else if (tpScopeState && !aiming()) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

void PlayerCameraControl::follow() {
    const engine::Transform& player = *playerObjTransform;
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const float now = engine::time();
    const float dt = engine::frameTime();
    targetPos = player.position();
    // The lean shifts the anchor sideways in first person only.
    if (!thirdPersonActive) targetPos = targetPos + player.right() * walker.leanPos;

    const WorldRecenter* recenter = WorldRecenterComponent.get();
    if (recenter && now < recenter->worldRecenterTime + 0.1f * engine::timeScale()) {
        tempLerpPos = player.position();  // the world was just shifted: no smoothing across it
    } else if (now < movingTime + 0.75f) {
        // For 0.75 s after movingTime the smoothing time is 0, so the anchor keeps close to the
        // player. Afterwards it grows by 1 per second up to its limit, so a limit of 0.1 is
        // reached in 0.1 s.
        lerpSpeedAmt = 0.0f;
    } else {
        const engine::Transform* parent = player.parent();
        // A player that has left its prefab root normally has no parent, so any parent counts as a
        // platform; otherwise any parent other than the walker's main object does. The short 0.01
        // keeps the view from trailing behind a moving platform.
        const bool onPlatform = FPSPlayerComponent->removePrefabRoot
                                    ? parent != nullptr
                                    : parent != (walker.mainObj ? &walker.mainObj->transform() : nullptr);
        lerpSpeedAmt = mathf::moveTowards(lerpSpeedAmt, onPlatform ? 0.01f : camSmoothSpeed, dt);
    }
    const float smoothedStep = engine::smoothedFrameTime();
    tempLerpPos = Vector3::smoothDamp(tempLerpPos, targetPos, tempLerpVelocity, lerpSpeedAmt, smoothedStep);
    dampOrg = mathf::smoothDamp(dampOrg, walker.midPos, dampOrgVelocity, walker.camDampSpeed, smoothedStep);

    const float height = offsetAmt.y;
    if (walker.crouched && walker.moving)
        stancePos = height * 0.5f;
    else if (walker.prone)
        stancePos = height * -0.7f;
    else if (walker.swimming && aiming())
        stancePos = height * -0.3f;
    else
        stancePos = 0.0f;
    // Eased in both views though only third person uses it, so the height is already settled when
    // the view changes.
    stancePosAmt = lerpTo(stancePosAmt, stancePos, dt * 4.0f);

    if (thirdPersonActive) {
        camPos = tempLerpPos + player.up() * stancePosAmt;
        return;
    }
    Vector3 bob;
    Vector2 bobAmount = IronsightsComponent->camPositionBobAmt;
    if (CamAndWeapAnimsComponent) bob = CamAndWeapAnimsComponent->camPosAnim;
    // The side bob follows the player's right, while eye height and vertical bob use the world's
    // up.
    camPos = tempLerpPos + player.right() * (bob.x * bobAmount.x) + Vector3::up() * (dampOrg + bob.y * bobAmount.y);
}

void PlayerCameraControl::firstPersonView() {
    SmoothMouseLook& look = *MouseLookComponent;
    engine::Transform& lookObject = look.transform();
    engine::Transform& camera = transform();
    const float now = engine::time();
    const float dt = engine::frameTime();
    const float scale = engine::timeScale();
    const Ironsights& sights = *IronsightsComponent;
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;

    if (tpState) {
        // Back from third person: the look takes over the third-person angles with no recoil.
        look.playerMovedTime = now;
        look.setEnabled(false);
        lookObject.setRotation(Quaternion::fromEuler(-vertical, horizontal, 0.0f));
        camera.setRotation(lookObject.rotation());
        look.setEnabled(true);
        look.rotationX = horizontal;
        look.rotationY = vertical;
        // vertical and horizontal were last written by thirdPersonView. The look now holds them as
        // its plain angles, so its stored rotations go back to identity and add nothing on top.
        look.horizontalDelta = 0.0f;
        // vertical already contains recoilY, so keeping it would count the recoil twice.
        look.recoilX = look.recoilY = 0.0f;
        look.xQuaternion = look.yQuaternion = look.originalRotation = Quaternion::identity();
        if (GunSway* sway = GunSwayComponent.get()) {
            sway->setEnabled(true);
            sway->localSide = sway->localRaise = 0.0f;
        }
        tpState = false;
    }
    lookObject.setPosition(camPos);
    camera.setPosition(camPos);
    look.thirdPerson = false;

    if (engine::timeSinceSceneLoad() < 1.0f)
        returnSpeedAmt = 32.0f;
    else
        returnSpeedAmt = viewUnderwater ? sights.rollReturnSpeedSwim : sights.rollReturnSpeed;
    // Look roll depends on the state: water wins over slow motion, and a sprint at normal speed
    // gets none. At time scale 0.5, walking out of water gives -250 times btLookRoll.
    if (!walker.sprintActive) {
        rollAmt = sights.walkStrafeRoll;
        if (viewUnderwater)
            lookRollAmt = sights.swimLookRoll * -100.0f;
        else if (scale < 1.0f)
            lookRollAmt = (1.0f - scale) * -500.0f * sights.btLookRoll;
        else
            lookRollAmt = sights.lookRoll * -100.0f;
    } else {
        rollAmt = sights.sprintStrafeRoll;
        lookRollAmt = (1.0f - scale) * -1000.0f * sights.btLookRoll;
    }

    // Pulls the tilt back towards level before this frame's angles are added. Without this step
    // the additions below would pile up.
    camera.setLocalRotation(Quaternion::slerp(camera.localRotation(), Quaternion::identity(),
                                              mathf::clamp01(dt * returnSpeedAmt)));
    // Makes the added angles independent of the frame rate: 1.25 per frame at 60 fps, 2.5 at 30
    // fps.
    deltaAmt = 75.0f * mathf::min(dt, 1.0f);
    Vector3 angleAnim;
    if (CamAndWeapAnimsComponent) angleAnim = CamAndWeapAnimsComponent->camAngleAnim;
    const Vector3 bobAmount = sights.camAngleBobAmt;
    const Vector3 current = camera.localEuler();
    // Roll is added with the same step that the slerp removes it by, so it settles at a fixed
    // angle. With leanAmt 1 and nothing else it comes to rest near -3 degrees, whatever the return
    // speed, as long as the step stays below 1.
    const float rollStep = dt * returnSpeedAmt;
    tempCamAngles = Vector3{
        current.x - angleAnim.y * bobAmount.y * deltaAmt + deltaAmt * CameraAnglesAnim.x,
        current.y - angleAnim.x * bobAmount.x * deltaAmt + deltaAmt * CameraAnglesAnim.y,
        current.z - angleAnim.z * bobAmount.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
            3.0f * walker.leanAmt * rollStep - walker.inputX * rollAmt * rollStep - sights.side * lookRollAmt * rollStep};
    camera.setLocalRotation(Quaternion::fromEuler(tempCamAngles));
}

// Returns how far to shift the camera along its line of sight, 0 when the way is free. With
// zoomDistance 3, a hit at 2 and padding 0.2 the result is -0.8, which leaves 2.2 of the distance.
float PlayerCameraControl::AdjustLineOfSight(Vector3 origin, Vector3 towards) {
    engine::Hit hit;
    if (!engine::Physics::sweepSphere(origin, sphereSizeTpCol, towards, hit, zoomDistance, engine::QueryOptions{clipMask}))
        return 0.0f;
    const engine::SceneObject* blocker = hit.object.get();
    if (blocker && (blocker->compareTag("Usable") || blocker->compareTag("NoHitMark"))) return 0.0f;
    return hit.distance - zoomDistance + rayTestPadding;
}

void PlayerCameraControl::thirdPersonView() {
    SmoothMouseLook& look = *MouseLookComponent;
    engine::Transform& lookObject = look.transform();
    engine::Transform& camera = transform();
    const engine::Transform& player = *playerObjTransform;
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const InputControlFPS& input = *InputComponent;
    const float now = engine::time();
    const float dt = engine::frameTime();
    const float smoothedStep = engine::smoothedFrameTime();

    if (!tpState) {
        look.playerMovedTime = now;
        // The handover starts from the look's present direction and a short distance, so the
        // camera draws back from the head instead of jumping out.
        look.rotationX = yawOf(lookObject);
        camRotation = lookObject.rotation();
        currentDistance = 0.0f;
        zoomDistance = maxZoom * 0.65f;
        smoothedDistance = tpModeSwitchZoomDist - (walker.sprintActive ? 0.35f : 0.2f);
        if (GunSway* sway = GunSwayComponent.get()) sway->setEnabled(false);
        tpState = true;
    }
    // With the sway switched off in this view, the weapon takes its rotation from the camera's
    // last pose.
    if (weaponObj) weaponObj->transform().setRotation(camera.rotation());
    look.thirdPerson = true;

    vertical = ClampAngle(look.rotationY + look.recoilY, verticalMin, verticalMax);
    horizontal = std::fmod(look.rotationX, 360.0f);
    smoothedDistance = lerpTo(smoothedDistance, zoomDistance, smoothedStep * 9.0f * fpsToTpsCamShiftSpeed);
    targetPos2 = camPos + player.up() * (offsetAmt.y * 1.25f);
    // At 60 fps and time scale 1 this turns 35 % of the way per frame; dividing by the time scale
    // raises the share in slow motion.
    camRotation = Quaternion::slerp(camRotation, Quaternion::fromEuler(-vertical, horizontal, 0.0f),
                                    mathf::clamp01(smoothedStep * 0.35f * 60.0f / engine::timeScale()));
    // A distance of 0 cannot be divided by, so the last direction stays in use.
    if (smoothedDistance != 0.0f)
        direction = camRotation * (Vector3::back() - Vector3::right() * (offsetAmt.x / smoothedDistance));

    if (!tpSwitching) {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // Moves smoothly, but lags a new obstacle by at most 0.5: when the target drops from 0 to
        // -2, the shift is at most -1.5 in the same frame.
        currentDistance = mathf::min(mathf::smoothDamp(currentDistance, targetDistance, currentDistanceVelocity,
                                                       0.15f * fpsToTpsCamShiftSpeed, dt),
                                     targetDistance + 0.5f);
        const float easing = smoothedStep * 6.0f * fpsToTpsCamShiftSpeed;
        offsetAmt = Vector2{lerpTo(offsetAmt.x, offset.x, easing), lerpTo(offsetAmt.y, offset.y, easing)};
        if (!aiming()) {
            // The distance from before the aim is put back once, so the wheel can change it
            // afterwards.
            if (zoomState) {
                zoomState = false;
                zoomDistance = previousZoomDist;
            }
            if (rotating) zoomDistance = mathf::clamp(zoomDistance - 5.0f * input.mouseWheel, minZoom, maxZoom);
        } else {
            if (!zoomState) {
                zoomState = true;
                previousZoomDist = zoomDistance;
            }
            const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
            // The zoom waits until the weapon is ready after a switch, and a weapon with a swing
            // delay keeps its distance.
            if (weapon && now > PlayerWeaponsComponent->switchTime + weapon->readyTimeAmt &&
                weapon->meleeSwingDelay == 0.0f)
                zoomDistance = minZoom;
        }
    } else {
        // The glide into first person: the offset eases towards the head and the distance shrinks
        // until it is within 0.2 of tpModeSwitchZoomDist.
        const float easing = smoothedStep * 6.0f;
        offsetAmt = Vector2{lerpTo(offsetAmt.x, 0.0f, easing), lerpTo(offsetAmt.y, fpZoomHeadHeight, easing)};
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = mathf::smoothDamp(currentDistance, 0.0f, currentDistanceVelocity, 0.075f, dt);
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            // Zero distances put this last third-person pose on the player's axis. tpState stays
            // true, so firstPersonView does its handover in the next frame.
            currentDistance = smoothedDistance = targetDistance = zoomDistance = 0.0f;
            if (PlayerCharacter* body = PlayerCharacterComponent.get()) body->tpswitchTime = now;
            const engine::CapsuleCollider* capsule = walker.capsule.get();
            targetPos2 = camPos + player.up() * (offsetAmt.y * (capsule ? capsule->height() * 0.5f : 1.0f));
            thirdPersonActive = false;
            tpSwitching = false;
        }
    }

    const Vector3 position =
        camPos + direction * (cameraDistance * (currentDistance + smoothedDistance)) + player.up() * offsetAmt.y;
    const WeaponBehavior* weapon = CurrentWeaponBehaviorComponent.get();
    const bool moveInput = input.moveX != 0.0f || input.moveY != 0.0f;
    // Idle also needs 0.1 s since the weapon's releaseTimer, so the camera does not come loose
    // between quick shots.
    const bool idle = !moveInput && !input.fireHold && !input.grenadeHold && !input.meleePress &&
                      (!weapon || now - weapon->releaseTimer >= 0.1f) && !PlayerWeaponsComponent->offhandThrowActive &&
                      !constantLooking && !aiming();
    // While orbiting or idle only the camera moves and the look object keeps its rotation. In
    // action the look object is moved instead, and the camera follows as its child.
    if (rotating || idle) {
        if (angleState) {
            // The look object takes the camera's rotation first; the camera's own pose is set
            // afterwards, because turning the parent moves it too.
            lookObject.setRotation(camera.rotation());
            angleState = false;
        }
        if (rotating && moveInput) {
            idleRotating = false;
            rotated = true;
        } else {
            idleRotating = true;
        }
        camera.setPositionAndRotation(position, camRotation);
    } else {
        if (!angleState) {
            // After an orbit while moving, the look returns to the look object's yaw and drops the
            // yaw gathered meanwhile.
            if (rotated) {
                look.rotationX = yawOf(lookObject);
                rotated = false;
            }
            // Lines the camera up with its parent once, so that no local offset remains when the
            // parent is moved below.
            camera.setPositionAndRotation(lookObject.position(), lookObject.rotation());
            angleState = true;
        }
        idleRotating = false;
        lookObject.setPositionAndRotation(position, camRotation);
    }
    if (!walker.moving) {
        IronsightsComponent->side = 0.0f;
        IronsightsComponent->raise = 0.0f;
    }
}

void PlayerCameraControl::landingDip() {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const float now = engine::time();
    if (walker.fallingDistance >= 1.25f || walker.jumping) {
        // A fall of 1.25 or more, or a jump, arms the next dip, but not before the running one has
        // ended.
        if (landStartTime + landTime < now) landState = false;
    } else if (!landState) {
        landStartTime = now;
        landState = true;
    }
    if (now < landStartTime + landTime) {
        const float step = landAmt * mathf::min(engine::frameTime(), 0.1f);
        // Down in the first half and up in the second. With landAmt 1 and landTime 0.5 the value
        // reaches about -0.25, which gives a gunDown of -0.075, or -0.025 when aiming.
        landValue += now < landStartTime + landTime * 0.5f ? -step : step;
    } else {
        // Uneven frames leave a small remainder, which is dropped here so that it does not build
        // up over many landings.
        landValue = 0.0f;
    }
    gunDown = landValue * (aiming() ? 0.1f : 0.3f);
    IronsightsComponent->jumpAmt = now < movingTime + 0.75f ? 0.0f : gunDown;
}
