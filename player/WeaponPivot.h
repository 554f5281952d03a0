#pragma once
// The point the first-person weapon turns about. It brings the weapon back to its rest angles,
// leads the sway, and in dead-zone aiming turns the weapon inside the weapon's box before the view
// turns (suspended while sprinting, moving prone or climbing; in zooming mode exactly while
// aimed). It also plays the pivot's jump and land animations.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class CamAndWeapAnims;
class FPSPlayer;
class FPSRigidBodyWalker;
class GunSway;
class InputControlFPS;
class Ironsights;
class PlayerCameraControl;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponBehavior;
namespace engine {
class Animator;
}

class WeaponPivot : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponPivot, engine::Behaviour)

public:
    // The pivot animator's "WeaponJump" / "WeaponLand", while the walker uses jumping animations.
    void PlayJumpAnim();
    void PlayLandAnim();
    // Zooming mode on or off; on, it hides the player's crosshair and ends dead-zone looking.
    void ToggleDeadzoneZooming();
    void ToggleSwayLeadingMode();
    // `angle` brought into -360..360, then clamped to min..max.
    static float ClampAngle(float angle, float min, float max);

    // Dead-zone aiming: off for good, looking (the weapon turns in its box before the view does),
    // zooming (looking exactly while aimed), zooming before looking began; sway leading.
    bool noDeadzoneAiming = false, deadzoneLooking = false, deadzoneZooming = false, wasDeadzoneZooming = false;
    bool swayLeadingMode = false;
    bool swayLeadingFollowCrosshair = true;
    float verticalSpeed = 1.0f, horizontalSpeed = 1.0f, swayAmount = 1.0f;
    float neutralSpeed = 0.2f;     // share of the offset from rest taken back each frame
    float maxFreeAimFOV = 15.0f;   // zooming mode looks only with an aimed view wider than this

    engine::Vector3 animOffsetTarg;  // driven only by the pivot's jump and land clips

    // The point the pivot turns about (its own transform when unset) and its first child, which
    // takes the pitch.
    engine::Ref<engine::Transform> pivot, childTransform;
    // This frame's turns, yaw `x` and pitch `y`, and their running sums inside the box.
    float x = 0.0f, y = 0.0f, sumX = 0.0f, sumY = 0.0f;
    // The turns back to rest (x pitch, y yaw) and the child's pitch.
    engine::Vector3 rotateAmtNeutral;
    float cameraParentYaw = 0.0f;
    float swayAmt = 1.0f;  // the sway's amount as found at start
    bool init = true;      // dead-zone looking is not in force
    bool dzSprintState = false, dzProneState = false, dzClimbState = false, dzAimState = false, dzZoomState = false;

    // Links, taken at start when unset.
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // found through the player when unset
    engine::Ref<engine::Animator> animator;             // on the pivot's own object when unset
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<GunSway> GunSwayComponent;
    engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void takeLinks();
    void play(const char* trigger);
    void deadZoneStates(const WeaponBehavior& w);
    void hideCrosshair();
    void setDzAiming(bool on);
    void deadZoneLook(float dt);
    void increments(float dt);
    void boxClamp();
    void turn();
    bool firstPerson() const;
    bool aiming() const;
    bool pastRecovery(const WeaponBehavior& w) const;

    float xVel = 0.0f, yVel = 0.0f;
};
