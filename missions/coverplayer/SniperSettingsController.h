#pragma once
// The sniper level's setup: it lays the cover player prone behind a scoped rifle. Bound in scene
// data, `SetUpSniperMode` lies the player down, retunes the weapon hub and fills the rifle;
// `delay` seconds later `SetUpSniperControl` opens the scope view. The zoom button then toggles
// between the scope and the wider view, and every reload of the rifle leaves the scope and comes
// back to it.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine
class CamReposition;
class CameraRig;
class InputControl;
class WeaponControl;
class WeaponInfo;

class SniperSettingsController : public engine::Behaviour {
    ENGINE_COMPONENT(SniperSettingsController, engine::Behaviour)

public:
    void SetUpSniperMode();
    void SetUpSniperControl();  // reached by name `delay` seconds after SetUpSniperMode
    void OnClickZoom();
    void OnReloadStart();
    void OnReloadEnd();
    void OnSniperClose();  // bound in scene data; nothing to undo

    // Designer-set links
    engine::Ref<engine::Animator> playerAnimatorController;
    engine::Vector3 sniperCameraOffset;  // the right-shoulder camera offset while prone
    engine::Ref<CameraRig> cameraController;
    engine::Ref<CamReposition> camersReposition;
    engine::Ref<InputControl> InputControlComponent;
    engine::Ref<WeaponInfo> WeaponInfoComponent;
    engine::Ref<WeaponControl> WeaponControlComponent;
    engine::Ref<engine::Transform> sniperHandIKPosition, sniperhandIKPositionReference;

    // The view
    engine::Vector3 defaultRotation;  // the rig's orientation in the scope view, Euler degrees
    float ydefault = 0.0f, zdefault = 0.0f;  // camera height and distance, wide view
    float zoomY = 0.0f, zoomZ = 0.0f;        // the same through the scope
    float delay = 1.0f;                      // seconds from lying down to the scope view
    float moveXSensitivity = 0.0f, moveYSensitivity = 0.0f;
    float maxAngle = 30.0f;  // upper pitch limit through the scope
    float dfieldOfView = 60.0f;
    float fieldOfView = 20.0f;

    // The rifle
    float fireShakeIntensity = 1.0f, fireShakeTime = 1.0f;
    float fireDamage = 0.0f;
    float reloadDelay = 1.5f;
    int ammoLeft = 0, maxAmmo = 0;
    float bulletSpeed = 0.0f;

    engine::EventList<> onOpenSniperSettings, onReloadStartEvents, onRealoadEndEvents, OnZoomOff, OnZoomOn;

    engine::Ref<engine::Button> ZoomButton;
    bool ZoomActive = false;  // true after an odd number of presses: the wide view

protected:
    void onStart() override;
    void onEnable() override;
    void onDisable() override;

private:
    void Zoomed();
    void Unzoomed();
    void SetCameraMode(float y, float z, float lens);
};
