#pragma once
// The first-person camera's look and bob; so far the links to the player and its weapons and the
// third-person switch.
#include "engine/core/component.h"

class PlayerCameraControl : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCameraControl, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> playerObj;  // the object carrying FPSPlayer
    engine::Ref<engine::Transform> mainCameraTransform;
    engine::Ref<engine::SceneObject> weaponObj;  // the object carrying PlayerWeapons
    bool thirdPersonActive = false;
    float zoomDistance = 0.0f;
    float currentDistance = 0.0f;
    float camSmoothSpeed = 0.075f;  // position smoothing time; the walker shortens it after a step climb
};
