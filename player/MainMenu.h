#pragma once
// The player's built-in pause menu on the look object, shown while enabled; `useMainMenu` tells
// the player core whether it may open it.
#include "engine/core/component.h"

class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenu, engine::Behaviour)

public:
    bool useMainMenu = true;  // the player core opens the menu only with it
};
