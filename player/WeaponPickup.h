#pragma once
// A weapon lying in the level. So far what the player's use reticle reads of it; taking, swapping
// and dropping come with the level pick-ups.
#include <string>

#include "engine/core/component.h"

class WeaponPickup : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponPickup, engine::Behaviour)

public:
    int weaponNumber = 0;   // index of the weapon in the inventory's `weaponOrder`
    bool removeOnUse = true; // off: the item stays and an owned weapon gains no rounds from it
    std::string weaponPickupReticle;
};
