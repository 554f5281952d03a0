#pragma once
// The scripted walk that takes the cover player to a target during scripted moments; while it
// moves the player, the input hub's movement input is overridden.
#include "engine/core/component.h"

class MoveToLocation : public engine::Behaviour {
    ENGINE_COMPONENT(MoveToLocation, engine::Behaviour)

public:
    bool movingToLocatoin = false;  // the walk is moving the player
};
