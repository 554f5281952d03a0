/*
 * Registers the component's plain fields by name; weaponAssetFile is not listed.
 */
#include "hud/CrateWeaponComponent.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(CrateWeaponComponent, appearChance, _weight, sprite, rewardVideos)
