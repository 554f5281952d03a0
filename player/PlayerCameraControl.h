#pragma once
// The first-person camera's look and bob; so far only the link to the player object it follows.
#include "engine/core/component.h"

class PlayerCameraControl : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCameraControl, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> playerObj;  // the object carrying FPSPlayer
};
