#pragma once
// A pooled timed explosive projectile beside its ExplosiveObject: the fuse the weapon sets.
#include "engine/core/component.h"

class GrenadeObject : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeObject, engine::Behaviour)

public:
    float fuseTimeAmt = 0.0f;  // seconds from launch to the blast, set by the weapon
};
