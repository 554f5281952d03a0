#include "missions/coverplayer/LadderControl.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(LadderControl, isClimbing)
