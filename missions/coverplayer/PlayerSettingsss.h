#pragma once
// The camera's start view and angle limits of a mission level. `PlayerSettingsss` writes the
// level's yaw and pitch limits into the camera rig when enabled and turns the rig to the level's
// start view 0.2 s later; `MPlayerSettings` only sets the start view, at start.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/vector3.h"

class CameraRig;

class PlayerSettingsss : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSettingsss, engine::Behaviour)

public:
    static inline engine::Instance<PlayerSettingsss> instance;

    // Reached by name 0.2 s after the component is enabled.
    void SetCameraRotation();

    bool ChangeRotTo_Target = true;
    engine::Ref<CameraRig> cameraRigComponent;
    engine::Vector3 startingCameraRotation;  // the rig's rotation, Euler degrees
    float XRotation = 0.0f;                  // the pivot's start yaw
    float minCamAngle = -30.0f, maxCamAngle = 30.0f;    // yaw limits
    float minCamAngleY = -30.0f, maxCamAngleY = 30.0f;  // pitch limits

protected:
    void onEnable() override;
};

class MPlayerSettings : public engine::Behaviour {
    ENGINE_COMPONENT(MPlayerSettings, engine::Behaviour)

public:
    engine::Ref<CameraRig> cameraRigComponent;
    engine::Vector3 startingCameraRotation;
    float XRotation = 0.0f;

protected:
    void onStart() override;
};
