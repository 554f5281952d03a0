#pragma once
// The motor of a cover enemy: "player" in these classes names the enemy itself. It walks the enemy
// between firing points and tells the brain when it may fire and reload.
#include "engine/core/component.h"

class PlayerMovementController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerMovementController, engine::Behaviour)

public:
    bool isInCover = false;  // in a low-cover stay (read by the brain and the gun)
    bool canReload = false;  // the brain may start a reload
    bool canLookSteeringTarget = true;  // turn towards the path while moving
};
