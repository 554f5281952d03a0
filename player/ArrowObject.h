#pragma once
// A pooled arrow-like projectile: the values the weapon sets when it launches one.
#include "engine/core/component.h"

class ArrowObject : public engine::Behaviour {
    ENGINE_COMPONENT(ArrowObject, engine::Behaviour)

public:
    // The weapon calls it right after taking the arrow from the pool.
    void InitializeProjectile() {}

    float damage = 50.0f;
    float damageAdd = 20.0f;     // extra damage at a full draw
    float damageAddAmt = 0.0f;   // extra damage of this shot
    float velFactor = 0.0f;      // the draw fraction
    float visibleDelay = 0.0f;   // the mesh stays hidden that long after launch
    int objectPoolIndex = 0;
};
