#pragma once
// A thrown grenade: its first contact sets it off `delay` seconds later, once. The blast shows its
// effect, damages every mission character with a collider within `blastRadius` (once per
// collider), shakes the player's camera and removes the grenade.
#include "engine/core/component.h"

class GrenadeBlast : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeBlast, engine::Behaviour)

public:
    // The blast itself; called by name `delay` seconds after each contact, it runs once.
    void Explode();

    float blastRadius = 5.0f;  // metres
    float delay = 3.0f;        // seconds after a contact
    engine::Ref<engine::SceneObject> explosionEffect;  // a child, shown and left behind
    bool hasExploded = false;
    float damage = 500.0f;

    static constexpr int maxColliders = 64;  // colliders damaged by one blast at most
    static constexpr float shakeIntensity = 1.0f;
    static constexpr float shakeTime = 1.5f;

protected:
    void onCollisionEnter(const engine::Collision& collision) override;
};
