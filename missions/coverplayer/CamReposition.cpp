#include "missions/coverplayer/CamReposition.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(CamReposition, Zdefault)
