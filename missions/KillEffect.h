#pragma once
// One kill badge of the HUD: a user-interface element, inactive until the kill badges' controller
// shows it.
#include "engine/core/component.h"

class KillEffect : public engine::Behaviour {
    ENGINE_COMPONENT(KillEffect, engine::Behaviour)
};
