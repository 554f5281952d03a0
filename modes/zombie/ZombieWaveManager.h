#pragma once
// The zombie wave director of a zombie mode scene. For now it carries only the wave number that
// the hub's link and the bot name labels read.
#include "engine/core/component.h"

class ZombieWaveManager : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieWaveManager, engine::Behaviour)

public:
    int currentWave = 0;
};
