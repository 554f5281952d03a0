/*
 * Passes the damage of a hit on unchanged, or drops it when no Health is set.
 */
#include "missions/coverplayer/PlayerHealth.h"

#include "engine/core/methods.h"
#include "missions/coverplayer/Health.h"

ENGINE_METHODS(PlayerHealth, TakeDamage)
ENGINE_FIELDS(PlayerHealth, healthReference)

void PlayerHealth::TakeDamage(float damage) {
    if (healthReference) healthReference->Takedamage(damage);
}
