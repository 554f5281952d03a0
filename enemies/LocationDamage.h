#pragma once
// The hit receiver on one body-part collider of a first-person enemy: records the part as the
// enemy's last hit and forwards the damage (player hits scaled by the part's multiplier). A live
// part stops colliding with the parts of a dead enemy that touch it.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "enemies/HitBodyType.h"

class AIMotorController;
namespace engine {
class Collision;
class RigidBody;
}

class LocationDamage : public engine::Behaviour {
    ENGINE_COMPONENT(LocationDamage, engine::Behaviour)

public:
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion,
                     bool HasSpecialKillEffect, int KillEffectId);

    HitBodyType bodyHitType = HitBodyType::Body;
    engine::Ref<AIMotorController> AIComponent;  // the enemy this part belongs to (required)
    float damageMultiplier = 1.0f;
    float damageForce = 2.75f;
    engine::AudioClip headShot;
    bool headShotState = false;  // the kill sound played since the last enable
    float sloMoKillChance = 0.0f;
    float sloMoTime = 0.9f;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::RigidBody> thisRigidBody;  // passed on as the hit body

protected:
    void onEnable() override;
    void onCollisionEnter(const engine::Collision& collision) override;
};
