#include "enemies/AIDamageComponent.h"

#include "hud/feedback/MHealthBarComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(AIDamageComponent, hitPoints, HostileDamageFactor, healthBarComponent)

void AIDamageComponent::ApplyDamage(float damage, engine::Vector3 /*attackDir*/, engine::Vector3 /*attackerPos*/,
                                    engine::Ref<engine::Transform> attackerTransform, bool isPlayer,
                                    bool /*isExplosion*/, engine::Ref<engine::RigidBody> /*hitBody*/,
                                    float /*bodyForce*/, HitBodyType /*bodyHitType*/, bool /*HasSpecialKillEffect*/,
                                    int /*KillEffectId*/) {
    if (hitPoints <= 0) return;  // already dead
    attacker = attackerTransform;
    isAttackerPlayer = isPlayer;
    // The test uses the raw damage, so a non-player hit at or above the remaining points kills even
    // when the factor is below 1.
    if (static_cast<float>(hitPoints) - damage > 0.0f) {
        const float dealt = isPlayer ? damage : HostileDamageFactor * damage;
        // Bounded so that an absurd factor cannot overflow the whole-number health.
        hitPoints -= static_cast<int>(std::trunc(std::clamp(dealt, -1.0e9f, 1.0e9f)));
    } else {
        hitPoints = 0;
    }
}
