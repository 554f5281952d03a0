#include "player/CamAndWeapAnims.h"

#include "engine/core/methods.h"

// Published so that animation curves can drive them.
ENGINE_FIELDS(CamAndWeapAnims, camPosAnim, camAngleAnim, weapPosAnim, weapAngleAnim)
