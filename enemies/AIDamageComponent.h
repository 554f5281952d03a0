#pragma once
// The health of a first-person enemy, companion or bot: hit points scaled by the difficulty tier at
// every activation, the single damage entry (damage numbers, hit reactions, turning on whoever hurt
// it, regeneration), the death sequence in its fixed order (kill counters, the two death events,
// death animation, body copy or ragdoll, die sound, achievements), at most one drop, the dissolve
// start, and the recycling of the object (deactivated and reset for its pool, or destroyed). Each
// life dies once: further hits on a corpse only clear an attacking NPC's target.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"
#include "enemies/DifficultyConfig.h"
#include "enemies/HitBodyType.h"

class AIMotorController;
class MHealthBarComponent;
namespace engine {
class AimSolver;
class RigidBody;
class SceneObject;
class UiGroup;
class WorldMarker;
}  // namespace engine

// One drop of the table: what to create and its chance in percent (0 to 100).
struct WeightedDropItem {
    engine::Ref<engine::SceneObject> item;
    float dropChance = 0.0f;
};

class AIDamageComponent : public engine::Behaviour {
    ENGINE_COMPONENT(AIDamageComponent, engine::Behaviour)

public:
    // The damage entry. `bodyHitType` and `bodyForce` are carried but unused: the body part
    // records itself before calling.
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion,
                     engine::Ref<engine::RigidBody> hitBody, float bodyForce, HitBodyType bodyHitType,
                     bool HasSpecialKillEffect, int KillEffectId);
    // The ragdoll death; `bodyForce` is not used.
    void RagDollDie(engine::Ref<engine::RigidBody> hitBody, float bodyForce, bool HasSpecialKillEffect);
    // Pushes the ragdoll 0.02 s after its death (the hit body, or every body after an explosion).
    engine::Routine ApplyForce(engine::Ref<engine::RigidBody> body, float force);
    // Recycling: reset, motor and brain reset, agent back on, object deactivated for its pool.
    void DisableMe();
    void DestroyMe();
    // Position and rotation of `src` into `dst`, then down the children of `dst` matched by name.
    static void CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst);

    // Called by name after a delay.
    void ShowDropable();
    void ApplyDissolveEffect();
    void RegisterHealthBar();
    void PlayActivationTaunt();

    // ---- Designer data
    bool isZombie = false;
    bool isBoss = false;
    engine::Ref<engine::SceneObject> IndicatorComponent;  // shown while alive
    engine::EventList<> onDie;
    engine::Ref<AIMotorController> AIComponent;  // else the motor on this object at enable
    bool useHitReaction = false;
    bool stopOnHit = false;
    std::vector<engine::AudioClip> hitReactionSounds;
    float hitSoundChance = 1.0f;
    float HealthRegenerateTime = 5.0f;
    float HostileDamageFactor = 1.0f;  // factor on damage from anything that is not the player
    float RegenerateSpeed = 20.0f;     // hit points per second
    bool UseRegenerateHealth = false;
    engine::AudioClip bodyHitSound;
    float hitChance = 1.0f;
    int hitLayerIndex = 3;
    float hitReactionSlowdownSpeed = 2.0f;  // s for the hit layer to fall from 1 to 0
    int hitPoints = 100;
    float initialHitPoints = 0.0f;  // at activation, after the tier
    float attackForce = 2.75f;
    float upwardForce = 1.0f;
    engine::Ref<engine::SceneObject> gunItem;  // loose gun dropped when the ragdoll takes over
    engine::Ref<engine::Transform> gunObj;     // the gun in the hands
    engine::Ref<engine::SceneObject> gunInst;  // the dropped copy
    engine::Vector3 gunItemRotation{0, 180, 180};
    std::vector<engine::Ref<engine::RigidBody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    HitBodyType lastBodyHit = HitBodyType::Body;
    engine::Ref<engine::SceneObject> deadReplacement;  // body copy made at a death without a ragdoll
    engine::Ref<engine::Transform> dead;               // the body whose rigid bodies are pushed
    std::vector<engine::AudioClip> dieSound;
    float grenadeDropChance = 0.05f;
    float ammoDropChance = 0.06f;
    float medDropKitChance = 0.03f;
    float goldDropChance = 0.01f;
    std::vector<engine::Ref<engine::SceneObject>> dropableItems;  // in roll order
    std::vector<WeightedDropItem> weightedDropItems;
    bool deathByAnimation = false;
    int deathAnimationIndexRange = 9;  // "Death" is drawn from 1 up to this, exclusive
    engine::Vector3 attackerPos2;
    engine::Vector3 attackDir2;
    engine::Ref<engine::Transform> myTransform;
    bool explosionCheck = false;
    engine::LayerMask raymask = engine::LayerMask::of(13);
    engine::Ref<engine::Transform> attacker;  // none for zone damage
    float maxHitPoint = 0.0f;
    bool destroyOnDeath = false;
    engine::Ref<MHealthBarComponent> healthBarComponent;
    engine::EventList<float, float> onCharacterDamage;  // health, maximum; after every hit on the living
    std::vector<engine::AudioClip> characterTaunts;
    engine::Ref<engine::UiGroup> healthBarCanvas;
    bool isCompanion = false;  // its health bar never fades out
    int tempMaxHp = 100;       // restored at every disable
    engine::Tween mySequence;  // the health bar's fade, built once and restarted at each hit
    DifficultyConfig::DifficultyTier tier = DifficultyConfig::DifficultyTier::Neutral();
    engine::Ref<engine::AimSolver> AimIkComponent;
    float hitReactionLayerWeight = 0.0f;
    float lastDamageTime = 0.0f;
    bool isAttackerPlayer = false;
    engine::EventList<engine::Ref<AIDamageComponent>> onDeath;

    // The HUD world marker among the children, found at every enable.
    engine::Ref<engine::WorldMarker> worldMarker;
    // Set by the first death of this life, cleared at enable.
    bool deathProcessed = false;

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void ProcessDeath(engine::Ref<engine::Transform> attacker, bool isPlayer, engine::Ref<engine::RigidBody> hitBody,
                      float bodyForce, bool HasSpecialKillEffect, int KillEffectId);
    void Die();
    void ResetMe();
    void CountKill(bool ragdollPath) const;
    void PushDeadBody(engine::Transform& body) const;
    void PlayAt(const engine::AudioClip& clip, float volume, float maxDistance) const;
    void PlayRandomAt(const std::vector<engine::AudioClip>& clips, float volume, float maxDistance) const;
    void OnHealthChanged(float health, float maxHealth);
    void BuildDropTable();
    void StopBrainAndMotor();
    void IgnorePlayerCapsule(engine::SceneObject& root) const;
    void ReleaseAimTarget() const;
    void ScheduleRemoval(float seconds);
    void DropGun();
    engine::SceneObject* PlayerObject() const;

    std::vector<engine::RigidBody*> bodyScratch;  // reused by every enable
    engine::Ref<engine::UiGroup> sequenceGroup;   // the group `mySequence` fades
    bool motorReported = false;                   // the missing motor's line of this activation
};
