#pragma once
// The player camera on the main camera. It keeps the view in first person (at the player's eyes,
// with bob, lean and roll) or in third person (behind the shoulder, pulled in front of walls, able
// to orbit the player), switches between the two on the camera button, while the player fires,
// on request of the weapons and from the HUD's toggle, and places and turns the camera every frame.
// Other code finds the player through `playerObj` and reads `thirdPersonActive` and `rotating`.
#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

class FPSPlayer;
class SmoothMouseLook;
class GunSway;
class PlayerWeapons;
class FPSRigidBodyWalker;
class Ironsights;
class InputControlFPS;
class CamAndWeapAnims;
class WorldRecenter;
class PlayerCharacter;
class WeaponBehavior;
namespace engine {
class Animator;
class RadialBlurFilter;
class SustainedShake;
}  // namespace engine

class PlayerCameraControl : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCameraControl, engine::Behaviour)

public:
    // The HUD's view toggle: the aim toggle while the player prefers first person, else the view.
    void ToggleTPS();
    // First person (`status` true) or third, for a weapon that has a first-person view.
    void ToggleFPS(bool status);
    // The automatic view while firing: first person for `status` when the weapon and the assist
    // settings allow it, else third person. Nothing without the sights or a current weapon.
    void TurnTPSModeOn(bool status);
    // The third-person pull-in (0 or negative) from a sphere cast along `direction`.
    float AdjustLineOfSight(engine::Vector3 origin, engine::Vector3 direction);
    static float ClampAngle(float angle, float min, float max);

    // Settings
    engine::Ref<engine::SceneObject> playerObj;  // the object carrying FPSPlayer
    bool thirdPersonActive = false;
    bool alwaysAimed = true;        // in third person the player aims whenever not sprinting
    bool allowThirdPerson = true;   // the camera button is handled
    bool allowFirstPerson = true;   // a tap may take the view from third to first person
    float camSmoothSpeed = 0.075f;  // follow smoothing time (the walker raises it after a step)
    float landTime = 0.35f, landAmt = 1.0f;
    float fpsToTpsCamShiftSpeed = 1.0f;
    engine::Vector2 offsetDefault, offsetZoomed;  // third-person shoulder offset (x sideways, y height)
    float cameraDistanceDefault = 1.0f, cameraDistanceZoomed = 0.5f;
    float cameraSmoothSpeed = 1.0f;
    float minZoom = 1.45f, maxZoom = 10.0f;
    float verticalMin = -25.0f, verticalMax = 85.0f;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    engine::LayerMask clipMask;  // layers that block the third-person camera
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    bool playRadialEffect = false;
    float radialIntensity = 0.05f;
    bool viewUnderwater = false;  // set by the water volume
    bool userOrientedFire = true;
    float movingTime = 0.0f;  // the player's last teleport: no follow smoothing for 0.75 s after it

    // Links (found at start unless noted)
    engine::Ref<engine::Transform> myTransform, playerObjTransform, mainCameraTransform;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<engine::SceneObject> weaponObj;  // the object carrying PlayerWeapons
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<GunSway> GunSwayComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
    engine::Ref<WorldRecenter> WorldRecenterComponent;  // optional
    engine::Ref<engine::Animator> AnimatorComponent;     // optional
    engine::Ref<engine::RadialBlurFilter> radialEffect;  // optional
    engine::Ref<engine::SustainedShake> cameraShaker;    // optional
    engine::Ref<PlayerCharacter> PlayerCharacterComponent;  // set by the body model
    engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;  // refreshed every frame
    engine::Ref<engine::SceneObject> gun;  // the current weapon object, written by the inventory

    // Third person
    engine::Vector2 offset, offsetAmt;
    float cameraDistance = 0.0f;
    float zoomDistance = 0.0f, previousZoomDist = 0.0f;
    bool zoomState = false;
    float smoothedDistance = 0.0f, targetDistance = 0.0f, currentDistance = 0.0f;
    engine::Vector3 direction;  // viewing direction, not normalised
    engine::Quaternion camRotation;
    float vertical = 0.0f, horizontal = 0.0f;
    // Follow
    engine::Vector3 targetPos, targetPos2, tempLerpPos, camPos;
    float lerpSpeedAmt = 0.0f;
    float dampOrg = 0.0f;
    float stancePos = 0.0f, stancePosAmt = 0.0f;
    // First person
    float rollAmt = 0.0f, lookRollAmt = 0.0f, returnSpeedAmt = 0.0f, deltaAmt = 0.0f;
    engine::Vector3 CameraAnglesAnim;  // extra angles written by the camera's animation clips
    engine::Vector3 tempCamAngles;
    // Landing dip
    bool landState = false;
    float landStartTime = 0.0f, landValue = 0.0f, gunDown = 0.0f;
    // View switching
    bool tpState = false, tpSwitching = false, tpScopeState = false;
    float tpPressTime = 0.0f;
    bool tpPressState = true;  // no press is waiting to be judged a tap
    bool rotating = false, idleRotating = false, rotated = false, angleState = false;
    bool constantLooking = false;  // written by the body model: true exactly in first person
    bool playerButtonFiring = false;

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool aiming() const;
    void trackFire();
    void automaticView();
    void cameraButton();
    void scopedAim();
    void follow();
    void firstPersonView();
    void thirdPersonView();
    void landingDip();

    bool linked = false;
    engine::Vector3 tempLerpVelocity;
    float dampOrgVelocity = 0.0f, currentDistanceVelocity = 0.0f;
};
