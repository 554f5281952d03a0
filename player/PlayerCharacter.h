#pragma once
// The player's third-person body model. So far its place and the root-motion switch the player
// core uses at death.
#include "engine/core/component.h"

class PlayerCharacter : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCharacter, engine::Behaviour)

public:
    bool applyRootMotion = false;  // the animation moves the body (a dying body falls on its own)
};
