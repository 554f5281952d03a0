#pragma once
// The cover player's ladder climbing: whether the player is on a ladder.
#include "engine/core/component.h"

class LadderControl : public engine::Behaviour {
    ENGINE_COMPONENT(LadderControl, engine::Behaviour)

public:
    bool isClimbing = false;
};
