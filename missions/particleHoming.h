#pragma once
// The rocket of the launcher pool: a particle-system projectile flying at the start speed set
// through `SetSpeed`. Launcher enemies configure it before activating it.
#include "engine/core/component.h"

class particleHoming : public engine::Behaviour {
    ENGINE_COMPONENT(particleHoming, engine::Behaviour)

public:
    // The particle system's start speed becomes `speed` (nothing without a system).
    void SetSpeed();

    bool IsAi = false;      // fired by an enemy: hurts the player side only
    float damage = 5.0f;    // per victim
    float speed = 10.0f;    // particle start speed
    float maxSpeed = 50.0f;  // set with `speed`; not read
};
