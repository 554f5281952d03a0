/*
 * Registers the two camera references under their names as component fields.
 */
#include "missions/coverplayer/GlobalVars.h"

#include "engine/core/methods.h"
#include "engine/render/camera.h"

ENGINE_FIELDS(GlobalVars, cam, Mcamera)
