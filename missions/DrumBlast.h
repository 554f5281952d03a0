#pragma once
// An explosive drum. Its presence on a character marks it as one: its death shows no kill badge.
// Its blast shows a pooled explosion, shakes the player's camera and damages every character with
// a collider within its radius: mission characters through their health, first-person enemies
// through their body-part hit receivers, as the player's attack.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"

class DrumBlast : public engine::Behaviour {
    ENGINE_COMPONENT(DrumBlast, engine::Behaviour)

public:
    void blast();

    bool DoPlayEffect = true;
    std::vector<engine::Ref<engine::Collider>> damageColliers;  // the colliders of the last blast
    engine::LayerMask layerToDamage = engine::LayerMask::all();
    float damageRadius = 5.0f;
    float damage = 5.0f;
    float shaketime = 4.0f, shakeintensity = 1.5f;
    bool HasSpecialKillEffect = false;
    int KillEffectID = 0;

    static constexpr int maxColliders = 64;  // colliders one blast reaches at most
};
