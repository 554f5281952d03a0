#pragma once
// A prop that takes damage from shots and blasts until its hit points run out.
#include "engine/core/component.h"

class BreakableObject : public engine::Behaviour {
    ENGINE_COMPONENT(BreakableObject, engine::Behaviour)

public:
    void ApplyDamage(float damage) { hitPoints -= damage; }

    float hitPoints = 150.0f;
    bool broken = false;
};
