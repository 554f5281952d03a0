#pragma once
// The floating label over a navigation-mesh enemy's head, shown while the cover player aims at it.
#include "engine/core/component.h"

class AIGUI : public engine::Behaviour {
    ENGINE_COMPONENT(AIGUI, engine::Behaviour)

public:
    bool TurnONGUI = false;  // set and cleared by the cover player's gun as its aim point moves
};
