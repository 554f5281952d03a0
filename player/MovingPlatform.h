#pragma once
// Marks a platform that the player rides: standing on it attaches the player to it.
#include "engine/core/component.h"

class MovingPlatform : public engine::Behaviour {
    ENGINE_COMPONENT(MovingPlatform, engine::Behaviour)
};
