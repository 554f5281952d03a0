#include "missions/killcam/BulletLaunchController.h"

#include "engine/core/reset.h"

bool BulletLaunchController::isBulletLaunched = false;

ON_ENGINE_RESET([] { BulletLaunchController::isBulletLaunched = false; })
