#pragma once
// Shifts the world back to the origin when the player strays far from it: the time of the last
// shift, which the camera reads to snap instead of smoothing.
#include "engine/core/component.h"

class WorldRecenter : public engine::Behaviour {
    ENGINE_COMPONENT(WorldRecenter, engine::Behaviour)

public:
    float worldRecenterTime = 0.0f;
};
