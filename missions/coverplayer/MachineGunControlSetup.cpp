/*
 * Prepares the player, camera rig and weapon for firing from a moving vehicle, by writing this
 * component's settings into the components that do the work. Waking runs the main setup, enabling
 * hands over the shake values, and start turns the camera and changes the HUD. After that the
 * frame callback only keeps two flags raised, on components that the setup looked up on the
 * player. Nearly every reference is tested before use, so one left unset skips its own part and
 * the rest still applies.
 */
#include "missions/coverplayer/MachineGunControlSetup.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "hud/CoverModeGamePlayUI.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

ENGINE_METHODS(MachineGunControlSetup, ChangestartingCamerarotation, SetUpMachineGunControl)
ENGINE_FIELDS(MachineGunControlSetup, player, heliReference, cameraRigComponent, startingCameraRotation,
              cameraControlComponent, camPositionOffsetRight, ydefault, zdefault, zdefaultAim, ydefaultAim,
              fieldOfView, WeaponInfoComponent, WeaponControlComponent, ammoLeft, totalAmmo, fireDelay,
              refAimTranform, aimTransform, leftHandTranform, rightHandTransform, rightHandRefTranform,
              leftHandRefTranform, shakeIntensity, shakeTime, animationStateController, InputControlComponent)

namespace {
// Copies the pose once. Nothing here ties the two transforms together afterwards, so if the
// reference moves later, the moved one follows only if something else, such as a shared parent,
// carries it. Both must be set, or nothing happens.
void machineGunTakePose(const engine::Ref<engine::Transform>& moved, const engine::Ref<engine::Transform>& reference) {
    if (moved && reference) moved->setPositionAndRotation(reference->position(), reference->rotation());
}
}  // namespace

// The call is virtual, so a subclass override replaces the whole setup unless it calls this one
// too.
void MachineGunControlSetup::onWake() { SetUpMachineGunControl(); }

void MachineGunControlSetup::SetUpMachineGunControl() {
    if (player && heliReference) player->transform().setParent(&heliReference->transform(), true);
    if (CamReposition* placing = cameraControlComponent.get()) {
        placing->Ydefault = ydefault;
        placing->Zdefault = zdefault;
        placing->Yaim = ydefaultAim;
        placing->Zaim = zdefaultAim;
    }
    if (CameraRig* rig = cameraRigComponent.get()) {
        rig->cameraSettings.fieldOfView = fieldOfView;
        rig->cameraSettings.zoomFieldOfView = fieldOfView;
        rig->cameraSettings.camPositionOffsetRight = camPositionOffsetRight;
    }
    if (player) {
        if (engine::RigidBody* body = player->find<engine::RigidBody>()) {
            // With physics still acting on it, the body could fall or be pushed off its place on
            // the vehicle, so its motion is frozen and gravity is switched off.
            body->setConstraints(engine::phys::FreezeAll);
            body->setUseGravity(false);
        }
        // These lookups feed onFrame. Either may come back null when the player lacks the
        // component, which is why onFrame tests them separately.
        animationStateController = player->find<AnimStates>();
        InputControlComponent = player->find<InputControl>();
    }
    // The aim point and both hands are placed on the gun's reference points, each pair
    // independently of the others.
    machineGunTakePose(aimTransform, refAimTranform);
    machineGunTakePose(leftHandTranform, leftHandRefTranform);
    machineGunTakePose(rightHandTransform, rightHandRefTranform);
    if (WeaponInfo* gun = WeaponInfoComponent.get()) {
        gun->AmmoLeft = ammoLeft;
        gun->Totalammo = totalAmmo;
    }
    if (WeaponControlComponent) WeaponControlComponent->fireDelay = fireDelay;
}

void MachineGunControlSetup::onEnable() {
    if (WeaponControl* hub = WeaponControlComponent.get()) {
        hub->shakeIntensity = shakeIntensity;
        hub->shakeTime = shakeTime;
        // The current time is set together with the length, so it starts out equal to the new
        // shakeTime and not to a value from an earlier one.
        hub->currentShakeTime = shakeTime;
    }
}

void MachineGunControlSetup::onStart() {
    if (cameraRigComponent)
        cameraRigComponent->transform().setRotation(engine::Quaternion::fromEuler(startingCameraRotation));
    if (CoverModeGamePlayUI::instance) CoverModeGamePlayUI::instance->DisableReloadButton(false);
}

// Both flags are written again each frame, so if other code clears one, it stays cleared only
// until this next runs.
void MachineGunControlSetup::onFrame() {
    if (animationStateController) animationStateController->Aggressive = true;
    if (InputControlComponent) InputControlComponent->aim = true;
}

// The angles are fixed here: startingCameraRotation is neither read nor changed, and calling this
// again gives the same view.
void MachineGunControlSetup::ChangestartingCamerarotation() {
    if (cameraRigComponent) cameraRigComponent->transform().setRotation(engine::Quaternion::fromEuler(0.0f, -100.0f, 0.0f));
}
