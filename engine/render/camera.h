#pragma once
// Camera: what the main-camera lookup needs (enabled flag, depth). The presentation layer extends
// this class with projection and rendering state.
#include "engine/core/component.h"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera, Component)

public:
    // Rendering order among cameras: lower depth renders first.
    float depth = 0.0f;

    // First enabled camera on an active object tagged "MainCamera", in search order; or null.
    static Camera* main();
};

}  // namespace engine
