#pragma once
// An ammunition item for one weapon: the weapon it refills, the rounds it adds, whether using it
// removes it, and the use reticle the player sees over it (also its toast icon).
#include <string>

#include "engine/core/component.h"

class AmmoPickup : public engine::Behaviour {
    ENGINE_COMPONENT(AmmoPickup, engine::Behaviour)

public:
    int weaponNumber = 0;  // the weapon it refills
    int ammoToAdd = 1;
    bool removeOnUse = true;
    std::string ammoPickupReticle;  // the use reticle over this item (also its toast icon)
};
