#pragma once
// The animator feed of a navigation-mesh enemy. Its presence on a gun's user marks that user as such
// an enemy: its gun sprays five times wider and its reload leaves the fire flags alone.
#include "engine/core/component.h"

class AIAnimStates : public engine::Behaviour {
    ENGINE_COMPONENT(AIAnimStates, engine::Behaviour)
};
