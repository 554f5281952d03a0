#pragma once
// A health item of the level. So far what the player's use reticle reads of it; collecting and
// healing come with the level pick-ups.
#include <string>

#include "engine/core/component.h"

class HealthPickup : public engine::Behaviour {
    ENGINE_COMPONENT(HealthPickup, engine::Behaviour)

public:
    float healthToAdd = 25.0f;
    bool removeOnUse = true;
    std::string healthPickupReticle;  // the use reticle over this item; empty: the player's default
};
