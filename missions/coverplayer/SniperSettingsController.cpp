/*
 * Puts the player into a prone sniper stance and switches the camera between a scope view and a
 * wider default view. SetUpSniperMode starts the stance and loads the weapon values, then
 * schedules SetUpSniperControl, which opens the scope view after a delay. From then on the zoom
 * button and the rifle's reload events change the view, all through SetCameraMode. The camera
 * components hold the resulting offsets and lens, so each switch overwrites the previous one.
 */
#include "missions/coverplayer/SniperSettingsController.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/ui/widgets.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

ENGINE_METHODS(SniperSettingsController, SetUpSniperMode, SetUpSniperControl, OnClickZoom, OnReloadStart, OnReloadEnd,
               OnSniperClose)
ENGINE_FIELDS(SniperSettingsController, playerAnimatorController, sniperCameraOffset, cameraController,
              camersReposition, InputControlComponent, WeaponInfoComponent, WeaponControlComponent,
              sniperHandIKPosition, sniperhandIKPositionReference, defaultRotation, ydefault, zdefault, zoomY, zoomZ,
              delay, moveXSensitivity, moveYSensitivity, maxAngle, dfieldOfView, fieldOfView, fireShakeIntensity,
              fireShakeTime, fireDamage, reloadDelay, ammoLeft, maxAmmo, bulletSpeed, onOpenSniperSettings,
              onReloadStartEvents, onRealoadEndEvents, OnZoomOff, OnZoomOn, ZoomButton, ZoomActive)

namespace {
// An index into the animator's layers, so it has to change if the layers are reordered.
constexpr int sniperProneLayer = 2;
}  // namespace

void SniperSettingsController::onStart() {
    if (WeaponInfo* rifle = WeaponInfoComponent.get()) {
        // Bound at start and not on enabling, so switching the component off and on does not add
        // the handlers a second time.
        rifle->onWeaponReloadEvent.add(*this, &SniperSettingsController::OnReloadStart);
        rifle->onWeaponReloadEnd.add(*this, &SniperSettingsController::OnReloadEnd);
        rifle->reloadDelay = reloadDelay;
    }
}

void SniperSettingsController::onEnable() {
    if (!ZoomButton) return;
    ZoomButton->object().setActive(true);
    // Added on each enabling and matched by the clearing in onDisable. Two copies of the handler
    // would flip the zoom twice per press and leave it where it was.
    ZoomButton->onClick.add(*this, &SniperSettingsController::OnClickZoom);
}

void SniperSettingsController::onDisable() {
    if (!ZoomButton) return;
    ZoomButton->object().setActive(false);
    // This empties the button's whole listener list, including handlers that other code has added.
    ZoomButton->onClick.removeAll();
}

void SniperSettingsController::SetUpSniperMode() {
    if (engine::Animator* animator = playerAnimatorController.get()) {
        animator->setLayerWeight(sniperProneLayer, 1.0f);
        animator->fire("ToProne");
    }
    if (cameraController) cameraController->cameraSettings.camPositionOffsetRight = sniperCameraOffset;
    if (sniperHandIKPosition && sniperhandIKPositionReference)
        sniperHandIKPosition->setPositionAndRotation(sniperhandIKPositionReference->position(),
                                                     sniperhandIKPositionReference->rotation());
    if (WeaponControl* hub = WeaponControlComponent.get()) {
        hub->shakeIntensity = fireShakeIntensity;
        hub->shakeTime = fireShakeTime;
        hub->bulletSpeed = bulletSpeed;
        hub->damage = fireDamage;
    }
    // Only the camera and aim part waits for the delay; the ammunition below is set in this same
    // call. The method is looked up by name, so the string must follow any renaming.
    callLater("SetUpSniperControl", delay);
    if (WeaponInfo* rifle = WeaponInfoComponent.get()) {
        rifle->AmmoLeft = ammoLeft;
        rifle->Totalammo = maxAmmo;
        // The weapon keeps the bare count while the text gets the product: maxAmmo 4 with a
        // megazine of 5 stores 4 and shows 20.
        if (GamePlayUIController::instance) GamePlayUIController::instance->UpdateAmmoTxt(ammoLeft, maxAmmo * rifle->megazine);
    }
}

void SniperSettingsController::SetUpSniperControl() {
    onOpenSniperSettings.raise();
    if (InputControlComponent) InputControlComponent->aim = true;
    if (camersReposition) {
        // The scope offsets go into the default slots, the same ones SetCameraMode writes, so a
        // later Unzoomed replaces them.
        camersReposition->Ydefault = zoomY;
        camersReposition->Zdefault = zoomZ;
    }
    if (CameraRig* rig = cameraController.get()) {
        rig->cameraSettings.fieldOfView = fieldOfView;
        // Sensitivities and the angle limit are set only here. Zooming out does not restore them,
        // so they also hold in the wide view.
        rig->cameraSettings.mouseXSensitivity = moveXSensitivity;
        rig->cameraSettings.mouseYSensitivity = moveYSensitivity;
        rig->cameraSettings.maxAngle = maxAngle;
    }
    // Raised once the lens and sensitivities are in the rig, so listeners that read them get the
    // scope values.
    if (InputControlComponent) InputControlComponent->onZoomedInOutDelegateEvents.raise(true);
    if (cameraController) cameraController->transform().setRotation(engine::Quaternion::fromEuler(defaultRotation));
}

// The one place where zooming changes the view. Offsets and lens travel together, so a switch
// cannot leave one view's lens with the other's position, provided both components are set.
void SniperSettingsController::SetCameraMode(float y, float z, float lens) {
    if (camersReposition) {
        camersReposition->Ydefault = y;
        camersReposition->Zdefault = z;
    }
    if (cameraController) cameraController->cameraSettings.fieldOfView = lens;
}

void SniperSettingsController::Zoomed() { SetCameraMode(zoomY, zoomZ, fieldOfView); }

void SniperSettingsController::Unzoomed() { SetCameraMode(ydefault, zdefault, dfieldOfView); }

// The first press after the scope view opens the wide view.
void SniperSettingsController::OnClickZoom() {
    // The flag is flipped before it is tested. Starting from false, the first press makes it true
    // and selects the default view, and the second makes it false and returns to the scope.
    ZoomActive = !ZoomActive;
    if (!ZoomActive) {
        Zoomed();
        OnZoomOn.raise();
    } else {
        Unzoomed();
        OnZoomOff.raise();
    }
}

void SniperSettingsController::OnReloadStart() {
    // The view widens before the animation and the events, so listeners run with the default view
    // already set.
    Unzoomed();
    if (playerAnimatorController) playerAnimatorController->fire("ProneReload");
    onReloadStartEvents.raise();
}

void SniperSettingsController::OnReloadEnd() {
    // The order is the reverse of the reload's start: listeners run first, while the wide view is
    // still set, and then the scope view returns.
    onRealoadEndEvents.raise();
    Zoomed();
}

void SniperSettingsController::OnSniperClose() {}
