#pragma once
// The weapon sights: where the first-person weapon sits (hip, aimed, sprinting, crouched,
// backstab), the fields of view of the main, weapon and virtual cameras, the look sensitivity and
// sounds of aiming, the bob amounts and the bob animation's flags and speed, and the pivot's tip.
// They also hold the zoom mode and reload state the player core's aim toggle reads, and the
// swing, dip, bob and roll values the camera, the sway and the inventory write.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class VirtualCamera;
}  // namespace engine
class CamAndWeapAnims;
class FPSPlayer;
class FPSRigidBodyWalker;
class GunSway;
class InputControlFPS;
class PlayerCameraControl;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponBehavior;
class WeaponPivot;

class Ironsights : public engine::Behaviour {
    ENGINE_COMPONENT(Ironsights, engine::Behaviour)

public:
    // A field of view from scene data brought into 1..179 (a projection needs it there), with one
    // error line naming `owner` and `field` when it was outside.
    static float checkedFov(const engine::Component& owner, const char* field, float value);

    // Exactly one of the bob animation's flags "Idle", "Walking", "Sprinting" on.
    void PlayIdleAnim();
    void PlayWalkingAnim();
    void PlaySprintingAnim();

    int zoomMode = 2;  // 0 hold, 1 toggle, 2 both
    bool reloading = false;

    // Fields of view: the main camera's hip and sprint values, the weapon camera's hip and aimed
    // ones, the main camera's target and smoothed value.
    float defaultFov = 75.0f, sprintFov = 85.0f;
    float weaponCamFOVDefault = 50.0f, weaponCamFOVZoomed = 40.0f, weaponCamFovDiff = 20.0f;
    float nextFov = 75.0f, newFov = 75.0f, FovSmoothSpeed = 0.15f, dampFOV = 0.0f;
    float weaponFOVSmoothSpeed = 5.0f;

    // The weapon's position: target, smoothed value and its smoothing.
    float zoomSpeedMultiplier = 4.0f;
    engine::Vector3 nextPos, newPos, dampVel;
    float yDampSpeed = 0.0f, yDampSpeedAmt = 0.0f, zDampSpeed = 0.0f;
    float zPosRecNext = 0.0f, zPosRec = 0.0f, recZDamp = 0.0f;  // the forward kick-back
    engine::Vector3 tempGunPos;

    // Aim sounds: `zoomSfxState` means the next aim-in plays `sightsUpSnd`.
    bool zoomSfxState = true;
    engine::AudioClip sightsUpSnd, sightsDownSnd;
    engine::Ref<engine::AudioSource> aSource;  // added to the player object at start
    bool dzAiming = false;                     // dead-zone aiming (set by the pivot)

    // Bob amounts per state and the animation's speeds.
    engine::Vector2 walkPositionBob{1, 1}, sprintPositionBob{1, 1}, crouchPositionBob{1, 1}, pronePositionBob{1, 1},
        zoomPositionBob{1, 1};
    engine::Vector3 walkAngleBob{1, 1, 1}, sprintAngleBob{1, 1, 1}, crouchAngleBob{1, 1, 1}, proneAngleBob{1, 1, 1},
        zoomAngleBob{1, 1, 1};
    float walkBobSpeed = 1.0f, sprintBobSpeed = 1.0f, crouchBobSpeed = 1.0f, proneBobSpeed = 1.0f, zoomBobSpeed = 1.0f,
          zoomBobSpeedCrouch = 1.0f;
    float swimBobSpeedFactor = 0.6f, swimBobSpeedAmt = 1.0f;
    float moveInputAmt = 0.0f, moveInputSpeed = 0.0f;
    engine::Vector2 camPositionBobAmt;  // current bob amounts; the camera scales its offsets by them
    engine::Vector3 camAngleBobAmt, weapPositionBobAmt, weapAngleBobAmt;

    // Offsets of the weapon position.
    float strafeSideAmt = 0.0f;
    float horizontalGunPosAmt = -0.02f, sprintXPositionAmt = 0.0f, gunup = 0.015f, gunRunUp = 1.0f;
    float bobMove = 0.0f, sideMove = 0.0f, jumpmove = 0.0f;
    float jumpAmt = 0.0f;  // landing dip, written by the camera
    // Dips of the weapon: the switch's (written by the inventory) and the climb's.
    float switchMove = 0.0f, climbMove = 0.0f;
    float idleX = 0.0f, idleY = 0.0f;
    float side = 0.0f, raise = 0.0f;  // turn swing, written by the weapon sway

    // The point the weapon's holder tips about, and the tip.
    engine::Ref<engine::Transform> pivot;  // the weapon pivot's object when unset
    float pivotAmt = 0.0f, dampVel2 = 0.0f, rotateAmtNeutral = 0.0f;

    // First-person camera roll
    float rollReturnSpeed = 0.0f, rollReturnSpeedSwim = 0.0f;
    float walkStrafeRoll = 0.0f, sprintStrafeRoll = 0.0f;
    float lookRoll = 0.0f, swimLookRoll = 0.0f, btLookRoll = 0.0f;

    // Links, taken at start when unset. The drawn weapon is set by the inventory on every switch.
    engine::Ref<engine::Camera> mainCam, weaponCam;  // the weapon camera: "WeaponCamera" below the main one
    engine::Ref<engine::VirtualCamera> virtualCam;     // optional, set by the scene
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<WeaponPivot> WeaponPivotComponent;
    engine::Ref<GunSway> GunSwayComponent;
    engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
    engine::Ref<engine::Animator> bobAnimator;  // on the object of `CamAndWeapAnimsComponent`
    engine::Ref<engine::Transform> gun;
    engine::Ref<engine::SceneObject> gunObj;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void takeLinks();
    void smoothPosition(float dt);
    void fieldsOfView(float dt);
    void kickBack(const WeaponBehavior& w);
    void stance(const WeaponBehavior& w, float dt);
    void applyPosition(const WeaponBehavior& w, float dt);
    void tipPivot();
    void jumpOffset();
    void moveInput(float dt);
    bool aimDecision(const WeaponBehavior& w) const;
    void aimedPose(const WeaponBehavior& w, float dt);
    void hipPose(const WeaponBehavior& w, float dt);
    engine::Vector3 hipPosition(const WeaponBehavior& w) const;
    void playSight(const engine::AudioClip& clip);
    void bob(engine::Vector2 cam, engine::Vector3 camAngle, engine::Vector3 weapPos, engine::Vector3 weapAngle,
             float camRate, bool perComponent);
    void bobSpeed(float target, float dt);
    void setBob(const char* on);
    bool aiming() const;
    bool thirdPerson() const;

    bool backstab = false;  // the aimed pose is the backstab one this frame
};
