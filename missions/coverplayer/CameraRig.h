#pragma once
// The cover player's over-the-shoulder camera rig, on a scene object of its own: the player it
// follows, the shoulder the camera sits on and the camera offsets of each shoulder.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Transform;
}

class CameraRig : public engine::Behaviour {
    ENGINE_COMPONENT(CameraRig, engine::Behaviour)

public:
    enum class Shoulder { Right = 0, Left = 1 };

    struct CameraSettings {
        // Local position of the camera's parent for each shoulder; z is the camera distance.
        engine::Vector3 camPositionOffsetLeft;
        engine::Vector3 camPositionOffsetRight;
    };

    engine::Ref<engine::Transform> target;  // the followed player
    Shoulder shoulder = Shoulder::Right;
    CameraSettings cameraSettings;
};
