#include "missions/coverplayer/CoverSystemControl.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(CoverSystemControl, Cover, CoverOutLeft, CoverOutRight)
