#pragma once
// The weapon's swing as the view turns: the turn speed, limited by the stance, becomes the sights'
// `side` and `raise`; the weapon object takes the view's angles with the firing roll and the lean.
// The camera switches it off in third person and zeroes the swing when the view comes back.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControlFPS;
class Ironsights;
class PlayerCameraControl;
class SmoothMouseLook;
class WeaponBehavior;

class GunSway : public engine::Behaviour {
    ENGINE_COMPONENT(GunSway, engine::Behaviour)

public:
    float swayAmount = 1.0f;  // written by the weapon pivot
    float swayVal = 1.0f;     // the factor in force: halved while aiming
    float dampSpeed = 0.001f;  // smoothing time of the view angles the turn speed is measured from
    float swingAmt = 0.0f, swingSpeed = 0.0f;  // limit and gain of the swing, set every frame
    engine::Vector3 targetRotation;   // the view's angles this frame (pitch, yaw, roll)
    engine::Vector3 targetRotation2;  // the smoothed angles of the frames before
    float localSide = 0.0f, localRaise = 0.0f;  // the swing before clamping
    float zDamp = 0.0f;                          // the smoothed firing roll
    bool dzAiming = false;                       // dead-zone aiming: the look input swings (set by the pivot)

    // Links, taken at start when unset; the weapon is the player's drawn one, every frame.
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<engine::SceneObject> cameraObj;  // the main camera's parent, the look object

protected:
    void onStart() override;
    void onFrame() override;

private:
    void takeLinks();
    void swingLimits(const WeaponBehavior& w, bool aimed);
    void swing(float dt);
    void turn(const WeaponBehavior& w, float dt);

    float pitchVel = 0.0f, yawVel = 0.0f, zDampVel = 0.0f;
};
