#pragma once
// The two references of the cover rig that the player's other components take when they start.
#include "engine/core/component.h"

namespace engine {
class Camera;
}

class GlobalVars : public engine::Behaviour {
    ENGINE_COMPONENT(GlobalVars, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> cam;  // the camera rig object
    engine::Ref<engine::Camera> Mcamera;   // the main camera
};
