#pragma once
// The mission finish's slow-motion and final-bullet director.
#include "engine/core/component.h"

class GameEffectsController : public engine::Behaviour {
    ENGINE_COMPONENT(GameEffectsController, engine::Behaviour)

public:
    // True from the start of the final bullet; other components consult it.
    static bool isPlayingFinalBullet;
};
