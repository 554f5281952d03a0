/*
 * Both calls overwrite the engine-wide time scale outright, so the last one wins and nothing is
 * stacked.
 */
#include "missions/killcam/TimeScaleController.h"

#include "engine/core/methods.h"
#include "engine/core/time.h"

ENGINE_FIELDS(TimeScaleController, slowTimeScale)
ENGINE_METHODS(TimeScaleController, SlowDownTime, SpeedUpTime)

void TimeScaleController::SlowDownTime() { engine::setTimeScale(slowTimeScale); }

void TimeScaleController::SpeedUpTime() { engine::setTimeScale(1.0f); }
