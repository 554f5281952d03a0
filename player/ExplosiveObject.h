#pragma once
// An explosive prop (a barrel, a timed grenade) that takes damage from shots and blasts until its
// hit points run out.
#include "engine/core/component.h"

class ExplosiveObject : public engine::Behaviour {
    ENGINE_COMPONENT(ExplosiveObject, engine::Behaviour)

public:
    void ApplyDamage(float damage) { hitPoints -= damage; }

    float hitPoints = 100.0f;
    bool detonated = false;
    int objectPoolIndex = 0;  // its pool entry when it is a pooled projectile; 0 for a scene prop
};
