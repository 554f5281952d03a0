#include "missions/coverplayer/Health.h"

#include "engine/core/methods.h"

ENGINE_METHODS(Health, Takedamage)
ENGINE_FIELDS(Health, health, Invincible, alive)

void Health::Takedamage(float damage) {
    if (!Invincible) health -= damage;
}

void Health::onWake() { UpdateAlive(); }

void Health::onFrame() { UpdateAlive(); }

void Health::UpdateAlive() { alive = health >= 1.0f; }
