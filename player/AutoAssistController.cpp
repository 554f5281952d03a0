/*
 * Puts the static aim-assist switches back to their header defaults on engine reset.
 */
#include "player/AutoAssistController.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"

ENGINE_FIELDS(AutoAssistController, IsFpsMode)

ON_ENGINE_RESET([] {
    AutoAssistController::canAutoZoom = false;
    AutoAssistController::canAutoShoot = true;
    AutoAssistController::canAutoAim = false;
})
