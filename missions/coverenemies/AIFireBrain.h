#pragma once
// The gun of a cover enemy, on a child of its root with the muzzle below it.
#include "engine/core/component.h"

class AIFireBrain : public engine::Behaviour {
    ENGINE_COMPONENT(AIFireBrain, engine::Behaviour)

public:
    // Begins a burst sequence.
    void StartFiring();

    bool isFiringNow = false;  // a burst sequence is running
    float reloadTime = 1.0f;   // seconds a reload of the brain lasts
};
