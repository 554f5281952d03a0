#pragma once
// The player's built-in pause menu on the look object: shown while enabled. So far the switch the
// player core reads; the buttons come with the menu itself.
#include "engine/core/component.h"

class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenu, engine::Behaviour)

public:
    bool useMainMenu = true;  // the player core opens the menu only with it
};
