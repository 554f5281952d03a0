#pragma once
// The health of a first-person enemy or bot: the single damage entry, the attacker of the last
// hit and the body part it landed on. Death, reactions and drops come later.
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "enemies/HitBodyType.h"

namespace engine {
class RigidBody;
}
class MHealthBarComponent;

class AIDamageComponent : public engine::Behaviour {
    ENGINE_COMPONENT(AIDamageComponent, engine::Behaviour)

public:
    // The damage entry. `bodyHitType` and `bodyForce` are carried but unused: the body part
    // records itself before calling.
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion,
                     engine::Ref<engine::RigidBody> hitBody, float bodyForce, HitBodyType bodyHitType,
                     bool HasSpecialKillEffect, int KillEffectId);

    int hitPoints = 100;
    float HostileDamageFactor = 1.0f;  // factor on damage from anything that is not the player
    HitBodyType lastBodyHit = HitBodyType::Body;
    engine::Ref<engine::Transform> attacker;
    bool isAttackerPlayer = false;
    engine::Ref<MHealthBarComponent> healthBarComponent;  // the enemy's small health bar, optional
};
