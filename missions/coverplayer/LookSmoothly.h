#pragma once
// Turns its object smoothly towards a target each frame (optionally only about the vertical axis,
// towards a point offset from the target); at start it can hand its turn speed and sensitivities
// to the cover camera rig.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class CameraRig;

class LookSmoothly : public engine::Behaviour {
    ENGINE_COMPONENT(LookSmoothly, engine::Behaviour)

public:
    bool changeLookUp = false;       // look at the offset point, turning about the vertical axis only
    engine::Vector3 offsetLookAt;    // added to the target's position when changeLookUp
    engine::Ref<engine::Transform> lookTranform;  // the target
    float lookSpeed = 1.0f;
    engine::Vector3 lookDirection;   // this frame's direction to the target
    engine::Ref<CameraRig> camerarig;  // optional: takes the three values below at start
    float rotationSpeed = 5.0f;
    float mouseXSensitivity = 0.5f, mouseYSensitivity = 0.5f;

protected:
    void onStart() override;
    void onFrame() override;
};
