/*
 * Passes a hit on one body part to the enemy that owns it, and plays a kill sound, perhaps with
 * slow motion, when a player's hit finishes that enemy at close range. The damage goes first,
 * because the kill is recognised by the hit points left afterwards. An enemy whose AI component is
 * disabled counts as dead when parts collide.
 */
#include "enemies/LocationDamage.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "player/FPSPlayer.h"
#include "player/ZirObjectPool.h"

// The links too, so that a copy of a character points at its own motor.
ENGINE_FIELDS(LocationDamage, AIComponent, myTransform, thisRigidBody, bodyHitType, damageMultiplier, damageForce,
              sloMoKillChance, sloMoTime)

void LocationDamage::onEnable() {
    // Cleared at each enable, so a reused enemy can play its kill sound again.
    headShotState = false;
    myTransform = transform();
    thisRigidBody = find<engine::RigidBody>();
}

// A dead enemy's part that falls against this living one is ignored from then on.
void LocationDamage::onCollisionEnter(const engine::Collision& collision) {
    // Only a living part goes on, and only when the other part belongs to a disabled enemy.
    if (!AIComponent || !AIComponent->enabled() || !collision.collider) return;
    const LocationDamage* other = collision.collider->object().find<LocationDamage>();
    if (!other || !other->AIComponent || other->AIComponent->enabled()) return;
    if (engine::Collider* own = find<engine::Collider>()) engine::Physics::ignorePair(*collision.collider, *own);
}

void LocationDamage::ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                                 engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion,
                                 bool HasSpecialKillEffect, int KillEffectId) {
    AIDamageComponent* enemy = AIComponent ? AIComponent->CharacterDamageComponent.get() : nullptr;
    if (!enemy) {
        engine::logError("LocationDamage on " + object().path() + " has no reference to its enemy");
        return;
    }
    // Set before the damage is applied, so the enemy can already read which part was hit.
    enemy->lastBodyHit = bodyHitType;
    if (!thisRigidBody) thisRigidBody = find<engine::RigidBody>();
    const engine::Ref<engine::RigidBody> body = thisRigidBody;
    // Hits from others are not scaled by the part, count as body hits and carry no kill effect.
    if (!isPlayer) {
        enemy->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, body, damageForce,
                           HitBodyType::Body, false, 0);
        return;
    }
    enemy->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, body,
                       damageForce, bodyHitType, HasSpecialKillEffect, KillEffectId);
    // Reads the hit points left by the call above. Explosions and repeated hits on a dead enemy
    // stay silent.
    if (!headShot || headShotState || enemy->hitPoints > 0 || isExplosion) return;
    if (engine::Vector3::distance(transform().position(), attackerPos) >= 15.0f) return;
    PlayAudioAtPos::PlayClipAt(headShot, transform().position(), 0.6f, 0.0f, 1.0f, 1.0f, 50.0f);
    if (sloMoKillChance >= engine::Random::value() && FPSPlayer::instance)
        FPSPlayer::instance->ActivateBulletTime(sloMoTime);
    // Reached only when the sound was played; a kill from 15 units or more leaves it false.
    headShotState = true;
}
