/*
 * Lists worldRecenterTime as a field of WorldRecenter for the engine.
 */
#include "player/WorldRecenter.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(WorldRecenter, worldRecenterTime)
