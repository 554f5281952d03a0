#pragma once
// A health item of the level: the health it restores, whether using it removes it, and the use
// reticle the player sees over it.
#include <string>

#include "engine/core/component.h"

class HealthPickup : public engine::Behaviour {
    ENGINE_COMPONENT(HealthPickup, engine::Behaviour)

public:
    float healthToAdd = 25.0f;
    bool removeOnUse = true;
    std::string healthPickupReticle;  // the use reticle over this item; empty: the player's default
};
