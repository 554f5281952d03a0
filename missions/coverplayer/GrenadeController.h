#pragma once
// The cover player's grenade thrower: the throw clip's animation events reach it through the
// weapon hub.
#include "engine/core/component.h"

class GrenadeController : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeController, engine::Behaviour)

public:
    void ThrowGrenade();
    void DeactivateGrenadeLayer();
};
