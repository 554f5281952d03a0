#include "missions/coverplayer/MoveToLocation.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(MoveToLocation, movingToLocatoin)
