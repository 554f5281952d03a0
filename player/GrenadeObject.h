#pragma once
// A pooled timed explosive projectile beside its ExplosiveObject: the fuse starts when it is
// switched on and, once it has burnt down, deals the explosive more than its hit points every
// frame (the explosive detonates once).
#include "engine/core/component.h"

class ExplosiveObject;

class GrenadeObject : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeObject, engine::Behaviour)

public:
    float fuseTimeAmt = 0.0f;  // seconds from launch to the blast, set by the weapon
    float startTime = 0.0f;    // when it was switched on
    engine::Ref<ExplosiveObject> ExplosiveObjectComponent;

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
};
