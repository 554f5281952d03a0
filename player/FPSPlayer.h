#pragma once
// The first-person player of a gameplay scene. Only what other code reads so far: its vitals,
// its inventory and plain forms of the damage, healing and bullet-time entries; the full player
// (pain feedback, death, invulnerability, HUD health bar) comes with the full player.
#include "engine/core/component.h"

class PlayerWeapons;

class FPSPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(FPSPlayer, engine::Behaviour)

public:
    static engine::Ref<FPSPlayer> instance;

    void ApplyDamage(float damage, engine::Ref<engine::Transform> attacker, bool isMeleeAttack);
    void RegenerateHealth(float amount);
    void ActivateBulletTime(float duration);

    float hitPoints = 100.0f;
    float maximumHitPoints = 100.0f;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    bool restarting = false;  // a scene restart is fading out: input and time-scale control stop
    float lastBulletTime = 0.0f;  // length asked for by the last bullet-time request

protected:
    void onWake() override;
};
