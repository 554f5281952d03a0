#include "missions/coverenemies/PlayerMovementController.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(PlayerMovementController, isInCover, canReload, canLookSteeringTarget)
