#include "missions/coverplayer/Health.h"

#include "engine/core/methods.h"
#include "hud/GamePlayUIController.h"

ENGINE_METHODS(Health, Takedamage)
ENGINE_FIELDS(Health, health, Invincible, alive, maxHealth, defaultHealth)

void Health::Takedamage(float damage) {
    if (!Invincible) health -= damage;
    ShowOnHud();
}

void Health::onWake() { UpdateAlive(); }

void Health::onStart() {
    maxHealth = health;
    defaultHealth = health;
    ShowOnHud();
}

void Health::onFrame() { UpdateAlive(); }

void Health::UpdateAlive() { alive = health >= 1.0f; }

void Health::ShowOnHud() const {
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    if (!hud) return;
    hud->AdjustHealthBar(maxHealth != 0.0f ? health / maxHealth : 0.0f, health, maxHealth);
}
