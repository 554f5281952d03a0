#pragma once
// The first-person look on the main camera's parent. So far its yaw reset, its on/off state and the
// stored sensitivity; the look itself comes with the full camera.
#include "engine/core/component.h"

class SmoothMouseLook : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothMouseLook, engine::Behaviour)

public:
    // Reads the stored "Sensitvity" (2 when absent, kept within 0..5) into `sensitivity`.
    void UpdateSensitivty();

    float rotationY = 0.0f;
    float inputY = 0.0f;  // the pitch in force, degrees, up positive
    float sensitivity = 2.0f;
    bool dzAiming = false;

protected:
    void onStart() override;
};
