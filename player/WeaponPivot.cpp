// The pivot's frame: the dead-zone states from the button, the stance and the aim; in dead-zone
// looking the look input turns the weapon inside the weapon's box and only the overflow of the box
// turns the view; otherwise the weapon turns back towards rest, leading the sway when asked to.
#include "player/WeaponPivot.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

// Each frame onFrame settles whether dead-zone looking is on, measures how far the weapon is from
// rest, and works out one yaw step and one pitch step that turn() applies. Those steps, x and y,
// come either from deadZoneLook followed by boxClamp, or from increments, never from both in one
// frame. The init flag marks the change between the two paths, so the hand-over of angles and
// flags runs once per change. The links and the resting sway amount are taken at start, before
// increments can set the sway to zero.
ENGINE_METHODS(WeaponPivot, PlayJumpAnim, PlayLandAnim, ToggleDeadzoneZooming, ToggleSwayLeadingMode)
ENGINE_FIELDS(WeaponPivot, FPSWalkerComponent, animator, animOffsetTarg, noDeadzoneAiming, deadzoneLooking,
              deadzoneZooming, swayLeadingMode, swayLeadingFollowCrosshair, verticalSpeed, horizontalSpeed, swayAmount,
              neutralSpeed, maxFreeAimFOV, pivot, childTransform)

namespace {
namespace mathf = engine::mathf;

// Wraps an angle to the short way round from zero, so a weapon turned slightly left reads as -10
// and not 350. Without it the way back to rest would run almost a full circle.
float signedAngle(float degrees) { return mathf::deltaAngle(0.0f, degrees); }
}  // namespace

float WeaponPivot::ClampAngle(float angle, float min, float max) { return SmoothMouseLook::ClampAngle(angle, min, max); }

void WeaponPivot::onStart() { takeLinks(); }

// Fills only the links that are still empty, so one that is already set is kept. The camera
// control must be found before the player and the weapon holder, because both are reached through
// it; the player can also come from FPSPlayer::instance.
void WeaponPivot::takeLinks() {
    if (!animator) animator = find<engine::Animator>();
    if (!pivot) pivot = transform();
    if (!childTransform && transform().childCount() > 0) childTransform = transform().child(0);
    if (engine::Camera* main = engine::Camera::main()) {
        if (!CameraControlComponent) CameraControlComponent = main->find<PlayerCameraControl>();
        if (engine::Transform* parent = main->transform().parent()) {
            if (!MouseLookComponent) MouseLookComponent = parent->object().find<SmoothMouseLook>();
            if (!CamAndWeapAnimsComponent) CamAndWeapAnimsComponent = parent->object().find<CamAndWeapAnims>();
        }
    }
    const PlayerCameraControl* control = CameraControlComponent.get();
    engine::SceneObject* player = control ? control->playerObj.get() : nullptr;
    if (!player && FPSPlayer::instance) player = &FPSPlayer::instance->object();
    if (player) {
        if (!FPSWalkerComponent) FPSWalkerComponent = player->find<FPSRigidBodyWalker>();
        if (!FPSPlayerComponent) FPSPlayerComponent = player->find<FPSPlayer>();
        if (!IronsightsComponent) IronsightsComponent = player->find<Ironsights>();
        if (!InputComponent) InputComponent = player->find<InputControlFPS>();
    }
    if (engine::SceneObject* holder = control ? control->weaponObj.get() : nullptr) {
        if (!PlayerWeaponsComponent) PlayerWeaponsComponent = holder->find<PlayerWeapons>();
        if (!GunSwayComponent) GunSwayComponent = holder->find<GunSway>();
    }
    // Remembers the normal sway, which increments and deadZoneLook later write back. Read while
    // sway leading has the amount at zero, it would store that zero as normal.
    if (const GunSway* sway = GunSwayComponent.get()) swayAmt = sway->swayAmount;
}

void WeaponPivot::PlayJumpAnim() { play("WeaponJump"); }

void WeaponPivot::PlayLandAnim() { play("WeaponLand"); }

// Does nothing unless the walker has its jump animations switched on and an animator was found.
void WeaponPivot::play(const char* trigger) {
    if (!FPSWalkerComponent || !FPSWalkerComponent->jumpingAnims || !animator) return;
    animator->fire(trigger);
}

void WeaponPivot::ToggleSwayLeadingMode() { swayLeadingMode = !swayLeadingMode; }

void WeaponPivot::ToggleDeadzoneZooming() {
    deadzoneZooming = !deadzoneZooming;
    if (!deadzoneZooming) {
        wasDeadzoneZooming = false;
        return;
    }
    // Outlasts a button press that changes to dead-zone looking, so the next press can return to
    // dead-zone zooming. Switching the mode off above clears it.
    wasDeadzoneZooming = true;
    hideCrosshair();
    deadzoneLooking = false;
}

// Clears the alpha in the player's stored colour as well as in the image, so the two stay equal.
void WeaponPivot::hideCrosshair() {
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!player) return;
    player->reticleColor.a = 0.0f;
    if (engine::Image* image = player->crosshairUiImage.get()) image->color = player->reticleColor;
}

// Without a mouse look component the view counts as first person.
bool WeaponPivot::firstPerson() const { return !(MouseLookComponent && MouseLookComponent->thirdPerson); }

bool WeaponPivot::aiming() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }

// More than 0.1 s past the weapon's recovery from the sprint.
bool WeaponPivot::pastRecovery(const WeaponBehavior& w) const {
    return engine::time() - (w.recoveryTime + w.recoveryTimeAmt) > 0.1f;
}

void WeaponPivot::setDzAiming(bool on) {
    if (Ironsights* sights = IronsightsComponent.get()) sights->dzAiming = on;
    if (FPSPlayer* player = FPSPlayerComponent.get()) player->dzAiming = on;
}

void WeaponPivot::onFrame() {
    const WeaponBehavior* w = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    const float dt = engine::frameTime();
    // While time stands still nothing moves, and the state flags, x and y keep their values. Past
    // this line the frame times used for damping are above zero.
    if (engine::timeScale() <= 0.0f || engine::smoothedFrameTime() <= 0.0f || dt <= 0.0f) return;
    if (!w || !FPSWalkerComponent) return;
    if (!noDeadzoneAiming && firstPerson())
        deadZoneStates(*w);
    else
        deadzoneLooking = false;

    // 3. The way back to rest.
    const float pivotYaw = signedAngle(transform().localEuler().y);
    const float childPitch = childTransform ? signedAngle(childTransform->localEuler().x) : 0.0f;
    // The turn that would bring the weapon back to rest: a pivot yaw of 10 gives -10 here. Both
    // angles are read before turn() moves anything this frame.
    rotateAmtNeutral = {-childPitch, -pivotYaw, 0.0f};
    // Holds the child's pitch, despite the name; deadZoneLook and the hand-over below rely on
    // that.
    cameraParentYaw = childPitch;

    if (deadzoneLooking && !w->unarmed && firstPerson()) {
        deadZoneLook(dt);
        boxClamp();
    } else {
        // 5. Leaving dead-zone looking: an aimed view takes over where the weapon points.
        if (!init) {
            if (SmoothMouseLook* look = MouseLookComponent.get(); look && aiming()) {
                // The view takes over the weapon's offset, so the aim stays where the weapon
                // pointed while the weapon itself goes back to rest.
                look->rotationY -= cameraParentYaw;
                look->rotationX += pivotYaw;
            }
            if (SmoothMouseLook* look = MouseLookComponent.get()) look->dzAiming = false;
            if (GunSway* sway = GunSwayComponent.get()) sway->dzAiming = false;
            init = true;
        }
        // Turning about a pivot point that lies elsewhere can carry the positions off zero, and
        // this eases them back at 0.005 units per second: 0.0001 in a frame of 0.02 s.
        const float step = 0.005f * engine::smoothedFrameTime();
        transform().setLocalPosition(engine::Vector3::moveTowards(transform().localPosition(), {}, step));
        if (engine::Transform* child = childTransform.get())
            child->setLocalPosition(engine::Vector3::moveTowards(child->localPosition(), {}, step));
        increments(dt);
    }
    turn();
}

// 2. The button, the stance and the aim switch dead-zone looking.
void WeaponPivot::deadZoneStates(const WeaponBehavior& w) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const bool aimed = aiming();
    // Handled before the stances, so a press during a sprint is stored by the sprint block and
    // takes effect once the sprint and its recovery are over.
    if (InputComponent && InputComponent->deadzonePress && !aimed) {
        if (!deadzoneLooking) {
            deadzoneLooking = true;
            deadzoneZooming = false;
        } else {
            deadzoneLooking = false;
            if (wasDeadzoneZooming) {
                deadzoneZooming = true;
                hideCrosshair();
            }
        }
    }
    // Sprinting, moving while prone and climbing share one pattern: store that looking was on,
    // force it off, and restore it afterwards. Each has its own flag, and the flag is set only if
    // looking was on, so a stance never switches looking on by itself.
    if (walker.sprintActive) {
        if (deadzoneLooking) dzSprintState = true;
        deadzoneLooking = false;
    } else if (dzSprintState && pastRecovery(w)) {
        deadzoneLooking = true;
        dzSprintState = false;
    }
    if (walker.proneMove) {
        if (deadzoneLooking) dzProneState = true;
        // Lying still again is enough to resume, but only past the recovery; standing up resumes
        // at once.
        deadzoneLooking = false;
    } else if (dzProneState && (!walker.prone || pastRecovery(w))) {
        deadzoneLooking = true;
        dzProneState = false;
    }
    if (walker.climbing) {
        if (deadzoneLooking) dzClimbState = true;
        deadzoneLooking = false;
    } else if (dzClimbState) {
        deadzoneLooking = true;
        dzClimbState = false;
    }
    // In this mode looking is decided afresh each frame and overrides the results above. With
    // maxFreeAimFOV at 30, a weapon zooming to 55 gets it and one zooming to 20 does not.
    if (deadzoneZooming) {
        deadzoneLooking = aimed && !w.zoomIsBlock && w.zoomFOV > maxFreeAimFOV;
        setDzAiming(deadzoneLooking);
        dzZoomState = wasDeadzoneZooming = true;
        return;
    }
    setDzAiming(false);
    if (aimed) {
        if (deadzoneLooking) dzAimState = true;
        deadzoneLooking = false;
    } else if (dzAimState) {
        // If zooming mode was switched off in mid-aim, looking was still on from it and got stored
        // in dzAimState. dzZoomState keeps that from being resumed when the aim ends.
        if (dzZoomState)
            dzAimState = dzZoomState = false;
        else {
            deadzoneLooking = true;
            dzAimState = false;
        }
    }
}

// 4. The look input turns the weapon; the touch cursor stays locked and hidden.
void WeaponPivot::deadZoneLook(float) {
    if (init) {
        if (SmoothMouseLook* look = MouseLookComponent.get()) look->dzAiming = true;
        if (GunSway* sway = GunSwayComponent.get()) {
            sway->dzAiming = true;
            // Sway leading may have left the amount at zero.
            sway->swayAmount = swayAmt;
        }
        // The box counts from where the weapon points now.
        sumX = -rotateAmtNeutral.y;
        sumY = cameraParentYaw;
        init = false;
    }
    engine::Input::setCursorLock(engine::CursorLock::Locked);
    engine::Input::setCursorVisible(false);
    const float lookX = InputComponent ? InputComponent->lookX : 0.0f;
    const float lookY = InputComponent ? InputComponent->lookY : 0.0f;
    x = lookX * horizontalSpeed;
    // Negated because a positive pitch turns the weapon down.
    y = -lookY * verticalSpeed;
}

// 6. Back towards rest, or leading the sway with the look input while neither aiming nor sprinting.
void WeaponPivot::increments(float dt) {
    const float follow = engine::smoothedFrameTime();
    const float lookX = InputComponent ? InputComponent->lookX : 0.0f;
    const float lookY = InputComponent ? InputComponent->lookY : 0.0f;
    // The pull back grows with the distance from rest: 10 degrees off with a neutralSpeed of 0.1
    // asks for 1 degree per frame.
    const float backYaw = rotateAmtNeutral.y * neutralSpeed, backPitch = rotateAmtNeutral.x * neutralSpeed;
    GunSway* sway = GunSwayComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    const bool aimed = aiming();
    if (swayLeadingMode) {
        if (player) player->raycastCrosshair = swayLeadingFollowCrosshair && firstPerson();
        if (!aimed && !FPSWalkerComponent->sprintActive) {
            if (sway) sway->swayAmount = 0.0f;
            // The look input pushes the weapon ahead of the view until the pull back balances it.
            // An input of 2 with swayAmount 1 and neutralSpeed 0.1 settles about 20 degrees out.
            // What is damped is the step per frame, not the angle.
            x = mathf::smoothDampAngle(x, lookX * swayAmount + backYaw, xVel, follow, dt);
            y = mathf::smoothDampAngle(y, backPitch - lookY * swayAmount, yVel, follow, dt);
            return;
        }
        if (sway) sway->swayAmount = swayAmt;
        x = mathf::smoothDampAngle(x, backYaw, xVel, follow, dt);
        y = mathf::smoothDampAngle(y, backPitch, yVel, follow, dt);
        return;
    }
    if (player) player->raycastCrosshair = false;
    if (sway) sway->swayAmount = swayAmt;
    float bob = 0.0f;
    if (!aimed && CamAndWeapAnimsComponent && IronsightsComponent)
        bob = CamAndWeapAnimsComponent->weapAngleAnim.x * IronsightsComponent->weapAngleBobAmt.x;
    x = mathf::smoothDampAngle(x, backYaw - bob, xVel, follow, dt);
    y = mathf::smoothDampAngle(y, backPitch, yVel, follow, dt);
}

// 7. The weapon's box: a turn that would leave it stops at the edge and the view turns instead.
void WeaponPivot::boxClamp() {
    const WeaponBehavior* w = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
    SmoothMouseLook* look = MouseLookComponent.get();
    const float boxX = w ? w->horizontalDZ : 0.0f;
    const float upper = w ? w->verticalDZUpper : 0.0f, lower = w ? w->verticalDZLower : 0.0f;
    const float scale = engine::timeScale();
    const float lookX = InputComponent ? InputComponent->lookX : 0.0f;
    const float lookY = InputComponent ? InputComponent->lookY : 0.0f;
    // sumX is the weapon's yaw within the box. With a box of 10, a sum of 9 and a step of 3, x is
    // cut to 1 and the sum becomes 10. The view then turns by the frame's whole look input, not by
    // the 2 degrees left over.
    if (sumX + x > boxX || sumX + x < -boxX) {
        const float edge = sumX + x > boxX ? boxX : -boxX;
        x = edge - sumX;
        sumX = edge;
        if (look) {
            const float before = look->rotationX;
            look->rotationX += lookX * look->sensitivityAmt * scale;
            // Taken as the short way round, so a wrapped rotationX does not show up as a huge
            // turn.
            look->horizontalDelta = mathf::deltaAngle(before, look->rotationX);
        }
    } else {
        sumX += x;
    }
    // Pitch counts downwards as positive, so the lower limit is the positive edge and the upper
    // one the negative.
    if (sumY + y > lower || sumY + y < -upper) {
        const float edge = sumY + y > lower ? lower : -upper;
        y = edge - sumY;
        sumY = edge;
        if (look) look->rotationY += lookY * look->sensitivityAmt * scale;
    } else {
        sumY += y;
    }
}

// 8. The pivot turns in yaw about its up axis and its child in pitch about the pivot's right axis,
// both around the pivot point.
void WeaponPivot::turn() {
    const engine::Vector3 point = pivot ? pivot->position() : transform().position();
    transform().rotateAround(point, transform().up(), x);
    // The right axis is read after the yaw, so the pitch follows the pivot's new heading.
    if (engine::Transform* child = childTransform.get()) child->rotateAround(point, transform().right(), y);
}
