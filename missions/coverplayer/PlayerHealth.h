#pragma once
// A collider of the cover player that takes hits: it forwards them to the player's Health.
#include "engine/core/component.h"

class Health;

class PlayerHealth : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerHealth, engine::Behaviour)

public:
    void TakeDamage(float damage);

    engine::Ref<Health> healthReference;
};
