/*
 * Registers the marker's Health reference with the engine; it has no behaviour.
 */
#include "missions/coverplayer/Hitmark.h"

#include "engine/core/methods.h"
#include "missions/coverplayer/Health.h"

ENGINE_FIELDS(Hitmark, HealthScript)
