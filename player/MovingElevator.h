#pragma once
// Marks a lift that the player rides: standing on it attaches the player to it.
#include "engine/core/component.h"

class MovingElevator : public engine::Behaviour {
    ENGINE_COMPONENT(MovingElevator, engine::Behaviour)
};
