#include "missions/coverenemies/AIFireBrain.h"

#include "engine/core/methods.h"

ENGINE_METHODS(AIFireBrain, StartFiring)
ENGINE_FIELDS(AIFireBrain, isFiringNow, reloadTime)

void AIFireBrain::StartFiring() { isFiringNow = true; }
