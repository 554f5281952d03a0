/*
 * Turns player input into the motion of a physics-driven player body and keeps its posture,
 * stamina, breath and falls. Each frame turns the body to the camera's yaw and settles posture,
 * friction and jumping; each physics step shapes the input, updates sprint, speeds, capsule height
 * and lean, probes the ground, and last pushes velocity changes onto the rigid body. The two sides
 * share flags such as grounded, crouched, prone and sprintActive, and ready, set at the end of the
 * links in onStart, holds back both until the needed parts exist. The order within a step matters:
 * the air or ground branch works with the ground result of the step before, while movement uses
 * the fresh one. Upward pushes are summed in pendingUpChange so that the last call of the step can
 * cap them.
 */
#include "player/FPSRigidBodyWalker.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/terrain.h"
#include "frontend/GameUtils.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/Footsteps.h"
#include "player/InputControlFPS.h"
#include "player/MovingElevator.h"
#include "player/MovingPlatform.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"
#include "player/ZirObjectPool.h"

ENGINE_EXECUTION_ORDER(FPSRigidBodyWalker, -40)
ENGINE_METHODS(FPSRigidBodyWalker, CalculateFallingDamage)
// The links (so that a copied rig links its own parts) and the state other code reads by name.
ENGINE_FIELDS(FPSRigidBodyWalker, SmoothMouseLookComponent, FPSPlayerComponent, InputComponent, FootstepsComponent,
              WeaponBehaviorComponent, CameraControlComponent, CameraAnimatorComponent, RigidbodyComponent, capsule,
              leanObj, leanCol, sphereCol, PlayerCharacterComponent, mainObj, CameraObj, walkSpeed, sprintSpeed,
              jumpSpeed, moveSpeedMult, sprintMode, fallDamageMultiplier, inputX, inputY, cancelSprint, holdingBreath,
              drowning, hideWeapon, holdingObject, canRun, sprintActive, crouched, prone, grounded, jumping, moving,
              climbing, inWater, swimming, fallingDistance, playerParented)

namespace {

using engine::Vector3;
using engine::mathf::abs;
using engine::mathf::clamp;
using engine::mathf::clamp01;
using engine::mathf::moveTowards;

constexpr float pitchUpBlocksProneInput = 25.0f;  // degrees: the prone player cannot crawl looking up
constexpr float landingSoundFall = 2.0f;          // metres of fall that play the landing

// Checks for room to rise and for walls ahead leave triggers out, while the ground, step, slope
// and lean checks use the Global option.
engine::QueryOptions ignoringTriggers(engine::LayerMask mask) { return {mask, engine::TriggerOption::Ignore}; }
engine::QueryOptions withGlobalTriggers(engine::LayerMask mask) { return {mask, engine::TriggerOption::Global}; }

// Used on both entering and leaving a collision, so whatever can take the player as a child can
// also let go of them.
bool carriesRide(const engine::SceneObject& o) { return o.find<MovingPlatform>() || o.find<MovingElevator>(); }

// The walk starts at the parent, so a transform does not count as below itself.
bool isBelow(const engine::Transform& t, const engine::Transform& ancestor) {
    for (const engine::Transform* p = t.parent(); p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------------ lookups and set-up

engine::SceneObject* FPSRigidBodyWalker::FindPlayerOfMainCamera(const engine::Behaviour& asker) {
    // A missing camera, a camera without PlayerCameraControl and an unset playerObj all end in the
    // same error line and a null result, so callers must test for null.
    engine::Camera* camera = engine::Camera::main();
    PlayerCameraControl* control = camera ? camera->find<PlayerCameraControl>() : nullptr;
    if (control && control->playerObj) return control->playerObj.get();
    engine::logError(std::string(asker.type().name) + " on " + asker.object().path() +
                     ": no main camera with a player; it does nothing");
    return nullptr;
}

FPSRigidBodyWalker* FPSRigidBodyWalker::FindWalkerOfMainCamera(const engine::Behaviour& asker) {
    // The first lookup has already logged its own failure, so a null from it is passed on without
    // a second error line.
    engine::SceneObject* playerObj = FindPlayerOfMainCamera(asker);
    if (!playerObj) return nullptr;
    if (auto* walker = playerObj->find<FPSRigidBodyWalker>()) return walker;
    engine::logError(std::string(asker.type().name) + " on " + asker.object().path() + ": the player " +
                     playerObj->path() + " has no FPSRigidBodyWalker; it does nothing");
    return nullptr;
}

// Rotation is frozen so that contacts cannot tip the capsule over; onFrame sets the facing itself.
// The flag is or-ed into the present constraints, which keeps the others as they were.
void FPSRigidBodyWalker::onEnable() {
    findBodyParts();
    if (RigidbodyComponent) {
        RigidbodyComponent->setConstraints(
            static_cast<std::uint8_t>(RigidbodyComponent->constraints() | engine::phys::FreezeRotation));
        RigidbodyComponent->setUseGravity(true);
    }
}

// Runs on enable and again on start. The body and main capsule are looked up afresh each time,
// while a sphere collider that is already linked is kept.
void FPSRigidBodyWalker::findBodyParts() {
    RigidbodyComponent = find<engine::RigidBody>();
    capsule = find<engine::CapsuleCollider>();
    if (leanObj) leanCol = leanObj->find<engine::CapsuleCollider>();
    if (!sphereCol) sphereCol = find<engine::SphereCollider>();
}

// Designer values that cannot work are replaced, each with one error line.
void FPSRigidBodyWalker::checkTuning() {
    auto report = [&](const char* field, float value, float used) {
        engine::logError("FPSRigidBodyWalker on " + object().path() + ": " + field + " " + engine::toText(value) +
                         " is out of range; using " + engine::toText(used));
    };
    if (sprintMode < 0 || sprintMode > 2) {
        report("sprintMode", static_cast<float>(sprintMode), 2.0f);
        sprintMode = 2;
    }
    struct NonNegative { const char* name; float* value; };
    // Zero is accepted and simply turns the movement off. A negative jumpSpeed must not get
    // through, because tryJump takes a square root of it and would push NaN into the body.
    for (const NonNegative& f : {NonNegative{"walkSpeed", &walkSpeed}, NonNegative{"sprintSpeed", &sprintSpeed},
                                 NonNegative{"swimSpeed", &swimSpeed}, NonNegative{"climbSpeed", &climbSpeed},
                                 NonNegative{"jumpSpeed", &jumpSpeed},
                                 NonNegative{"fallDamageMultiplier", &fallDamageMultiplier}}) {
        if (*f.value >= 0.0f) continue;  // also false for NaN, caught next
        report(f.name, *f.value, 0.0f);
        *f.value = 0.0f;
    }
    // A capsule cannot be shorter than its two end spheres: radius 0.5 needs a height of at least
    // 1.0. The test is a negated >= so that a NaN height is replaced too.
    if (capsule && !(standingCapsuleheight >= 2.0f * capsule->radius())) {
        report("standingCapsuleheight", standingCapsuleheight, capsule->height());
        standingCapsuleheight = capsule->height();
    }
}

void FPSRigidBodyWalker::onStart() {
    findBodyParts();  // links set after the walker was enabled
    FPSPlayerComponent = find<FPSPlayer>();
    InputComponent = find<InputControlFPS>();
    if (!FootstepsComponent) FootstepsComponent = find<Footsteps>();
    if (!mainObj) mainObj = transform().parentObject();
    // The camera named by the player wins over the scene's main camera. The links below are filled
    // only where they are empty, so ones set beforehand are kept.
    engine::SceneObject* camObj = FPSPlayerComponent && FPSPlayerComponent->mainCamObj ? FPSPlayerComponent->mainCamObj.get()
                                  : engine::Camera::main() ? &engine::Camera::main()->object()
                                                           : nullptr;
    if (camObj) {
        if (!CameraControlComponent) CameraControlComponent = camObj->find<PlayerCameraControl>();
        if (!CameraAnimatorComponent) CameraAnimatorComponent = camObj->find<engine::Animator>();
        if (!CameraObj) CameraObj = camObj->transform().parentObject();
    }
    if (CameraObj) {
        if (!SmoothMouseLookComponent) SmoothMouseLookComponent = CameraObj->find<SmoothMouseLook>();
        pivot = CameraObj->findInChildren<WeaponPivot>(true);
    }
    // Remembers the camera's own smoothing, because updateGround overwrites it for a moment after
    // a climbed step and needs the value to put back.
    if (CameraControlComponent) cameraSmoothSpeedAmt = CameraControlComponent->camSmoothSpeed;
    upVec = Vector3::up();
    myUpVec = transform().up();
    staminaForSprintAmt = staminaForSprint;
    moveSpeedMult = 1.0f;

    // The four parts that later code uses without null checks. When one is missing, the frame, the
    // physics step and the collision handlers all return at once.
    ready = RigidbodyComponent && capsule && FPSPlayerComponent && InputComponent;
    if (!ready) {
        engine::logError(
            "FPSRigidBodyWalker on " + object().path() +
            ": needs a rigid body, a capsule, FPSPlayer and InputControlFPS on its object; the player stays still");
        return;
    }
    // Must come before the lines below, which derive cast lengths and the jump from the corrected
    // standing height.
    checkTuning();
    capsule->setHeight(standingCapsuleheight);
    playerHeightMod = standingCapsuleheight - 2.24f;
    // Probes are thinner than the body, so a wall the capsule merely touches does not count as in
    // the way.
    capsuleCheckRadius = capsule->radius() * 0.9f;
    if (leanCol) leanCol->setRadius(capsuleCheckRadius);
    capsuleCastHeight = standingCapsuleheight * 0.45f;
    rayCastHeight = standingCapsuleheight * 1.3f;
    // The divisor works out to 2.24 / standingCapsuleheight, so taller players jump higher: 2.24
    // leaves jumpSpeed as it is and 2.8 multiplies it by 1.25. The field is overwritten, so
    // running this twice would scale it twice.
    jumpSpeed = jumpSpeed / (1.0f - playerHeightMod / standingCapsuleheight);
    lowpos = transform().position().y;
    playerPhysicMaterial = capsule->material();
    // The tap length that updateSprint compares with. Mode 0 gives 0, so any release ends the
    // sprint; mode 1 gives 999, so presses toggle and releases leave it alone; mode 2 gives 0.4
    // seconds, which asks for a double tap.
    sprintDelay = sprintMode == 0 ? 0.0f : (sprintMode == 1 ? 999.0f : 0.4f);
    // The lean capsule overlaps the main one, and without this the two would push each other
    // apart.
    if (leanCol && leanCol->isActiveAndEnabled()) engine::Physics::ignorePair(*capsule, *leanCol);
}

// ------------------------------------------------------------------ shared helpers

bool FPSRigidBodyWalker::alive() const { return FPSPlayerComponent && !FPSPlayerComponent->IsDead(); }

bool FPSRigidBodyWalker::aiming() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }

// The look's pitch in degrees, up positive.
float FPSRigidBodyWalker::viewPitch() const { return SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f; }

// Reads the capsule without a null check, so it is for code that runs once ready is true.
float FPSRigidBodyWalker::height() const { return capsule->height(); }

// Adds the capsule's local centre and height straight to the world position, which assumes an
// upright player with a scale of one. At y 1.12 with centre 0 and height 2.24 the result is 0.
float FPSRigidBodyWalker::capsuleBottom() const {
    return transform().position().y + capsule->center().y - capsule->height() * 0.5f;
}

// Can return null; playAtCamera then uses the player's position and cameraHeight uses midPos.
engine::Transform* FPSRigidBodyWalker::cameraTransform() const {
    if (CameraControlComponent && CameraControlComponent->mainCameraTransform)
        return CameraControlComponent->mainCameraTransform.get();
    if (FPSPlayerComponent && FPSPlayerComponent->mainCamObj) return &FPSPlayerComponent->mainCamObj->transform();
    return nullptr;
}

// How far the view sits above the player's position; without a camera, where it is heading.
float FPSRigidBodyWalker::cameraHeight() const {
    const engine::Transform* cam = cameraTransform();
    return cam ? cam->position().y - transform().position().y : midPos;
}

// Without camera control there is no third-person view to be in, so the answer is true.
bool FPSRigidBodyWalker::firstPerson() const { return !CameraControlComponent || !CameraControlComponent->thirdPersonActive; }

void FPSRigidBodyWalker::playAtCamera(const engine::AudioClip& clip) {
    // An unset clip is skipped here, so callers pass their optional sounds unchecked.
    if (!clip) return;
    const engine::Transform* cam = cameraTransform();
    PlayAudioAtPos::PlayClipAt(clip, cam ? cam->position() : transform().position(), 1.0f, 0.0f, 1.0f, 1.0f, 50.0f);
}

void FPSRigidBodyWalker::fireCameraTrigger(const char* trigger) {
    if (!CameraAnimatorComponent) return;
    // Puts the speed back to normal first, so the reaction plays at its usual rate whatever speed
    // the animator was left at.
    CameraAnimatorComponent->speed = 1.0f;
    CameraAnimatorComponent->fire(trigger);
}

void FPSRigidBodyWalker::stopSprint() { sprintActive = false; }

// Out of water the landing sound (once until the next time in the air) and the weapon's dip;
// the camera's dip always.
void FPSRigidBodyWalker::playLanding() {
    if (!inWater) {
        // Cleared again by updateJumpAndLanding once the player has been in the air for more than
        // 0.2 seconds.
        if (!landState) {
            playAtCamera(landfx);
            landState = true;
        }
        if (pivot) pivot->PlayLandAnim();
    }
    fireCameraTrigger("CamLand");
}

// The whole fall counts, not just the part above the threshold: 6 metres with a multiplier of 2
// deal 12 damage. A multiplier of 0 turns fall damage off.
void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    if (fallDamageMultiplier > 0.0f && FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(fallDistance * fallDamageMultiplier, nullptr, false);
}

// ------------------------------------------------------------------ frame work

void FPSRigidBodyWalker::onFrame() {
    if (!ready) return;
    // The first-person view without the first-person preference is the firing view: no sprint.
    const bool fpsPreferred = AutoAssistController::instance && AutoAssistController::instance->IsFpsMode;
    if (firstPerson() && !fpsPreferred) sprintActive = false;

    capsuleCheckRadius = capsule->radius() * 0.9f;
    const Vector3 pos = transform().position();
    // The bracket is the height of the player's position above the feet plus eyeHeight. It shrinks
    // with the capsule, so the eye point comes down in a crouch.
    eyePos = pos + myUpVec * ((pos.y - capsuleBottom()) + eyeHeight);

    if (CameraObj) {
        // Takes the yaw alone; the camera's pitch would tilt the capsule and with it the
        // directions built from this rotation.
        const engine::Quaternion yaw = engine::Quaternion::fromEuler(0.0f, CameraObj->transform().euler().y, 0.0f);
        const engine::Quaternion now = transform().rotation();
        if (now.x != yaw.x || now.y != yaw.y || now.z != yaw.z || now.w != yaw.w) transform().setRotation(yaw);
    }

    // Has to run before the jump check below: a jump press that makes the player stand up sets
    // landStartTime, which keeps the same press from also launching a jump.
    updatePostures();
    // Judged by the shaped input and not by velocity, so a player pushed by something else still
    // counts as standing still and gets the holding friction.
    moving = abs(inputY) > 0.15f || abs(inputX) > 0.15f;
    updateFriction();
    updateJumpAndLanding();
}

engine::Vector3 FPSRigidBodyWalker::atLevel(float level) const {
    Vector3 p = transform().position();
    p.y = level;
    return p;
}

// Room to stand up: a standing capsule from just above the feet to its top sphere.
bool FPSRigidBodyWalker::standingRoom() const {
    // The raised start and the thinner radius keep the floor out of the test. With feet at 0,
    // radius 0.5 and standing height 2.24 the sphere centres lie at 0.6 and 1.74, and with a probe
    // radius of 0.405 the tested space runs from 0.195 to 2.145.
    const float feet = capsuleBottom(), r = capsule->radius();
    return !engine::Physics::anyInCapsule(atLevel(feet + r + 0.1f), atLevel(feet + standingCapsuleheight - r),
                                          capsuleCheckRadius * 0.9f, ignoringTriggers(clipMask));
}

// Room to rise from a crouch: the upper part of a standing capsule.
bool FPSRigidBodyWalker::roomFromCrouch() const {
    // The lower end is 0.75 above the player's position instead of near the feet, so low things
    // beside a crouched player do not keep them down.
    const float feet = capsuleBottom(), r = capsule->radius();
    return !engine::Physics::anyInCapsule(transform().position() + myUpVec * 0.75f,
                                          atLevel(feet + standingCapsuleheight - r), capsuleCheckRadius * 0.9f,
                                          ignoringTriggers(clipMask));
}

// Room to rise from prone to a crouch.
bool FPSRigidBodyWalker::roomFromProne() const {
    // With the bottom at 0, radius 0.5, probe radius 0.45 and crouching height 1.25, the centres
    // lie at 0.6 and 0.85, so the tested space runs from 0.15 to 1.3, just over the crouched
    // height.
    const float from = capsuleBottom() + capsule->radius() + 0.1f;
    return !engine::Physics::anyInCapsule(atLevel(from),
                                          atLevel(from + crouchingCapsuleHeight - 0.1f - 2.0f * capsuleCheckRadius),
                                          capsuleCheckRadius, ignoringTriggers(clipMask));
}

// Crouch and prone are toggles driven by held keys. crouchState and proneState mark a press as
// already handled, so holding the key changes the posture once. Rising needs free room overhead;
// going down does not.
void FPSRigidBodyWalker::updatePostures() {
    const InputControlFPS& in = *InputComponent;
    const float now = engine::time();
    if (allowCrouch) {
        if (!in.crouchHold || swimming || climbing) {
            crouchState = false;
            // With the key up, starting to sprint, climb or swim stands a crouched player up, but
            // only where there is room; otherwise it is tried again next frame.
            if ((sprintActive || climbing || swimming) && crouched && roomFromCrouch()) {
                crouched = false;
                camDampSpeed = 0.2f;
            }
        } else {
            if (!crouchState && now - lastCrouchTime > crouchDelay) {
                if (!crouched && !prone) {
                    // After lying down or rising from prone, a new crouch waits until the view has
                    // climbed past half the crouching camera height.
                    if (crouchRisen) {
                        crouched = true;
                        camDampSpeed = 0.1f;
                        // Both timers restart, so the two keys cannot be alternated to change
                        // posture faster than their delays allow.
                        lastCrouchTime = lastProneTime = now;
                        stopSprint();
                    }
                } else if (prone) {
                    // From prone the crouch key rises just to a crouch, which needs less headroom
                    // than standing.
                    if (roomFromProne()) {
                        crouched = true;
                        crouchRisen = false;
                        camDampSpeed = 0.15f;
                        prone = false;
                        lastCrouchTime = lastProneTime = now;
                        stopSprint();
                    }
                } else if (roomFromCrouch()) {
                    crouched = false;
                    camDampSpeed = 0.2f;
                    lastCrouchTime = now;
                }
            }
            // Set even when the change was refused for lack of room or time, so the key has to be
            // released before another attempt.
            crouchState = true;
        }
    }
    if (allowProne) {
        // Leaving the ground also clears the handled mark, so a prone key held through a jump
        // counts as a new press on landing.
        if (!in.proneHold || swimming || climbing || !grounded) {
            proneState = false;
            if ((sprintActive || climbing || swimming) && prone && standingRoom()) {
                prone = false;
                camDampSpeed = 0.2f;
            }
        } else {
            if (!proneState && now - lastProneTime > proneDelay) {
                bool changed = false;
                if (!prone) {
                    prone = true;
                    crouched = false;
                    camDampSpeed = 0.1f;
                    stopSprint();
                    changed = true;
                } else if (standingRoom()) {
                    prone = false;
                    changed = true;
                }
                // A refused rise leaves the delays alone. After a real change the view has to
                // travel again before the risen flags return.
                if (changed) {
                    lastProneTime = lastCrouchTime = now;
                    crouchRisen = false;
                    proneRisen = false;
                }
            }
            proneState = true;
        }
        if (in.jumpHold && (crouched || prone) && standingRoom()) {
            crouched = false;
            prone = false;
            // Resetting landStartTime makes tryJump refuse for antiBunnyHopFactor seconds, so the
            // press that stands the player up does not launch them too.
            lastProneTime = lastCrouchTime = landStartTime = now;
        }
        if (cameraHeight() > standingCamHeight * 0.95f) {
            camDampSpeed = 0.1f;
            if (!prone) proneRisen = true;
        }
        // moving is refreshed after this method in onFrame, so this uses the value of the frame
        // before.
        proneMove = moving && prone;
    }
    if (cameraHeight() > crouchingCamHeight * 0.5f && !crouchRisen) {
        camDampSpeed = 0.1f;
        crouchRisen = true;
    }
}

// Moving, the capsule slides with almost no friction; standing still it holds with full friction.
void FPSRigidBodyWalker::updateFriction() {
    // frictionApplied holds the state last written, 1 for moving and 0 for still, so the capsule's
    // material is set only when that changes.
    if (!lowerMoveFriction || frictionApplied == (moving ? 1 : 0)) return;
    frictionApplied = moving ? 1 : 0;
    playerPhysicMaterial.dynamicFriction = playerPhysicMaterial.staticFriction = moving ? 0.01f : 1.0f;
    // Minimum lets the player's 0.01 win over rough ground; Maximum lets the full friction win
    // over slippery ground.
    playerPhysicMaterial.frictionCombine = moving ? engine::Combine::Minimum : engine::Combine::Maximum;
    capsule->setMaterial(playerPhysicMaterial);
}

void FPSRigidBodyWalker::updateJumpAndLanding() {
    const float now = engine::time();
    if (!grounded) {
        // Brief losses of contact, as on bumps, are too short to make the landing sound ready
        // again.
        if (now - airTime > 0.2f) landState = false;
        return;
    }
    // The ground probe reaches below the feet and can still find the ground just after take-off.
    // Without the 0.1 second gap the jump would count as landed at once.
    if (jumping && now - jumpTimer > 0.1f) {
        playLanding();
        jumpfxstate = true;
        jumping = false;
    }
    const InputControlFPS& in = *InputComponent;
    if (!jumping && allowJumping && in.jumpPress) tryJump(now);
    // Jumping is armed again only with the key up and the delay over, so a held key gives one
    // jump. As this follows tryJump, it takes effect next frame at the earliest.
    if (!jumping && !in.jumpHold && now - landStartTime > antiBunnyHopFactor) jumpBtn = true;
}

void FPSRigidBodyWalker::tryJump(float now) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    // While aiming, the weapon in hand must allow jumping; with no weapon there is nothing to
    // forbid it.
    if (aiming() && weapon && !weapon->canJumpZoom) return;
    if (!jumpBtn || crouched || prone || belowWater || !canWaterJump || climbing) return;
    // rayTooSteep comes from the last slope test and stops players from hopping up slopes they
    // cannot walk; in water it does not count.
    if (now - landStartTime <= antiBunnyHopFactor || (rayTooSteep && !inWater)) return;
    jumpTimer = now;
    // The jump sound plays again only after playLanding has closed the previous jump in
    // updateJumpAndLanding.
    if (jumpfxstate) {
        playAtCamera(FPSPlayerComponent->jumpfx);
        jumpfxstate = false;
    }
    if (pivot) pivot->PlayJumpAnim();
    fireCameraTrigger("CamJump");
    // Up against gravity only: a scene without downward gravity gives no impulse.
    const float g = -engine::Physics::gravity().y;
    if (g > 0.0f) {
        // jumpSpeed acts as a height: the square root of 2hg is the launch speed that rises h
        // metres under gravity g, so 1 metre at 9.81 gives about 4.43 m/s. The additional gravity
        // pushed in applyGravityAndCap makes the real jump lower.
        const float up = std::sqrt(2.0f * jumpSpeed * g);
        RigidbodyComponent->push(upVec * up, engine::ForceKind::VelocityChange);
        // Jumps are pushed from the frame, outside the physics step, so the amount is noted for
        // the cap in the next step.
        pendingUpChange += up;
    }
    jumping = true;
    jumpBtn = false;
}

// ------------------------------------------------------------------ physics-step work

void FPSRigidBodyWalker::onPhysicsStep() {
    // With time stopped the whole step is skipped, so no push is added while paused.
    if (!ready || engine::timeScale() <= 0.0f) return;
    PlayerWeapons* weapons = FPSPlayerComponent->PlayerWeaponsComponent.get();
    // Fetched anew in each step because the weapon can change; the frame code reads this same
    // link.
    WeaponBehaviorComponent = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
    const Vector3 pos = transform().position();
    p1 = pos;
    const float h = height();
    // p1 and p2 span the probe for the bottom, sweepBase and sweepHeight the one for walls. Prone,
    // the wall probe is low and reaches only a quarter of the probe radius, so a crawling player
    // can get close to things.
    if (prone) {
        p2 = p1 + upVec * (h * 0.4f);
        capsuleCastDist = capsuleCheckRadius * 0.25f;
        sweepBase = pos;
        sweepHeight = pos + upVec * (capsuleCheckRadius * 0.25f);
    } else {
        p2 = p1 + myUpVec * (h * 0.45f);
        capsuleCastDist = playerHeightMod * 0.2f + 0.5f;
        sweepBase = pos - upVec * (capsuleCheckRadius * 0.3f);
        sweepHeight = pos + upVec * (capsuleCheckRadius * (crouched ? 0.5f : 0.75f));
    }
    // Read once here and shared by the later calls, which compare against it to work out their
    // changes.
    velocity = RigidbodyComponent->velocity();

    // A dead player keeps the last input values, but applyMovement returns before using them.
    if (alive()) shapeInput();
    updateWeaponLowering();
    if (!grounded)
        updateAir();
    else
        updateGround();
    if (allowSprinting) updateSprint();
    updateSpeeds();
    updateCapsuleHeight();
    updateLean();
    updateClimbAndSwimVertical();
    if (!FPSPlayerComponent->invulnerable) updateBreath();
    groundTest();
    slopeTest();
    // Diagonal input of 1 and 1 has length 1.41, so without a factor walking diagonally would be
    // faster; 0.707 would bring it back to 1. applyMovement uses it in this step, the wall probe
    // in the next.
    limitStrafeSpeed = abs(inputX) > 0.5f && abs(inputY) > 0.5f ? diagonalStrafeAmt : 1.0f;
    applyMovement();
    applySwimming();
    applyGravityAndCap();
}

void FPSRigidBodyWalker::shapeInput() {
    const InputControlFPS& in = *InputComponent;
    const float dt = engine::frameTime(), now = engine::time();
    const float moveX = in.moveX, moveY = in.moveY, deadzone = in.deadzone;
    const engine::Quaternion rotation = transform().rotation();
    // Built from the raw stick and not the smoothed values, so the wall and step probes look where
    // the player wants to go before the body moves there.
    checkDirection = rotation * Vector3{moveX * limitStrafeSpeed, 0.0f, moveY * limitStrafeSpeed};

    engine::Hit hit;
    bool blocked = false;
    // Without stick input there is no direction to normalise, and blocked stays false.
    if (checkDirection.sqrMagnitude() > 1e-8f)
        blocked = engine::Physics::sweepCapsule(sweepBase, sweepHeight, capsuleCheckRadius * 0.45f,
                                                checkDirection.normalized(), hit, capsuleCastDist,
                                                ignoringTriggers(clipMask));
    const bool proneLookingUp = prone && viewPitch() > pitchUpBlocksProneInput;
    // Also clears the smoothed value when a prone player looks up, so crawling stops at once
    // instead of easing out.
    auto plainForward = [&] {
        if (proneLookingUp) {
            inputYSmoothed = 0.0f;
            return 0.0f;
        }
        return abs(moveY) > deadzone ? moveY : 0.0f;
    };
    const float normalLerp = swimming ? 3.0f : InputLerpSpeed;
    // A wall ahead (a body on the ground, or anything just after leaving it) stops forward input
    // at once; walking away from it still works. Loose bodies ahead are pushed instead.
    const bool wallAhead = blocked && !climbing && !hit.rigidbody && (grounded || now - airTime < 0.5f);
    if (wallAhead) {
        inputY = proneLookingUp ? 0.0f : (moveY < -deadzone ? moveY : 0.0f);
        InputYLerpSpeed = 128.0f;
    } else if (blocked && !climbing) {
        inputY = plainForward();
        InputYLerpSpeed = normalLerp;
    } else {
        // While sprinting the amount of stick no longer matters: forwardSprintOnly pins the input
        // to 1, otherwise it eases towards full strength, so a stick at -0.3 heads for -1. Because
        // of the pinning, updateSprint has to look at the raw moveY to notice that the stick was
        // released.
        if (!sprintActive)
            inputY = plainForward();
        else if (forwardSprintOnly)
            inputY = 1.0f;
        else
            inputY = abs(moveY) <= deadzone ? 0.0f
                                            : engine::mathf::lerp(inputY, engine::mathf::sign(moveY), dt * InputYLerpSpeed);
        InputYLerpSpeed = normalLerp;
    }
    // The lower rate makes swimming sluggish: at 3 and a 0.02 second step, 6 percent of the gap
    // closes per step.
    InputXLerpSpeed = swimming ? 3.0f : InputLerpSpeed;

    // In third person, pushing forward long enough starts the sprint without the key. Aiming by
    // auto-shoot, easing off below 0.4 or holding a grenade ends it and restarts the wait.
    if (!firstPerson() && sprintActiveOnMoveForward) {
        const PlayerWeapons* weapons = FPSPlayerComponent->PlayerWeaponsComponent.get();
        // The weapon link must be set first, or no weapon would compare equal to no grenade
        // weapon.
        const bool grenadeInHand = weapons && WeaponBehaviorComponent &&
                                   WeaponBehaviorComponent == weapons->GrenadeWeaponBehaviorComponent;
        if (!GameUtils::InAutoShootTargetAim && inputY >= 0.4f && !grenadeInHand) {
            autoSprintTime += dt;
            if (autoSprintTime >= AutoSpringDelayTime) sprintActive = true;
        } else {
            sprintActive = false;
            autoSprintTime = 0.0f;
        }
    }

    if (!sprintActive) {
        if (proneLookingUp) {
            inputX = 0.0f;
            inputXSmoothed = 0.0f;
        } else {
            inputX = moveX;
        }
    } else {
        // Sideways input snaps to full or nothing in a sprint: 0.3 becomes 0 and 0.5 becomes 1.
        inputX = abs(moveX) > 0.4f ? engine::mathf::sign(moveX) : 0.0f;
    }
    // Zeroed before the smoothing below, so the smoothed values run down to 0 during a restart.
    if (FPSPlayerComponent->restarting) inputX = inputY = 0.0f;
    inputXSmoothed = engine::mathf::lerp(inputXSmoothed, inputX, dt * InputXLerpSpeed);
    inputYSmoothed = engine::mathf::lerp(inputYSmoothed, inputY, dt * InputYLerpSpeed);
}

void FPSRigidBodyWalker::updateWeaponLowering() {
    const bool lower = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) ||
                       (holdingObject && lowerGunForHold);
    hideWeapon = lower;
    if (!lower) {
        hideState = false;
        return;
    }
    // The clean-up below runs once, on the step the weapon is first lowered; later steps just keep
    // hideWeapon set. It drops any grenade throw or weapon pull in progress, which could not
    // finish with the weapon away.
    if (hideState) return;
    hideState = true;
    if (PlayerWeapons* weapons = FPSPlayerComponent->PlayerWeaponsComponent.get()) {
        weapons->pullGrenadeState = false;
        weapons->grenadeThrownState = false;
        weapons->offhandThrowActive = false;
    }
    if (WeaponBehaviorComponent) WeaponBehaviorComponent->CancelWeaponPull(true);
}

void FPSRigidBodyWalker::updateAir() {
    const float level = transform().position().y;
    // updateGround sets the flag, so the moment of leaving the ground is stamped once and not
    // moved on by later steps in the air.
    if (airTimeState) {
        airTime = engine::time();
        airTimeState = false;
    }
    // A fall is measured from where it starts, so a moment in the air after an earlier fall
    // reads 0 and not that fall's height.
    if (!falling) {
        falling = true;
        fallStartLevel = level;
    }
    // Negative while the player is above the start, so a jump on level ground ends near 0 and
    // takes no damage, however high it went.
    fallingDistance = fallStartLevel - level;
}

void FPSRigidBodyWalker::updateGround() {
    const float now = engine::time();
    stepDist = capsule->radius() * 1.6f;
    // A crouched player climbs no steps. Putting lastStepTime 0.4 seconds back closes both 0.3
    // second windows that follow a step, here for the camera and in groundTest for staying
    // grounded.
    if (!crouched)
        climbStep();
    else
        lastStepTime = now - 0.4f;
    // Smoother camera motion for 0.3 seconds hides the sudden lift of a climbed step; afterwards
    // the remembered value returns.
    if (CameraControlComponent)
        CameraControlComponent->camSmoothSpeed = now - lastStepTime < 0.3f ? 0.12f : cameraSmoothSpeedAmt;
    airTimeState = true;
    if (falling) endFall();
}

// A low step ahead lifts the player half its height at a time.
void FPSRigidBodyWalker::climbStep() {
    // Three rays decide: a low one must hit an upright face, one at maxStepHeight must pass freely
    // over it, and one straight down beyond the edge measures the top.
    const float now = engine::time();
    if (checkDirection.sqrMagnitude() <= 1e-8f) return;
    const Vector3 dir = checkDirection.normalized();
    const float bottom = capsuleBottom(), radius = capsule->radius();
    engine::Hit low;
    if (!engine::Physics::castRay(atLevel(bottom + radius * 0.7f), dir, low, stepDist, withGlobalTriggers(clipMask)))
        return;
    // Bodies that can be pushed are not climbed, and stepDelay spaces the lifts apart.
    if (low.rigidbody || now - lastStepTime <= stepDelay) return;
    const Vector3 high = atLevel(bottom + maxStepHeight);
    if (engine::Physics::castRay(high, dir, stepDist, withGlobalTriggers(clipMask))) return;
    // A face leaning 85 degrees or less from up is a slope and is left to ordinary walking.
    if (Vector3::angle(low.normal, upVec) <= 85.0f) return;
    engine::Hit top;
    if (!engine::Physics::castRay(high + dir * stepDist, -upVec, top, maxStepHeight, withGlobalTriggers(clipMask)))
        return;
    // The ray starts at maxStepHeight, so what is left after its distance is the step's height.
    // With a maximum of 0.8 and a distance of 0.5 it is 0.3; a radius of 0.3 sets the minimum at
    // 0.27, so the player rises 0.15. The remaining 0.15 is then under the minimum and left to the
    // capsule's round bottom.
    const float stepHeight = maxStepHeight - top.distance;
    if (stepHeight <= radius * 0.9f) return;
    transform().setPosition(transform().position() + upVec * (stepHeight * 0.5f));
    lastStepTime = now;
}

void FPSRigidBodyWalker::endFall() {
    const float fall = fallingDistance;
    fallingDistance = 0.0f;
    // Starts the waiting time before the next jump, after short drops as well as long ones.
    landStartTime = engine::time();
    // Jumps on level ground do not reach this distance; their landing is played by
    // updateJumpAndLanding.
    if (fall > landingSoundFall) playLanding();
    if (fall > fallDamageThreshold && !inWater) CalculateFallingDamage(fall);
    // Lets updateAir take a new starting level the next time the player leaves the ground.
    falling = false;
}

void FPSRigidBodyWalker::updateSprint() {
    const InputControlFPS& in = *InputComponent;
    const float now = engine::time(), dt = engine::frameTime();
    const float tapLength = sprintDelay * engine::timeScale();
    const bool movementInput = inputY != 0.0f || (inputX != 0.0f && !forwardSprintOnly);
    // The start and end flags turn the held key into single press and release moments. In mode 2 a
    // second press within 0.4 seconds of the last release flips the sprint; releasing it quickly
    // leaves the sprint running, while letting go after a longer hold ends it.
    if (movementInput) {
        if (!in.sprintHold) {
            if (!sprintEndState) {
                sprintEnd = now;
                if (now - sprintStart > tapLength) sprintActive = false;  // a hold ends on release
                sprintEndState = true;
            }
            sprintStartState = false;
        } else {
            if (!sprintStartState) {
                sprintStart = now;
                if (sprintMode == 0)
                    sprintActive = true;  // hold mode: the press starts it, the release ends it
                else if (now - sprintEnd < tapLength)
                    sprintActive = !sprintActive;
                sprintStartState = true;
            }
            sprintEndState = false;
        }
    } else if (!in.sprintHold) {
        // Standing still with the key up ends the sprint in all modes; with the key held, the
        // sprint carries on when movement resumes.
        sprintActive = false;
    }

    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    bool cancel = sprintActive && (in.fireHold || (in.zoomHold && weapon && weapon->canZoom));
    cancel = cancel || (aiming() && in.fireHold);
    cancel = cancel || (forwardSprintOnly && inputY == 0.0f && inputX != 0.0f);
    cancel = cancel || (forwardSprintOnly && (in.moveY <= 0.0f || inputY < 0.0f));
    cancel = cancel || (jumping && jumpCancelsSprint) || swimming || climbing;
    cancel = cancel || (weapon && weapon->meleeActive);
    cancel = cancel || (limitedSprint && staminaForSprintAmt <= 0.0f);
    // A key that is still held does not bring the sprint back, because sprintStartState marks it
    // as handled; it takes a new press or the automatic sprint.
    if (cancel) {
        cancelSprint = true;
        sprintActive = false;
    }
    if (in.reloadPress && sprintActive && !sprintReload && WeaponBehaviorComponent &&
        WeaponBehaviorComponent->CheckForReload()) {
        cancelSprint = true;
        sprintActive = false;
        WeaponBehaviorComponent->CheckForReload();
    }

    // The breath sound plays once per emptying, since refillStamina is what clears its flag.
    if (limitedSprint && staminaForSprintAmt <= 0.0f) {
        if (catchBreathSound && !breathFxState) {
            playAtCamera(FPSPlayerComponent->catchBreath);
            breathFxState = true;
        }
        staminaDepleted = true;
    }
    // sprintActive is already false after a cancel, so cancelSprint outlasts this step only while
    // zoom is held and keeps the player from running during that time.
    if (!sprintActive && !in.zoomHold) cancelSprint = false;

    const bool forward = forwardSprintOnly ? inputY > 0.0f : (inputX != 0.0f || inputY != 0.0f);
    // sprintActive is the wish and canRun the result: posture, ground contact and direction must
    // also fit. Running drops the aim and drains one unit of stamina per second, and the return
    // keeps it from refilling meanwhile.
    if (sprintActive && forward && !crouched && !prone && !cancelSprint && grounded) {
        canRun = true;
        FPSPlayerComponent->zoomed = false;
        sprintStopState = true;
        if (limitedSprint) staminaForSprintAmt = engine::mathf::max(0.0f, staminaForSprintAmt - dt);
        return;
    }
    canRun = false;
    // Stamps the moment running stopped once, so the wait below is not pushed back by each
    // following step.
    if (sprintStopState) {
        sprintStopTime = now;
        sprintStopState = false;
    }
    if (sprintRegenWait && staminaDepleted) {
        // An emptied stamina comes back whole, and only after the wait.
        if (now - sprintStopTime >= sprintRegenTime) refillStamina();
        return;
    }
    // Stamina used in part comes back at one unit per second: with a full value of 5, two seconds
    // of running take two seconds to recover.
    staminaForSprintAmt = engine::mathf::min(staminaForSprint, staminaForSprintAmt + dt);
    if (staminaForSprintAmt >= staminaForSprint) refillStamina();
}

void FPSRigidBodyWalker::refillStamina() {
    staminaForSprintAmt = staminaForSprint;
    staminaDepleted = false;
    breathFxState = false;
}

void FPSRigidBodyWalker::updateSpeeds() {
    const float dt = engine::frameTime();
    // Sprinting takes precedence over swimming speed, and moveSpeedMult acts on walking alone.
    const float target = canRun ? sprintSpeed : (swimming ? swimSpeed : walkSpeed * moveSpeedMult);
    if (abs(speed - target) > 0.1f) speed = moveTowards(speed, target, (canRun ? 12.0f : 16.0f) * dt);
    // midPos is set by updateCapsuleHeight later in the step, so this is the view height of the
    // step before. A prone player with a low view gets the crouch factor and the prone factor
    // multiplied together in applyMovement.
    const bool lowView = midPos < standingCamHeight;
    // The factors drift at one unit per second, so going from 1 to 0.6 takes 0.4 seconds and
    // changes of pace do not jerk.
    zoomSpeedAmt = moveTowards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1.0f, dt);
    crouchSpeedAmt = moveTowards(crouchSpeedAmt, crouched || lowView ? crouchSpeedPercentage : 1.0f, dt);
    proneSpeedAmt = moveTowards(proneSpeedAmt, prone && lowView ? proneSpeedPercentage : 1.0f, dt);
    speedAmtY = moveTowards(speedAmtY, inputY < 0.0f ? backwardSpeedPercentage : 1.0f, dt);
    speedAmtX = moveTowards(speedAmtX, inputX != 0.0f && inputY == 0.0f ? strafeSpeedPercentage : 1.0f, dt);
}

void FPSRigidBodyWalker::updateCapsuleHeight() {
    // For the first half second of a scene the height set in onStart is left alone.
    if (engine::timeSinceSceneLoad() <= 0.5f) return;
    const float dt = engine::frameTime();
    // Works out to the standing height divided by 2.24, so taller players change height
    // proportionally faster: 2.8 gives 1.25.
    const float f = playerHeightMod / 2.24f + 1.0f;
    float h = capsule->height();
    // Lying down takes effect at once instead of easing, and a player who dies crouched drops to
    // the prone view.
    if (prone || (crouched && !alive())) {
        midPos = proneCamHeight;
        h = crouchingCapsuleHeight / 1.15f;
    } else if (crouched) {
        midPos = crouchingCamHeight;
        h = moveTowards(h, crouchingCapsuleHeight, f * dt * 4.0f);
    } else {
        midPos = standingCamHeight;
        // At a factor of 1 this grows the capsule by 3.6 units per second in first person and 8 in
        // third person.
        h = moveTowards(h, standingCapsuleheight, f * (firstPerson() ? 0.9f : 2.0f) * dt * 4.0f);
    }
    if (h != capsule->height()) capsule->setHeight(h);
}

void FPSRigidBodyWalker::updateLean() {
    if (!allowLeaning) {
        if (leanCol && leanCol->enabled()) leanCol->setEnabled(false);
        leanAmt = 0.0f;
        return;
    }
    if (leanDistance <= 0.0f) return;
    const InputControlFPS& in = *InputComponent;
    // The lean is all or nothing: it stays 0 unless the sideways sweep over the full reach is
    // free. Holding both lean keys cancels out.
    leanAmt = 0.0f;
    if (engine::timeSinceSceneLoad() > 0.5f && alive() && !sprintActive && !prone && grounded &&
        in.leanLeftHold != in.leanRightHold) {
        const float side = in.leanRightHold ? 1.0f : -1.0f;
        const float reach = leanDistance * (crouched ? crouchLeanAmt : standLeanAmt);
        const Vector3 pos = transform().position();
        const Vector3 from = crouched ? pos : pos + upVec * capsuleCheckRadius;
        const Vector3 to = pos + upVec * (height() * 0.5f - capsuleCheckRadius);
        engine::Hit wall;
        if (!engine::Physics::sweepCapsule(from, to, capsuleCheckRadius * 0.8f, transform().right() * side, wall, reach,
                                           withGlobalTriggers(clipMask)))
            leanAmt = side * reach;
    }
    // The sphere collider jumps to the full lean at once, while leanPos below eases towards it.
    if (sphereCol && sphereCol->enabled() && sphereCol->center().x != leanAmt) {
        Vector3 c = sphereCol->center();
        c.x = leanAmt;
        sphereCol->setCenter(c);
    }
    leanPos = engine::mathf::smoothDamp(leanPos, leanAmt, leanVel, 0.1f, engine::frameTime());
    if (!leanCol) return;
    const bool on = abs(leanAmt) > 0.1f;
    if (on != leanCol->enabled()) {
        leanCol->setEnabled(on);
        // The pair is forgotten whenever the lean capsule leaves the world: ignore it again.
        if (on && leanCol->isActiveAndEnabled()) engine::Physics::ignorePair(*capsule, *leanCol);
    }
    const float leanHeight = crouched ? 0.75f : 1.5f;
    if (leanCol->height() != leanHeight) leanCol->setHeight(leanHeight);
}

// A downward sweep of the body's lower part, for the swim rules near the bottom.
bool FPSRigidBodyWalker::bottomBelow() const {
    // Uses p1 and p2, so it is valid only inside a physics step, after onPhysicsStep has set them.
    engine::Hit below;
    return engine::Physics::sweepCapsule(p1, p2, capsuleCheckRadius * 0.9f, -upVec, below, capsuleCastHeight,
                                         withGlobalTriggers(clipMask));
}

// Changes the shared velocity as well as the body, so the movement and the cap later in the step
// start from the new value.
void FPSRigidBodyWalker::setVerticalVelocity(float y) {
    velocity.y = y;
    RigidbodyComponent->setVelocity(velocity);
}

void FPSRigidBodyWalker::updateClimbAndSwimVertical() {
    // A jump off a ladder or out of the water is left alone, or its upward speed would be
    // overwritten here.
    if (!(climbing || swimming) || jumping) return;
    // Without forward input the player hangs still. Moving by the jump and crouch keys is added
    // later by applyMovement and applySwimming.
    if (InputComponent->moveY <= 0.1f) {
        setVerticalVelocity(0.0f);
        return;
    }
    const float pitch = viewPitch();
    if (climbing) {
        // Looking up climbs and looking down descends; the 0.2 makes a level look still rise
        // slowly. With climbSpeed 4 and a pitch of 48 this gives 1.2, and applyMovement pushes the
        // same amount again on top.
        verticalSpeedAmt = clamp(climbSpeed * 0.25f * pitch / 48.0f + 0.2f, -climbSpeed, climbSpeed);
    } else {
        verticalSpeedAmt = clamp(verticalSpeedAmt, -swimSpeed, swimSpeed);
        // Under water the look steers: swimSpeed 4 gives 5 at pitch 48 and -1 at -24, but looking
        // down with the bottom close gives 0. At the surface the player stays level until looking
        // down past 55 degrees; at -60 the result is -4 and they dive.
        if (belowWater)
            verticalSpeedAmt = pitch <= -15.0f && bottomBelow() ? 0.0f : swimSpeed * pitch / 48.0f + 1.0f;
        else
            verticalSpeedAmt = pitch < -55.0f ? 1.0f - swimSpeed * abs(pitch / 48.0f) : 0.0f;
    }
    setVerticalVelocity(verticalSpeedAmt);
}

void FPSRigidBodyWalker::updateBreath() {
    const float now = engine::time();
    if (!belowWater) {
        if (drowning) {
            playAtCamera(FPSPlayerComponent->gasp);
            drowning = false;
        }
        // Put far back so that the 1.75 second spacing cannot delay the first damage of the next
        // dive.
        drownStartTime = -10.0f;
        return;
    }
    // The drowning flag comes at two thirds of the breath, before any damage. With 15 seconds it
    // is set at 10, and damage starts after 15 and repeats about every 1.75 seconds. Surfacing in
    // between still plays the gasp.
    if (now - diveStartTime > holdBreathDuration / 1.5f) drowning = true;
    if (now - diveStartTime > holdBreathDuration && now - drownStartTime > 1.75f) {
        FPSPlayerComponent->ApplyDamage(drownDamage, nullptr, false);
        drownStartTime = now;
    }
}

void FPSRigidBodyWalker::groundTest() {
    const float now = engine::time();
    const bool wasGrounded = grounded;
    engine::Hit hit;
    // Sweeps a short, thin capsule downward, so edges beside the centre count as ground while
    // walls touched at the side do not.
    const bool onGround =
        engine::Physics::sweepCapsule(p1, p1 + myUpVec * (capsule->radius() * 0.8f), capsuleCheckRadius * 0.9f,
                                      -upVec, hit, capsuleCastHeight * 1.2f, withGlobalTriggers(clipMask));
    if (onGround) {
        grounded = true;
        if (FootstepsComponent && FootstepsComponent->dirtLand) landfx = FootstepsComponent->dirtLand;
        // The test reaches a little below the feet: a fall is measured to where the body comes
        // to rest on the ground it found, not to where it was when the test first touched it.
        if (!wasGrounded && falling) fallingDistance = fallStartLevel - (hit.point.y + (p1.y - capsuleBottom()));
    } else if (climbing || swimming) {
        // Climbers and swimmers count as grounded, which keeps movement running and ends any fall
        // in updateGround.
        grounded = true;
    } else if (now - lastStepTime > 0.3f) {
        // For 0.3 seconds after a climbed step the old value is kept, so the lift itself does not
        // start a fall.
        grounded = false;
    }
}

void FPSRigidBodyWalker::slopeTest() {
    const Vector3 pos = transform().position();
    engine::Hit hit;
    // With nothing below, rayTooSteep keeps its last value.
    if (!engine::Physics::castRay(pos, -upVec, hit, rayCastHeight, withGlobalTriggers(clipMask))) {
        if (FootstepsComponent) FootstepsComponent->onTerrain = false;
        return;
    }
    if (Vector3::angle(hit.normal, upVec) <= static_cast<float>(slopeLimit) || inWater) {
        rayTooSteep = false;
    } else {
        // Too steep, unless the ground ahead is lower: walking down it is allowed.
        const Vector3 ahead = pos + (moveDirection.sqrMagnitude() > 1e-8f ? moveDirection.normalized() : Vector3{}) *
                                        capsuleCheckRadius;
        engine::Hit aheadHit;
        // Standing still, the point ahead is the same spot, so nothing is lower and the slope
        // stays too steep. The direction is that of the step before, since applyMovement runs
        // later.
        const bool lower = !engine::Physics::castRay(ahead, -upVec, aheadHit, rayCastHeight, withGlobalTriggers(clipMask)) ||
                           aheadHit.distance > hit.distance;
        rayTooSteep = !lower;
    }
    if (FootstepsComponent) {
        const engine::Terrain* terrain = engine::Terrain::active();
        FootstepsComponent->onTerrain = terrain && hit.object && hit.object->find<engine::Terrain>() == terrain;
    }
}

void FPSRigidBodyWalker::applyMovement() {
    const float now = engine::time();
    // The player keeps full control for 0.45 seconds after leaving the ground; later in the air
    // nothing is pushed and the body flies on by itself.
    const bool canMove = grounded || climbing || swimming || now - airTime < 0.45f;
    if (!canMove || !alive() || FPSPlayerComponent->restarting) return;
    const float factors = speed * speedAmtX * speedAmtY * crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt;
    moveDirection = transform().rotation() *
                    Vector3{inputXSmoothed * limitStrafeSpeed, 0.0f, inputYSmoothed * limitStrafeSpeed} * factors;
    const float limit = static_cast<float>(maxVelocityChange);
    velocityChange = moveDirection - velocity;
    // Limits the sideways change per step: going from 0 to 6 with a limit of 5 adds 5 now and the
    // rest in the next step.
    velocityChange.x = clamp(velocityChange.x, -limit, limit);
    velocityChange.z = clamp(velocityChange.z, -limit, limit);
    // Vertical speed belongs to gravity, jumping and swimming. Without this line the push would
    // cancel a jump or a fall.
    velocityChange.y = 0.0f;
    if (climbing) {
        const InputControlFPS& in = *InputComponent;
        if (inputY > 0.1f) {
            velocityChange.y = verticalSpeedAmt;
        } else if (in.jumpHold) {
            // inputY is set along with the push so that onFrame sees a climber using the keys as
            // moving; shapeInput replaces it in the next step.
            velocityChange.y = climbSpeed * 0.75f;
            inputY = 1.0f;
        } else if (in.crouchHold) {
            velocityChange.y = -climbSpeed * 0.75f;
            inputY = -1.0f;
        }
    }
    RigidbodyComponent->push(velocityChange, engine::ForceKind::VelocityChange);
    pendingUpChange += velocityChange.y;
}

void FPSRigidBodyWalker::applySwimming() {
    if (!swimming || climbing) return;
    const float now = engine::time(), dt = engine::frameTime();
    // The first moments in the water keep the momentum of the entry.
    if (now - swimStartTime <= 0.2f) return;
    const InputControlFPS& in = *InputComponent;
    if (in.jumpHold && belowWater) {
        swimmingVerticalSpeed = moveTowards(swimmingVerticalSpeed, 3.0f, 4.0f * dt);
        // Holding jump to surface must not turn into a leap out of the water; the key has to be
        // released at the surface first, which sets the flag again below.
        if (holdingBreath) canWaterJump = false;
    } else if (in.crouchHold) {
        swimmingVerticalSpeed = moveTowards(swimmingVerticalSpeed, -3.0f, 4.0f * dt);
    } else if (belowWater) {
        // Without a key held the diver sinks slowly at 0.2.
        swimmingVerticalSpeed = moveTowards(swimmingVerticalSpeed, -0.2f, 4.0f * dt);
    } else if (!in.jumpHold) {
        swimmingVerticalSpeed = 0.0f;
    }
    if (!belowWater && !in.jumpHold) canWaterJump = true;
    // Just after touching the bottom the swim push waits for room below.
    if (now - landStartTime < 0.3f && bottomBelow()) return;
    // Swimming without a jump, updateClimbAndSwimVertical sets the vertical speed afresh in each
    // step, so these pushes do not pile up.
    RigidbodyComponent->push(upVec * swimmingVerticalSpeed, engine::ForceKind::VelocityChange);
    pendingUpChange += swimmingVerticalSpeed;
}

void FPSRigidBodyWalker::applyGravityAndCap() {
    const bool weightless = climbing || swimming;
    if (RigidbodyComponent->useGravity() == weightless) RigidbodyComponent->setUseGravity(!weightless);
    // Crouched or prone on the ground the added weight is left out; the body's own gravity still
    // holds the player down.
    if (!weightless && !((crouched || prone) && grounded)) {
        const Vector3 gravity = engine::Physics::gravity();
        // Comes on top of the body's own gravity, so jumps and falls are quicker than plain
        // gravity would make them.
        RigidbodyComponent->push(gravity * RigidbodyComponent->mass());
        pendingUpChange += gravity.y * engine::frameTime();
    }
    // The cap counts every change pushed since the last step, the jump's included.
    const float upward = velocity.y + pendingUpChange;
    // Pushes back just the excess: a speed of 5 with 4.43 pending against a limit of 8 gives a
    // push of -1.43. Downward speed is not limited here.
    if (upward > verticalSpeedLimit)
        RigidbodyComponent->push(upVec * (verticalSpeedLimit - upward), engine::ForceKind::VelocityChange);
    // By the next step these pushes are part of the body's velocity and would otherwise be counted
    // twice.
    pendingUpChange = 0.0f;
}

// ------------------------------------------------------------------ moving platforms

void FPSRigidBodyWalker::onCollisionEnter(const engine::Collision& collision) {
    // While parentState is set, further contacts do not attach the player again.
    if (!ready || parentState || !collision.object || !carriesRide(*collision.object)) return;
    const float below = capsuleBottom() + capsuleCheckRadius;
    for (int i = 0; i < collision.contactCount; ++i) {
        const engine::ContactPoint& contact = collision.contacts[i];
        // The contact must lie near the feet and face upward within 70 degrees, so brushing the
        // side of a ride does not carry the player off.
        if (contact.point.y >= below || Vector3::angle(contact.normal, upVec) > 70.0f) continue;
        engine::Transform& ride = collision.object->transform();
        transform().setParent(&ride, true);
        if (CameraObj) {
            CameraObj->transform().setParent(&ride, true);
            // Keeps a scaled ride from leaving its scale on the camera.
            CameraObj->transform().setLocalScale(Vector3::one());
        }
        // A body model below the player rides along with it already.
        if (PlayerCharacterComponent && !isBelow(PlayerCharacterComponent->transform(), transform()))
            PlayerCharacterComponent->transform().setParent(&ride, true);
        playerParented = parentState = true;
        return;
    }
}

void FPSRigidBodyWalker::onCollisionExit(const engine::Collision& collision) {
    if (!ready) return;
    if (playerParented && collision.object && carriesRide(*collision.object)) {
        // Returns the player under mainObj, or to the top of the scene when that root is removed
        // or absent.
        const bool rootless = FPSPlayerComponent->removePrefabRoot || !mainObj;
        transform().setParent(rootless ? nullptr : &mainObj->transform(), true);
        if (CameraObj) {
            CameraObj->transform().setParent(nullptr, true);
            CameraObj->transform().setLocalScale(Vector3::one());
        }
        if (PlayerCharacterComponent && !isBelow(PlayerCharacterComponent->transform(), transform()))
            PlayerCharacterComponent->transform().setParent(nullptr, true);
        playerParented = false;
    }
    // From here on the lines run for any collision that ends, not just one with a ride.
    parentState = false;
    inWater = false;
    lowpos = transform().position().y;
}
