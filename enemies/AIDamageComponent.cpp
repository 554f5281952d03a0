/*
 * Carries an enemy's or companion's health from activation to removal. ApplyDamage takes each hit,
 * plays the reaction, may turn the motor on the attacker and stores the direction, position and
 * explosion flag that the death pushes read later. When the points run out, ProcessDeath sends the
 * news to listeners and counters once per life, then picks Die for an animated or single-body
 * character and RagDollDie for the rest. Both stop brain and motor and queue the drop, the
 * dissolve and the removal as delayed calls. onFrame does the ragdoll switch itself by comparing
 * the wanted state with the applied one. Disabling restores the unscaled health, so a reused
 * character is scaled afresh at its next enable.
 */
#include "enemies/AIDamageComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/kits/overlays/floating_numbers.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/AimIkReferencesController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/NPCRegistry.h"
#include "enemies/Timed.h"
#include "frontend/achievements/AchievementTracker.h"
#include "hud/DamageKillTextsController.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/MHealthBarComponent.h"
#include "missions/KillEffectController.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/ImpactsPoolManager.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

// The delayed calls below pass these names as strings, so renaming one of the methods means
// changing it here and at its callLater as well.
ENGINE_METHODS(AIDamageComponent, DisableMe, DestroyMe, ShowDropable, ApplyDissolveEffect, RegisterHealthBar,
               PlayActivationTaunt)
// Every link (clones remap them) and the fields spawners and scene builders set by name.
ENGINE_FIELDS(AIDamageComponent, IndicatorComponent, onDie, AIComponent, gunItem, gunObj, gunInst, bodies,
              deadReplacement, dead, dropableItems, myTransform, attacker, healthBarComponent, healthBarCanvas,
              AimIkComponent, worldMarker, isZombie, isBoss, hitPoints, destroyOnDeath, isCompanion,
              deathByAnimation, HostileDamageFactor, UseRegenerateHealth, useHitReaction, stopOnHit, hitLayerIndex,
              lastBodyHit, isAttackerPlayer, tempMaxHp, maxHitPoint)

namespace {

// Animator layer that Die raises for the death animation and ResetMe also writes to; reordering
// the animator's layers means changing this index.
constexpr int deathLayer = 5;

// A direction shorter than 0.00001 counts as zero.
engine::Vector3 normalised(engine::Vector3 v) {
    const float length = v.magnitude();
    // The zero result avoids a division by nearly nothing: an attacker standing exactly at the
    // body's position gives no push instead of an infinite one.
    return length < 0.00001f ? engine::Vector3{} : v / length;
}

void push(engine::RigidBody& body, engine::Vector3 impulse) { body.push(impulse, engine::ForceKind::Impulse); }

// A debug line built on the stack: reused characters log without allocating.
void logValue(const char* text, int value) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s%d", text, value);
    // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
    // value on failure. The clamp keeps the view between 0 and 95 characters.
    engine::logInfo(std::string_view(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

// The value a template or spawner wrote before the first activation is what every disable restores.
void AIDamageComponent::onWake() {
    maxHitPoint = static_cast<float>(hitPoints);
    tempMaxHp = hitPoints;
    // Once in the object's life, however often it is reused.
    onCharacterDamage.remove(*this, &AIDamageComponent::OnHealthChanged);
    // The removal just before makes this safe to repeat: a second subscription would update the
    // bar and restart its fade twice per hit.
    onCharacterDamage.add(*this, &AIDamageComponent::OnHealthChanged);
}

void AIDamageComponent::onEnable() {
    // A reused character may still have calls waiting from its last life; a leftover DisableMe
    // would switch the new one off seconds after it appeared.
    cancelCalls();
    deathProcessed = false;
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get()) {
        tier = difficulty->GetCurrentTier();
        const float factor = isBoss ? tier.bossHealthMultiplier : tier.healthMultiplier;
        // Scales the points held at this moment, so they must be the unscaled ones, which
        // onDisable puts back. The fraction is dropped: 75 points at a multiplier of 1.5 become
        // 112, not 112.5.
        hitPoints = static_cast<int>(std::trunc(static_cast<float>(hitPoints) * factor));
        maxHitPoint = static_cast<float>(hitPoints);
        logValue(isBoss ? "Boss Zombie Difficulty Increased new HP == " : "Zombie Difficulty Increased new HP == ",
                 hitPoints);
    }

    if (IndicatorComponent) IndicatorComponent->setActive(true);
    myTransform = transform();
    if (!AIComponent) AIComponent = find<AIMotorController>();
    if (!AIComponent) engine::logError(object().path() + ": no motor (reactions, turning and the death's motor steps skipped)");

    // Taken after the difficulty scaling, so the share of health that makes ApplyDamage turn on
    // the attacker is measured against the scaled total.
    initialHitPoints = static_cast<float>(hitPoints);
    bodyScratch.clear();
    object().findAllInChildren<engine::RigidBody>(bodyScratch, true);
    // The number of bodies found here decides the kind of death: with fewer than two there is no
    // ragdoll, and both ProcessDeath and onFrame test for that.
    bodies.clear();
    for (engine::RigidBody* body : bodyScratch) bodies.emplace_back(body);
    bodyScratch.clear();
    ragdollActive = false;
    worldMarker = object().findInChildren<engine::WorldMarker>(true);

    callLater("RegisterHealthBar", 1.0f);
    callLater("PlayActivationTaunt", 0.25f);
    BuildDropTable();
}

void AIDamageComponent::onStart() { AimIkComponent = find<engine::AimSolver>(); }

void AIDamageComponent::onDisable() {
    // Without this the multiplier would compound over lives: 100 points at 1.5 would start the
    // second life at 150 and be scaled to 225.
    hitPoints = tempMaxHp;
    logValue("Difficulty Debug Hp Reset == ", hitPoints);
}

// The fade sequence is built with automatic killing off, so it has to be ended by hand when its
// owner goes.
void AIDamageComponent::onDestroy() { mySequence.kill(); }

// The designer's chances stay when the weighted table matches the drop list; otherwise the four
// chances fill a new table (gold for every entry past the third).
void AIDamageComponent::BuildDropTable() {
    if (dropableItems.empty()) return;
    if (weightedDropItems.size() == dropableItems.size()) {
        for (size_t i = 0; i < dropableItems.size(); ++i) weightedDropItems[i].item = dropableItems[i];
        return;
    }
    weightedDropItems.clear();
    for (size_t i = 0; i < dropableItems.size(); ++i) {
        const float chance = i == 0 ? ammoDropChance : i == 1 ? grenadeDropChance : i == 2 ? medDropKitChance : goldDropChance;
        // The chance fields are fractions while ShowDropable rolls from 0 to 100, so 0.25 is
        // stored as 25.
        weightedDropItems.push_back({dropableItems[i], 100.0f * chance});
    }
}

// ---------------------------------------------------------------- damage

void AIDamageComponent::ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                                    engine::Ref<engine::Transform> attackerTransform, bool isPlayer, bool isExplosion,
                                    engine::Ref<engine::RigidBody> hitBody, float bodyForce, HitBodyType /*bodyHitType*/,
                                    bool HasSpecialKillEffect, int KillEffectId) {
    // Despite its name this is a stopwatch, not a time stamp: onFrame counts it up, and
    // regeneration waits until it reaches HealthRegenerateTime.
    lastDamageTime = 0.0f;
    AIMotorController* motor = AIComponent.get();
    if (hitPoints <= 0) {
        // A life dies once: only a death that never ran (points set to 0 from outside) runs now.
        if (!deathProcessed && !ragdollActive && motor && motor->enabled()) {
            ProcessDeath(attackerTransform, isPlayer, hitBody, bodyForce, HasSpecialKillEffect, 0);
        } else if (engine::Transform* by = attackerTransform.get()) {
            // Hitting a character that is already dead makes the attacking NPC drop its target, so
            // it does not go on shooting at a corpse.
            if (AIMotorController* theirs = by->object().find<AIMotorController>()) theirs->target = nullptr;
        }
        return;
    }

    // The number shown is not the damage dealt.
    if (isPlayer && DamageKillTextsController::instance) {
        if (auto* numbers = DamageKillTextsController::instance->find<engine::FloatingNumbers>()) {
            const float side = engine::Random::range(-0.5f, 1.0f);
            const int number = engine::Random::range(10, 70);
            numbers->spawn(transform().position() + engine::Vector3::up() * 1.5f + engine::Vector3::right() * side,
                           number);
        }
    }

    if (useHitReaction && engine::Random::value() <= hitChance) {
        // The stop is not permanent: onFrame raises the speeds again a little each frame up to the
        // motor's defaults.
        if (motor && stopOnHit) motor->walkSpeed = motor->runSpeed = 0.0f;
        hitReactionLayerWeight = 1.0f;
        if (engine::Animator* animator = motor ? motor->AnimatorComponent.get() : nullptr) {
            animator->setLayerWeight(hitLayerIndex, 1.0f);
            animator->fire("Hit");
        }
        if (bodyHitSound) PlayAt(bodyHitSound, 0.5f, 30.0f);
        if (!hitReactionSounds.empty() && isPlayer && engine::Random::value() <= hitSoundChance)
            PlayRandomAt(hitReactionSounds, 0.5f, 30.0f);
    }

    // Both are stored before the death can run, because CountKill credits the kill by
    // isAttackerPlayer rather than by an argument.
    attacker = attackerTransform;
    isAttackerPlayer = isPlayer;

    // Turning on the attacker, judged on the points before this hit.
    const bool hurt = initialHitPoints > 0.0f && static_cast<float>(hitPoints) / initialHitPoints < 0.65f;
    // With 100 initial points, a hit arriving at 70 does not turn the character even if it leaves
    // 50; the next one does, since 50 / 100 is below 0.65. Once damaged is set, later hits leave
    // the target alone until something clears the flag. Explosions never turn it.
    if (motor && !motor->damaged && !motor->huntPlayer && hurt && attackerTransform && !isExplosion) {
        if (isPlayer) {
            if (!motor->ignoreFriendlyFire) {
                if (engine::SceneObject* player = PlayerObject()) motor->target = player->transform();
                const FPSRigidBodyWalker* walker = motor->FPSWalker.get();
                const engine::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
                // A quarter of the player's capsule height, so a capsule 2 units high gives 0.5;
                // without a walker or capsule it falls back to 0.
                motor->targetEyeHeight = capsule ? 0.25f * capsule->height() : 0.0f;
                motor->TargetAIComponent = nullptr;
                motor->playerAttacked = true;
                motor->damaged = true;
            }
        } else if (AIMotorController* theirs = attackerTransform->object().find<AIMotorController>()) {
            // A hit from an NPC of the same faction still costs health but never makes it a
            // target.
            if (theirs->factionNum != motor->factionNum) {
                motor->target = attackerTransform;
                motor->TargetAIComponent = theirs->self();
                motor->damaged = true;
                motor->targetEyeHeight = theirs->eyeHeight;
            }
        }
    }

    // The test uses the raw damage, so a non-player hit at or above the remaining points kills even
    // when the factor is below 1.
    if (static_cast<float>(hitPoints) - damage > 0.0f) {
        const float dealt = isPlayer ? damage : HostileDamageFactor * damage;
        // Bounded so that an absurd factor cannot overflow the whole-number health.
        hitPoints -= static_cast<int>(std::trunc(std::clamp(dealt, -1.0e9f, 1.0e9f)));
    } else {
        hitPoints = 0;
    }

    // The death code takes no direction or position as arguments; PushDeadBody, Die and ApplyForce
    // read these fields, so they must be set before ProcessDeath is called below.
    attackDir2 = attackDir;
    attackerPos2 = attackerPos;
    explosionCheck = isExplosion;
    if (motor) motor->attackedTime = engine::time();

    if (hitPoints <= 0) ProcessDeath(attackerTransform, isPlayer, hitBody, bodyForce, HasSpecialKillEffect, KillEffectId);
    // Raised after the death has been handled, so the killing hit reaches the health bar too. Hits
    // on a character already at zero returned earlier and raise nothing.
    onCharacterDamage.raise(static_cast<float>(hitPoints), maxHitPoint);
}

engine::SceneObject* AIDamageComponent::PlayerObject() const {
    // The motor's own player link wins over the global instance; the result is null when neither
    // exists, and the caller checks for that.
    if (const AIMotorController* motor = AIComponent.get())
        if (motor->playerObj) return motor->playerObj.get();
    return FPSPlayer::instance ? &FPSPlayer::instance->object() : nullptr;
}

// ---------------------------------------------------------------- the death order

void AIDamageComponent::ProcessDeath(engine::Ref<engine::Transform> by, bool isPlayer,
                                     engine::Ref<engine::RigidBody> hitBody, float bodyForce,
                                     bool HasSpecialKillEffect, int KillEffectId) {
    // Keeps the events, counters and drops to one per life however many hits land in the same
    // frame; onEnable opens it again.
    if (deathProcessed) return;
    deathProcessed = true;
    engine::logInfo("Enemy Died");
    // The kill streak compares the attacker's transform with the player's own, whereas the wave
    // count and the tutorial below go by the isPlayer flag.
    if (KillEffectController::instance && FPSPlayer::instance && by.get() == &FPSPlayer::instance->transform())
        if (KillStreaksController* streaks = KillStreaksController::instance.get())
            streaks->AddNewKillRespond(lastBodyHit == HitBodyType::Head);
    if (isPlayer)
        if (EnemyWaveController* match = EnemyWaveController::Instance.get()) match->IncrementPlayerKills();
    if (IndicatorComponent) IndicatorComponent->setActive(false);
    // Listeners are told before Die or RagDollDie takes anything apart, so at this point the
    // motor, brain and registry entry have not been touched by the death yet.
    onDeath.raise(self());
    onDie.raise();
    if (isPlayer)
        if (GameplayTutorialManager* tutorial = GameplayTutorialManager::Instance.get()) tutorial->OnEnemyKilled();
    AIMotorController* motor = AIComponent.get();
    if (motor && motor->vocalFx) motor->vocalFx->stop();
    if (HasSpecialKillEffect)
        if (ImpactsPoolManager* impacts = ImpactsPoolManager::instance.get())
            impacts->SpawnPooledObj(KillEffectId, transform().position() + engine::Vector3::up(),
                                    engine::Quaternion::identity());

    // One rigid body is not enough for a ragdoll, so such a character dies through Die even when
    // deathByAnimation is off.
    if (bodies.size() < 2) {
        engine::logInfo("Noraml Die");
        Die();
        return;
    }
    engine::logInfo("RagDoll Die");
    // A ragdoll that dies by its animation takes the animated death (and its removal).
    if (deathByAnimation)
        Die();
    else if (!ragdollActive)
        RagDollDie(hitBody, bodyForce, HasSpecialKillEffect);
}

// Only the player's kills count, in the order of the table: zombie parts before the boss flag.
void AIDamageComponent::CountKill(bool ragdollPath) const {
    engine::logInfo(isAttackerPlayer ? "Attacker Is player" : "Attacker Is not player");
    if (!isAttackerPlayer) return;
    const bool head = lastBodyHit == HitBodyType::Head;
    if (isZombie && head) {
        engine::logInfo("Zombie died by HeadShot");
        AchievementTracker::TrackZombieHeadShotKill(1);
    } else if (isZombie) {
        engine::logInfo("Zombie died by Normal Kill");
        AchievementTracker::TrackZombieKill(1);
    } else if (isBoss) {
        AchievementTracker::TrackZombieBossKill(1);
    } else if (head) {
        engine::logInfo("Enemy died by HeadShot");
        AchievementTracker::TrackEnemyHeadshot(1);
    } else {
        engine::logInfo("Enemy died by Normal Kill");
        const GameManagerController* hub = GameManagerController::instance.get();
        // An animated death, or a scene without a game manager, counts as a plain kill. A ragdoll
        // death counts once for each mode flag that is set, and the plain counter stays untouched.
        if (!ragdollPath || !hub) {
            AchievementTracker::TrackEenemyKill(1);
            return;
        }
        if (hub->isBR) AchievementTracker::TrackBRKill(1);
        if (hub->isTDM) AchievementTracker::TrackTDMKill(1);
        if (hub->isFFA) AchievementTracker::TrackFFAKill(1);
    }
}

// Death without a ragdoll: plays the sound and, if asked, the animation, stops aiming, movement
// and attacks, optionally leaves a replacement body behind, and queues the clean-up. Motor, brain,
// animator and agent may each be absent, and the steps that need them are then skipped.
void AIDamageComponent::Die() {
    CountKill(false);
    hitPoints = 0;
    AIMotorController* motor = AIComponent.get();
    AIAttackBrainController* brain = motor ? motor->NPCAttackComponent.get() : nullptr;
    const bool melee = brain && brain->isMeleeAttack;
    if (!dieSound.empty()) PlayRandomAt(dieSound, melee ? 1.0f : 0.6f, melee ? 70.0f : 60.0f);

    engine::Animator* animator = motor ? motor->AnimatorComponent.get() : nullptr;
    engine::NavAgent* agent = motor ? motor->agent.get() : nullptr;
    if (deathByAnimation) {
        if (animator) {
            // Root motion lets the death clip move the character itself while the agent is
            // switched off; DisableMe turns it off again before reuse.
            animator->setRootMotion(true);
            animator->setLayerWeight(deathLayer, 1.0f);
            animator->set("Death", engine::Random::range(1, deathAnimationIndexRange));
        }
        if (motor) {
            motor->isStrafing = false;
            motor->stopRoutine("StrafeAroundPlayer");
            motor->StopStrafing();
        }
        ReleaseAimTarget();
        StopBrainAndMotor();
        if (agent) {
            agent->stopped = true;
            agent->setEnabled(false);
        }
        if (motor) motor->setEnabled(false);
        if (!melee && AimIkComponent) AimIkComponent->setEnabled(false);
    }
    if (destroyOnDeath && motor) {
        // Only a character that will be destroyed leaves the registry here. The registry on the
        // motor's manager object is preferred, with the scene-wide one used when the motor has no
        // such object.
        NPCRegistry* registry = motor->NPCMgrObj ? motor->NPCMgrObj->find<NPCRegistry>() : NPCRegistry::instance.get();
        if (registry) registry->UnregisterNPC(*motor);
    }
    StopBrainAndMotor();
    if (!deathByAnimation) {
        ragdollActive = true;
        if (dead) PushDeadBody(*dead);
    }
    if (agent && agent->isActiveAndEnabled()) agent->stopped = true;
    if (motor) motor->setEnabled(false);
    // The body stays in the world for some seconds, and without this the player would bump into
    // it.
    IgnorePlayerCapsule(object());

    if (deadReplacement) {
        const engine::Ref<engine::SceneObject> copy =
            engine::create(*deadReplacement, transform().position(), transform().rotation());
        if (copy) {
            copy->setActive(true);
            dead = copy->transform();
            // The replacement is posed before any impulse, so it starts falling from the stance
            // the character died in.
            CopyTransformsRecurse(transform(), *dead);
            IgnorePlayerCapsule(*copy);
            engine::Hit hit;
            // A zero direction would give the sweep nowhere to go. With a direction, the sweep
            // runs from the attacker's position to find the part that was hit, and if no usable
            // body is found the general push takes over.
            const bool aimed = attackDir2.sqrMagnitude() > 0.0f;
            if (aimed && engine::Physics::sweepSphere(attackerPos2, 0.2f, attackDir2, hit, 750.0f, {raymask}) &&
                hit.rigidbody && attackDir2.x != 0.0f)
                push(*hit.rigidbody, attackDir2 * 10.0f);
            else
                PushDeadBody(*dead);
        }
    }
    // The delays form a sequence: drop after 0.25 seconds, dissolve from 1.5, removal at 4. The
    // removal must stay last, since the other two need the object alive and active.
    ScheduleRemoval(4.0f);
    callLater("ApplyDissolveEffect", 1.5f);
    callLater("ShowDropable", 0.25f);
}

// After an explosion every body flies away from below the blast; otherwise the chest takes the hit.
void AIDamageComponent::PushDeadBody(engine::Transform& body) const {
    const engine::Vector3 at = transform().position();
    std::vector<engine::RigidBody*> found;
    body.object().findAllInChildren<engine::RigidBody>(found, true);
    for (engine::RigidBody* rb : found) {
        // Aiming from 2.5 units under the blast adds lift: a blast 3 units to the side at the same
        // height gives the direction (3, 2.5, 0), about (0.77, 0.64, 0) once normalised. Each body
        // draws its own strength, so the parts spread. Without an explosion, only a body named
        // "Chest" is pushed.
        if (explosionCheck)
            push(*rb, normalised(at - (attackerPos2 + engine::Vector3{0, -2.5f, 0})) * engine::Random::range(4.5f, 7.5f));
        else if (rb->object().name() == "Chest")
            push(*rb, normalised(at - attackerPos2) * 10.0f);
    }
}

// Poses one hierarchy like another by matching child names. A child with no namesake keeps its own
// pose, and nothing under it is visited.
void AIDamageComponent::CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst) {
    dst.setPosition(src.position());
    dst.setRotation(src.rotation());
    // The parent is placed before its children because moving it carries them along; the reverse
    // order would undo their positions.
    for (size_t i = 0; i < dst.childCount(); ++i) {
        engine::Transform& child = dst.child(i);
        if (engine::Transform* match = src.find(child.object().name())) CopyTransformsRecurse(*match, child);
    }
}

// Death by physics: takes the character out of the registry, shuts down animation, aim and
// navigation, and asks for the ragdoll. The bodies are not released here but by onFrame, once it
// sees ragdollActive.
void AIDamageComponent::RagDollDie(engine::Ref<engine::RigidBody> hitBody, float bodyForce, bool HasSpecialKillEffect) {
    AIMotorController* motor = AIComponent.get();
    if (motor && NPCRegistry::instance) {
        NPCRegistry& scene = *NPCRegistry::instance;
        // Faction 1 is kept in the companion list and every other faction in the enemy list, so
        // the motor is erased from the list that matches its side.
        auto& side = motor->factionNum == 1 ? scene.companionNPCs : scene.enemyNPCs;
        std::erase_if(side, [motor](const engine::Ref<AIMotorController>& m) { return m.get() == motor; });
        NPCRegistry* own = motor->NPCMgrObj ? motor->NPCMgrObj->find<NPCRegistry>() : &scene;
        (own ? own : &scene)->UnregisterNPC(*motor);
    }
    if (engine::Animator* animator = motor ? motor->AnimatorComponent.get() : nullptr) animator->setEnabled(false);
    ragdollActive = true;
    if (AIAttackBrainController* brain = motor ? motor->NPCAttackComponent.get() : nullptr)
        if (brain->muzzleFlash) brain->muzzleFlash->setEnabled(false);
    // Done explicitly because disabling the brain does not by itself show here that the borrowed
    // target is free for another character.
    ReleaseAimTarget();
    StopBrainAndMotor();
    if (engine::NavAgent* agent = motor ? motor->agent.get() : nullptr) {
        if (agent->enabled()) agent->stopped = true;
        agent->setEnabled(false);
    }
    if (motor) {
        motor->stopAllRoutines();
        motor->setEnabled(false);
    }
    // Started on this component, not on the motor, whose routines have just been stopped.
    startRoutine(ApplyForce(hitBody, bodyForce));
    // Without a hit body only the dissolve removes the body; one that has none is removed anyway.
    if (hitBody || !find<Timed>()) ScheduleRemoval(3.0f);
    if (!dieSound.empty()) PlayRandomAt(dieSound, 0.5f, 10.0f);
    callLater("ShowDropable", 0.25f);
    callLater("ApplyDissolveEffect", HasSpecialKillEffect ? 0.0f : 1.5f);
    CountKill(true);
}

engine::Routine AIDamageComponent::ApplyForce(engine::Ref<engine::RigidBody> body, float /*force*/) {
    if (!body) co_return;
    // The wait gives onFrame time to make the bodies non-kinematic, since a kinematic body does
    // not respond to impulses. The hit body may be destroyed meanwhile, which is why it is tested
    // again afterwards.
    co_await engine::waitSeconds(0.02f);
    if (explosionCheck) {
        const engine::Vector3 away = normalised(transform().position() - (attackerPos2 + engine::Vector3{0, -2.5f, 0}));
        for (const engine::Ref<engine::RigidBody>& rb : bodies)
            if (rb) push(*rb, away * engine::Random::range(2.5f, 4.5f));
    } else if (body) {
        // With attackForce at 90 the strength falls between 30 and 90 along the attack direction.
        // That direction is not normalised, so its length scales the push, while upwardForce is
        // added in full.
        push(*body, attackDir2 * engine::Random::range(attackForce / 3.0f, attackForce) + engine::Vector3{0, upwardForce, 0});
    }
}

// Leaves the motor component itself enabled; the death paths switch it off afterwards, when they
// have finished with it.
void AIDamageComponent::StopBrainAndMotor() {
    AIMotorController* motor = AIComponent.get();
    if (!motor) return;
    if (AIAttackBrainController* brain = motor->NPCAttackComponent.get()) {
        brain->setEnabled(false);
        brain->stopAllRoutines();
    }
    motor->stopAllRoutines();
}

void AIDamageComponent::IgnorePlayerCapsule(engine::SceneObject& root) const {
    const AIMotorController* motor = AIComponent.get();
    FPSRigidBodyWalker* walker = motor ? motor->FPSWalker.get() : nullptr;
    engine::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
    // Without a player capsule there is no pair to ignore, so the search through the colliders is
    // skipped.
    if (!capsule) return;
    std::vector<engine::Collider*> colliders;
    root.findAllInChildren<engine::Collider>(colliders, true);
    for (engine::Collider* c : colliders) engine::Physics::ignorePair(*c, *capsule);
}

// The brain's aim target goes back to the scene's pool.
void AIDamageComponent::ReleaseAimTarget() const {
    const AIMotorController* motor = AIComponent.get();
    const AIAttackBrainController* brain = motor ? motor->NPCAttackComponent.get() : nullptr;
    if (!brain || !brain->AIMIK) return;
    // Only the flag changes: the brain keeps its reference to the target, so the reference alone
    // does not mean the target is still on loan.
    if (AimIkRef* target = brain->AIMIK->find<AimIkRef>()) target->IsAvailable = true;
}

// Characters not marked destroyOnDeath are switched off and kept for reuse; the rest are
// destroyed.
void AIDamageComponent::ScheduleRemoval(float seconds) { callLater(destroyOnDeath ? "DestroyMe" : "DisableMe", seconds); }

// ---------------------------------------------------------------- drops, dissolve, recycling

void AIDamageComponent::ShowDropable() {
    // Entries are rolled in order and the first success ends the loop, so at most one item drops
    // and order matters. With two entries at 50, the first drops half the time, the second a
    // quarter, and nothing the remaining quarter.
    for (const WeightedDropItem& entry : weightedDropItems) {
        if (!entry.item) continue;  // skipped without a roll
        if (entry.dropChance < engine::Random::range(0.0f, 100.0f)) continue;
        const engine::Ref<engine::SceneObject> drop =
            engine::create(*entry.item, transform().position(), entry.item->transform().rotation());
        if (drop) drop->setActive(true);
        return;
    }
}

void AIDamageComponent::ApplyDissolveEffect() {
    if (Timed* dissolve = find<Timed>()) dissolve->setEnabled(true);
}

void AIDamageComponent::DisableMe() {
    ResetMe();
    AIMotorController* motor = AIComponent.get();
    if (motor) motor->ResetMe();
    if (AIAttackBrainController* brain = motor ? motor->NPCAttackComponent.get() : nullptr) {
        // Death can cut a burst short, and these flags would otherwise carry the unfinished burst
        // into the next life.
        brain->shooting = false;
        brain->doneShooting = true;
        brain->randBurstState = false;
    }
    if (motor) {
        if (motor->agent) motor->agent->setEnabled(true);
        if (motor->AnimatorComponent) motor->AnimatorComponent->setRootMotion(false);
        motor->behaviorSpawned = false;
    }
    // Comes last because deactivating is what hands the object back for reuse, and everything
    // above prepares it for the next enable.
    object().setActive(false);
}

void AIDamageComponent::ResetMe() {
    // Goes back to the unscaled points. deathProcessed stays set until the next enable, so the
    // refilled health does not start regenerating.
    hitPoints = tempMaxHp;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "Difficulty debug default HP == %d__%d", tempMaxHp, hitPoints);
    engine::logInfo(std::string_view(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
    logValue("Difficulty Debug Hp Reset == ", hitPoints);
    AIMotorController* motor = AIComponent.get();
    engine::Animator* animator = motor ? motor->AnimatorComponent.get() : nullptr;
    if (animator) animator->setLayerWeight(deathLayer, 1.0f);
    for (const engine::Ref<engine::RigidBody>& body : bodies)
        if (body) body->setKinematic(true);
    if (motor) {
        motor->behaviorSpawned = false;
        if (animator) {
            animator->setLayerWeight(motor->walkStrafelayerIndex, 0.0f);
            animator->setLayerWeight(motor->runStrafelayerIndex, 0.0f);
        }
    }
    ragdollActive = false;
}

void AIDamageComponent::DestroyMe() {
    engine::logError("Destroying");
    // Marks and arrows stuck in the body go back to the player's pools first.
    WeaponEffects::FreePooledObjects(object());
    engine::destroy(object());
}

// ---------------------------------------------------------------- every frame

void AIDamageComponent::onFrame() {
    const float dt = engine::frameTime();
    AIMotorController* motor = AIComponent.get();
    // A corpse does not heal: its points would make it a target again.
    if (UseRegenerateHealth && !deathProcessed) {
        // Any hit, even one on a dead character, restarts this wait.
        if (lastDamageTime < HealthRegenerateTime) {
            lastDamageTime += dt;
        } else if (maxHitPoint > static_cast<float>(hitPoints)) {
            hitPoints += static_cast<int>(dt * RegenerateSpeed);
            hitPoints = std::clamp(hitPoints, 0, static_cast<int>(maxHitPoint));
        }
    }
    if (hitPoints <= 0 && AimIkComponent && AimIkComponent->enabled()) AimIkComponent->setEnabled(false);

    engine::Animator* animator = motor ? motor->AnimatorComponent.get() : nullptr;
    if (useHitReaction) {
        // hitReactionSlowdownSpeed works as the fade time in seconds: at 0.5, a frame of 0.02
        // seconds removes 0.04, so a full reaction is gone after half a second. It must not be
        // zero.
        hitReactionLayerWeight = std::clamp(hitReactionLayerWeight - dt / hitReactionSlowdownSpeed, 0.0f, 1.0f);
        if (animator) animator->setLayerWeight(hitLayerIndex, hitReactionLayerWeight);
        if (stopOnHit && motor) {
            // Speed returns at one unit per second, with walking following running up to its own
            // limit. With defaults of 4 and 1.5, walking is restored after 1.5 seconds and running
            // after 4.
            motor->runSpeed = std::clamp(motor->runSpeed + dt, 0.0f, motor->defaultRunSpeed);
            motor->walkSpeed = std::clamp(motor->runSpeed, 0.0f, motor->defaultWalkSpeed);
        }
    }

    if (deathByAnimation || bodies.size() < 2) return;
    // ragdollActive is the state asked for and ragdollState the one last applied, so each branch
    // runs once per change rather than every frame. This one returns the character to animation,
    // as after reuse.
    if (!ragdollActive && !ragdollState) {
        for (const engine::Ref<engine::RigidBody>& body : bodies)
            if (body) body->setKinematic(true);
        if (animator) animator->setEnabled(true);
        if (gunObj) gunObj->object().setActive(true);
        // The loose gun dropped in an earlier death is removed when the held one is shown again,
        // so guns do not pile up over lives.
        if (gunInst) engine::destroy(*gunInst);
        gunInst = nullptr;
        if (AimIkComponent) {
            AimIkComponent->setEnabled(false);
            engine::logError("Disablign Aim IK");
        }
        ragdollState = true;
    } else if (ragdollActive && ragdollState) {
        if (animator) animator->setEnabled(false);
        if (motor) {
            const engine::SceneObject* player = motor->playerObj.get();
            FPSRigidBodyWalker* walker = motor->FPSWalker.get();
            engine::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
            // The pairs are ignored before the bodies are released below, so the ragdoll's first
            // physics step cannot shove a player standing close.
            if (player && player->activeInHierarchy() && capsule)
                for (const engine::Ref<engine::Collider>& c : motor->colliders)
                    if (c) engine::Physics::ignorePair(*c, *capsule);
        }
        for (const engine::Ref<engine::RigidBody>& body : bodies)
            if (body) body->setKinematic(false);
        if (gunObj) DropGun();
        ragdollState = false;
    }
}

// The held gun is hidden and a loose copy falls from where it was, clear of the body's colliders.
void AIDamageComponent::DropGun() {
    gunObj->object().setActive(false);
    if (!gunItem) return;
    // Kept so that the switch back to animation can destroy it; creation may fail, hence the test
    // that follows.
    gunInst = engine::create(*gunItem, gunObj->position(), gunObj->rotation());
    if (!gunInst) return;
    gunInst->setActive(true);
    // The copy appears where the hand was, overlapping the body, and the two would be thrown apart
    // if they collided.
    if (engine::Collider* own = gunInst->findInChildren<engine::Collider>(true))
        if (const AIMotorController* motor = AIComponent.get())
            for (const engine::Ref<engine::Collider>& c : motor->colliders)
                if (c) engine::Physics::ignorePair(*own, *c);
    engine::Transform& gun = gunInst->transform();
    gun.setRotation(gun.rotation() * engine::Quaternion::fromEuler(gunItemRotation.x, gunItemRotation.y, gunItemRotation.z));
    gun.setPosition(gun.position() + transform().forward() * 0.45f);
}

// ---------------------------------------------------------------- health bar and taunt

void AIDamageComponent::RegisterHealthBar() {
    engine::WorldMarker* marker = worldMarker.get();
    engine::UiRect* indicator = marker ? marker->indicator.get() : nullptr;
    // No marker or indicator means no bar: the links keep their earlier values, and
    // OnHealthChanged tests them before use.
    if (!indicator) return;
    healthBarComponent = indicator->object().findInChildren<MHealthBarComponent>(true);
    healthBarCanvas = indicator->object().find<engine::UiGroup>();
    // An enemy's bar starts hidden and shows when a hit raises the event; a companion's bar is
    // left as it is and never fades.
    if (!isCompanion && healthBarCanvas) {
        healthBarCanvas->setAlpha(0.0f);
        engine::logError("Setting alpha To Zero");
    }
}

// One bar update per hit; the one fade sequence (1, a second's wait, then 0 over a second) restarts.
void AIDamageComponent::OnHealthChanged(float health, float maxHealth) {
    if (healthBarComponent) healthBarComponent->UpdateHealthBar(health, maxHealth);
    engine::UiGroup* group = healthBarCanvas.get();
    if (isCompanion || !group) return;
    // The sequence is built once and reused from hit to hit; it is rebuilt only if it has ended or
    // the bar now belongs to another group.
    if (!mySequence.isActive() || sequenceGroup.get() != group) {
        mySequence.kill();
        sequenceGroup = group;
        // The callback can run after the bar is gone, so it holds a checked reference instead of a
        // raw pointer.
        engine::Ref<engine::UiGroup> target = group->self();
        mySequence = engine::tweens().sequence();
        mySequence.appendCallback([target] {
            if (target) target->setAlpha(1.0f);
        });
        mySequence.appendInterval(1.0f);
        mySequence.append(engine::fade(*group, 0.0f, 1.0f));
        // Otherwise the sequence would be discarded after its first fade, leaving nothing for the
        // restart on the next hit.
        mySequence.setAutoKill(false);
    }
    group->setAlpha(1.0f);
    mySequence.restart();
}

void AIDamageComponent::PlayActivationTaunt() {
    if (!characterTaunts.empty()) PlayRandomAt(characterTaunts, 0.3f, 20.0f);
}

void AIDamageComponent::PlayAt(const engine::AudioClip& clip, float volume, float maxDistance) const {
    PlayAudioAtPos::PlayClipAt(clip, transform().position(), volume, 1.0f, 1.0f, 1.0f, maxDistance);
}

void AIDamageComponent::PlayRandomAt(const std::vector<engine::AudioClip>& clips, float volume, float maxDistance) const {
    if (clips.empty()) return;
    // Relies on the whole-number range leaving out its upper bound: three clips give an index of
    // 0, 1 or 2. The empty list was turned away above.
    const engine::AudioClip& clip = clips[static_cast<size_t>(engine::Random::range(0, static_cast<int>(clips.size())))];
    if (clip) PlayAt(clip, volume, maxDistance);
}
