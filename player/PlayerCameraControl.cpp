#include "player/PlayerCameraControl.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(PlayerCameraControl, playerObj, mainCameraTransform, weaponObj, thirdPersonActive, camSmoothSpeed)
