#pragma once
// An enemy's weapon: the state its motor reads while it decides to strafe, reload or swing.
#include "engine/core/component.h"

class AIAttackBrainController : public engine::Behaviour {
    ENGINE_COMPONENT(AIAttackBrainController, engine::Behaviour)

public:
    bool isMeleeAttack = false;  // swings instead of firing
    bool shooting = false;       // a firing window is open
};
