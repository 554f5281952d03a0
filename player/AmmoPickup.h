#pragma once
// An ammunition item for one weapon. So far what the player's use reticle reads of it; collecting
// and refilling come with the level pick-ups.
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
