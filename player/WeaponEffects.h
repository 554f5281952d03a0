#pragma once
// The player's shot effects on the weapon root (impacts and sounds by surface, bullet marks,
// tracers, the shared explosion); the player core links to it at start.
#include "engine/core/component.h"

class WeaponEffects : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponEffects, engine::Behaviour)
};
