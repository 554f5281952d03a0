#pragma once
// The battle-royale match controller of the running scene: the player's kill count, raised by every
// kill the player makes.
#include "engine/core/component.h"
#include "engine/core/instance.h"

class EnemyWaveController : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyWaveController, engine::Behaviour)

public:
    static inline engine::Instance<EnemyWaveController> Instance{"Instance"};

    void IncrementPlayerKills() { ++currentKills; }

    int currentKills = 0;
};
