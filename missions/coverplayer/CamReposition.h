#pragma once
// The cover camera's placement, on the camera rig: the camera offsets at hip and aim height and
// distance, and in cover the shoulder on the side the player moves to.
#include "engine/core/component.h"

class AnimStates;
class CameraRig;

class CamReposition : public engine::Behaviour {
    ENGINE_COMPONENT(CamReposition, engine::Behaviour)

public:
    // Designer-set; the level setups write them, and the level object `Zdefault` when it starts.
    float Ydefault = 0.0f, Zdefault = 0.0f;  // offset height and distance at the hip
    float Yaim = 0.0f, Zaim = 0.0f;          // the same while aiming

    // Links
    engine::Ref<CameraRig> Cam_script;  // the own object's, taken at start
    engine::Ref<AnimStates> AS_script;  // the rig target's
    bool recall = false;                // the target was missing at start: look it up each frame

protected:
    void onStart() override;
    void onFrame() override;
};
