#pragma once
// The consumables of the in-match gear shop.
#include "engine/core/enum_names.h"

enum class GearItems : int { Ammo = 0, Medics = 1, FlameThrowers = 2, Grenades = 3 };
ENUM_NAMES(GearItems, Ammo, Medics, FlameThrowers, Grenades)
