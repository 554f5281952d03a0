#include "missions/killcam/GameEffectsController.h"

#include "engine/core/reset.h"

bool GameEffectsController::isPlayingFinalBullet = false;

ON_ENGINE_RESET([] { GameEffectsController::isPlayingFinalBullet = false; })
