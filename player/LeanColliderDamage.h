#pragma once
// On the player's lean object: a hit on the leaning body is a hit on the player.
#include "engine/core/component.h"

class FPSPlayer;

class LeanColliderDamage : public engine::Behaviour {
    ENGINE_COMPONENT(LeanColliderDamage, engine::Behaviour)

public:
    // Passed on to the player's damage entry without attacker and not as melee.
    void ApplyDamage(float damage);

    engine::Ref<FPSPlayer> FPSPlayerComponent;  // found at start through the main camera

protected:
    void onStart() override;
};
