#pragma once
// A hit box: a collider on a body part that forwards hits to its character's health, scaled by
// the part's damage scale, and marks head hits.
#include "engine/core/component.h"

namespace engine {
struct Hit;
}
class CharacterHealth;

class BodyPartHealth : public engine::Behaviour {
    ENGINE_COMPONENT(BodyPartHealth, engine::Behaviour)

public:
    // Marks the owner's last hit as a head hit or not, then deals `damage` × `DamageScale` to it
    // without a sender. Sender and hit are not used. Nothing without an owner.
    void TakeDamage(float damage, engine::SceneObject* sender, const engine::Hit& hit);

    // The owner: `TargetOveride` when set, else the character found upwards when it woke.
    CharacterHealth* Target() const;

    // The enabled one on `object`, or null.
    static BodyPartHealth* Get(const engine::SceneObject& object);
    static bool Contains(const engine::SceneObject& object);

    bool IsExplodeable = false;  // part of an explosive object: never starts the final-bullet camera
    bool IsHead = false;
    engine::Ref<CharacterHealth> TargetOveride;
    float DamageScale = 1.0f;
    engine::Ref<CharacterHealth> _target;  // the first character upwards, found when it wakes

protected:
    void onWake() override;
    void onEnable() override;
    void onDisable() override;
};
