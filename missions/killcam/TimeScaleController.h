#pragma once
// Switches the time scale from scene events; the kill camera reads its slow value for the last shot.
#include "engine/core/component.h"

class TimeScaleController : public engine::Behaviour {
    ENGINE_COMPONENT(TimeScaleController, engine::Behaviour)

public:
    float slowTimeScale = 0.1f;

    // Time scale = `slowTimeScale`; the fixed step is left as it is.
    void SlowDownTime();
    // Time scale = 1; the fixed step is left as it is.
    void SpeedUpTime();
};
