#pragma once
// A piece of destructible cover that the cover enemies' fire wears down.
#include "engine/core/component.h"

class BreakableBarrier : public engine::Behaviour {
    ENGINE_COMPONENT(BreakableBarrier, engine::Behaviour)

public:
    // A hit: ignored once the strength is 2 or less, else the strength drops by `damage`, kept
    // within 0 and the strength it started with.
    void TakeDamage(float damage);

    float HealthValue = 200.0f;  // current strength
    float _maxHealth = 200.0f;   // `HealthValue` at start

protected:
    void onStart() override;
};
