#pragma once
// The cover player's hit points.
#include "engine/core/component.h"

class Health : public engine::Behaviour {
    ENGINE_COMPONENT(Health, engine::Behaviour)

public:
    // Unless invincible: `health` −= `damage`.
    void Takedamage(float damage);

    float health = 100.0f;  // current hit points
    bool Invincible = false;
    bool alive = false;     // health ≥ 1, as of the component's last wake or frame

protected:
    void onWake() override;
    void onFrame() override;

private:
    void UpdateAlive();
};
