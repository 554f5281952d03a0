#pragma once
// The health of everything that can be shot in the missions: enemies, robots, drums, special
// targets and vehicles. Damage enters only through Deal.
#include "engine/core/component.h"

namespace engine {
struct Hit;
}

class CharacterHealth : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterHealth, engine::Behaviour)

public:
    // The only damage entry. Nothing while below 1 health or immune; otherwise `Health` loses
    // `amount` × `DamageMultiplier`, truncated to a whole number within 0..`MaxHealth`. The hit
    // record is accepted and not used.
    void Deal(float amount, engine::SceneObject* sender, const engine::Hit& raycastHit);

    // The enabled one on `object`, or null.
    static CharacterHealth* Get(const engine::SceneObject& object);
    static bool Contains(const engine::SceneObject& object);

    int Health = 100;  // a whole number
    float MaxHealth = 100.0f;
    float DamageMultiplier = 1.0f;
    bool IsTakingDamage = true;  // false: immune
    bool isHeadshot = false;     // the last hit box that hit it was a head; never cleared

protected:
    void onEnable() override;
    void onDisable() override;
};
