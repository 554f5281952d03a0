/*
 * Logs each request for the newest episode and changes nothing else.
 */
#include "frontend/selection/CampainController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"

ENGINE_METHODS(CampainController, CurrentEpisode)

void CampainController::CurrentEpisode() { engine::logInfo("CampainController: CurrentEpisode (no episode list yet)"); }
