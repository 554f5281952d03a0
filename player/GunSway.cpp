#include "player/GunSway.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(GunSway, localSide, localRaise)
