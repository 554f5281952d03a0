/*
 * Stores a spot's reserved flag exactly as the caller gives it.
 */
#include "missions/coverenemies/TargetSpot.h"

#include "engine/core/methods.h"

ENGINE_METHODS(TargetSpot, SetSpotReserved)
ENGINE_FIELDS(TargetSpot, isSpotReserved, isCover)

void TargetSpot::SetSpotReserved(bool status) { isSpotReserved = status; }
