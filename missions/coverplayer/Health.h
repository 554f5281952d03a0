#pragma once
// The cover player's hit points.
#include "engine/core/component.h"

class Health : public engine::Behaviour {
    ENGINE_COMPONENT(Health, engine::Behaviour)

public:
    // Unless invincible: `health` −= `damage`. The HUD's health bar then shows the health either
    // way.
    void Takedamage(float damage);

    float health = 100.0f;  // current hit points
    bool Invincible = false;
    bool alive = false;     // health ≥ 1, as of the component's last wake or frame
    float maxHealth = 0.0f;      // the health at start
    float defaultHealth = 0.0f;  // the health at start

protected:
    void onWake() override;
    void onStart() override;
    void onFrame() override;

private:
    void UpdateAlive();
    // The HUD hub's health bar and numbers: `health` of `maxHealth`, with the hurt flash. A scene
    // without a HUD (a test range) plays on without it.
    void ShowOnHud() const;
};
