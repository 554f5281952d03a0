#pragma once
// One first-person weapon. So far the numbers and flags the inventory and other code read, and
// the outside refill; firing, reloading and aiming come with the full weapon.
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/shop/CustomGunsDetail.h"

class WeaponBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponBehavior, engine::Behaviour)

public:
    // Reserve back to a full one (also when the reserve is larger).
    void RefileAmmo();

    // Inventory
    bool haveWeapon = false;
    bool cycleSelect = true;
    bool droppable = true;
    bool addsToTotalWeaps = true;
    int weaponNumber = 0;
    // Rounds
    int ammo = 0;          // reserve
    int defaultAmmo = 0;   // a full reserve
    int bulletsLeft = 0;   // magazine
    int bulletsPerClip = 30;
    int maxAmmo = 999;
    float damage = 10.0f;
    // Kind
    bool isThrowable = false;
    bool isRPG = false;
    bool isSniper = false;
    bool isOffhandThrow = false;
    engine::AssetRef<CustomGunsDetail> weaponAssetFile;  // may be unset
};
