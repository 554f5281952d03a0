#pragma once
// The cover player's fire limiter: in cover the player may fire only while the camera looks within
// a window around the body's facing.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
}
class AnimStates;

class Limiter : public engine::Behaviour {
    ENGINE_COMPONENT(Limiter, engine::Behaviour)

public:
    struct OtherSettings {
        float lookSpeed = 10.0f;  // forced to 2 each frame
        float lookDistance = 30.0f;
    };

    // Signed angle in degrees from the body's forward to the camera's diagonal (right + forward),
    // positive when the diagonal lies to the right seen from above; 0 while the two count as aligned.
    float Turn = 0.0f;
    engine::Vector3 cross;  // body forward × diagonal, of the last angle taken
    OtherSettings other;

    // Links, taken from the own object (and its GlobalVars) at start
    engine::Ref<AnimStates> AnimST;
    engine::Ref<engine::SceneObject> cam;
    engine::Ref<engine::Camera> Mcamera;

protected:
    void onStart() override;
    void onFrame() override;
};
