#include "missions/coverplayer/GrenadeController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"

ENGINE_METHODS(GrenadeController, ThrowGrenade, DeactivateGrenadeLayer)

// The throw itself is not built yet: each event only leaves its line.
void GrenadeController::ThrowGrenade() { engine::logInfo("GrenadeController: ThrowGrenade"); }

void GrenadeController::DeactivateGrenadeLayer() { engine::logInfo("GrenadeController: DeactivateGrenadeLayer"); }
