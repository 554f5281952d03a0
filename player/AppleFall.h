#pragma once
// A hanging prop that drops when it is hit: its rigid body starts without gravity and its audio
// source holds the drop sound.
#include "engine/core/component.h"

class AppleFall : public engine::Behaviour {
    ENGINE_COMPONENT(AppleFall, engine::Behaviour)

public:
    // Drops the prop once (the damage is not used): the drop sound plays at a random pitch and
    // gravity takes over. Nothing when it already falls.
    void ApplyDamage(float damage);

    engine::Ref<engine::Transform> myTransform;

protected:
    void onStart() override;
};
