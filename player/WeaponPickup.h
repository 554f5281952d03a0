#pragma once
// A weapon lying in the level: which inventory weapon it is, whether using it removes it, and the
// use reticle the player sees over it.
#include <string>

#include "engine/core/component.h"

class WeaponPickup : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponPickup, engine::Behaviour)

public:
    int weaponNumber = 0;   // index of the weapon in the inventory's `weaponOrder`
    bool removeOnUse = true; // off: the item stays and an owned weapon gains no rounds from it
    std::string weaponPickupReticle;
};
