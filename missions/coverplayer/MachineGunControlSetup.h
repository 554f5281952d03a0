#pragma once
// The mounted-gun level's setup: it seats the cover player as a gunner on a vehicle, with the
// camera close behind the gun, a belt that practically never runs out and no reload button. The
// gunner always aims. `LauncherControlSetup` builds on it.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Transform;
}  // namespace engine
class AnimStates;
class CamReposition;
class CameraRig;
class InputControl;
class WeaponControl;
class WeaponInfo;

class MachineGunControlSetup : public engine::Behaviour {
    ENGINE_COMPONENT(MachineGunControlSetup, engine::Behaviour)

public:
    // The rig turns to Euler(0, −100, 0); bound in scene data.
    virtual void ChangestartingCamerarotation();
    // Seats the player and retunes the camera, the gun and the weapon hub (when it wakes).
    virtual void SetUpMachineGunControl();

    // Designer-set
    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::SceneObject> heliReference;  // the vehicle the gunner rides
    engine::Ref<CameraRig> cameraRigComponent;
    engine::Vector3 startingCameraRotation;  // Euler degrees
    engine::Ref<CamReposition> cameraControlComponent;
    engine::Vector3 camPositionOffsetRight;
    float ydefault = 0.0f, zdefault = 0.0f, zdefaultAim = 0.0f, ydefaultAim = 0.0f;
    float fieldOfView = 30.0f;  // also while aiming: the gunner does not zoom
    engine::Ref<WeaponInfo> WeaponInfoComponent;
    engine::Ref<WeaponControl> WeaponControlComponent;
    int ammoLeft = 10000000, totalAmmo = 10000000;
    float fireDelay = 0.0f;
    engine::Ref<engine::Transform> refAimTranform, aimTransform, leftHandTranform, rightHandTransform,
        rightHandRefTranform, leftHandRefTranform;
    float shakeIntensity = 1.0f;
    float shakeTime = 0.2f;

    // Taken from the player when the setup wakes
    engine::Ref<AnimStates> animationStateController;
    engine::Ref<InputControl> InputControlComponent;

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
};
