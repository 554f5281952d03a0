#pragma once
// The player's shot effects on the weapon root: impacts and sounds by surface, bullet marks,
// tracers and the shared explosion. So far the component the player core links to at start; the
// effects themselves come with the weapons' firing.
#include "engine/core/component.h"

class WeaponEffects : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponEffects, engine::Behaviour)
};
