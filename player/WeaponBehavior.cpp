#include "player/WeaponBehavior.h"

#include "engine/core/methods.h"

ENGINE_METHODS(WeaponBehavior, RefileAmmo)
ENGINE_FIELDS(WeaponBehavior, haveWeapon, cycleSelect, droppable, addsToTotalWeaps, weaponNumber, ammo, defaultAmmo,
              bulletsLeft, bulletsPerClip, maxAmmo, damage, isThrowable, isRPG, isSniper)

// The HUD ammunition text follows once the HUD hub exists.
void WeaponBehavior::RefileAmmo() { ammo = defaultAmmo; }
