#include "missions/coverplayer/CameraRig.h"

#include "engine/core/methods.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(CameraRig, target, shoulder, cameraSettings)
