#include "missions/BreakableBarrier.h"

#include <algorithm>

#include "engine/core/methods.h"

ENGINE_METHODS(BreakableBarrier, TakeDamage)
ENGINE_FIELDS(BreakableBarrier, HealthValue, _maxHealth)

void BreakableBarrier::onStart() { _maxHealth = HealthValue; }

void BreakableBarrier::TakeDamage(float damage) {
    if (HealthValue <= 2.0f) return;
    HealthValue = std::clamp(HealthValue - damage, 0.0f, _maxHealth);
}
