/*
 * Runs the gun as a coroutine: StartFiring launches BurstSequences, which draws the sequence's
 * numbers and then alternates waits with calls to Shoot. Shoot itself advances elapsedFireTime,
 * the clock that ends a burst, so a shot that sends nothing still counts. When a continuous gun
 * has fired its last burst it clears both flags and, outside cover, asks the brain for its next
 * state. burstSequencesRoutine keeps the running sequence so that the brain's death event can stop
 * it through ExitSequences.
 */
#include "missions/coverenemies/AIFireBrain.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "enemies/DifficultyScaler.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/EnemyShot.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/particleHoming.h"
#include "player/ImpactsPoolManager.h"

ENGINE_METHODS(AIFireBrain, StartFiring, ExitSequences, PlayTaunt, DelayedFiringSequence, BurstSequences)
ENGINE_FIELDS(AIFireBrain, isLauncherEnemy, isRoboBullet, burstWait, fireRate, minfireRate, maxfireRate, Error,
              _additionalError, _errorMultiplier, minBurstSequences, maxBursetSequences, FireTime, minFireTime,
              maxFireTime, burstEndwait, minburstEndwait, maxburstEndwait, bulletForce, damage, reloadTime,
              rayDirection, isContinuousFiring, aimOffset, shootParticle, shootSound, isFiringNow, AIBrain,
              playerMovementController, tauntChance, tauntAudioSource, tauntAudioClips, onStartFiring,
              executingFireSequence)

namespace {
constexpr float fallbackFireRate = 0.1f;
}  // namespace

void AIFireBrain::onStart() {
    if (AIBrain) {
        engine::logInfo("Ai Brain is Present");
    } else {
        // Inside this class the member AIBrain hides the class of the same name, so the type needs
        // the leading colons.
        AIBrain = object().findInParents<::AIBrain>();
        engine::logInfo("Ai Brain Fetched");
    }
    if (AIBrain) AIBrain->OnPlayerDied.add(*this, &AIFireBrain::ExitSequences);
    playerMovementController = object().findInParents<PlayerMovementController>();
    // Scaled once: the stage has written its burst values by now and the tier raises them.
    if (DifficultyScaler* scaler = DifficultyScaler::Instance.get()) {
        const DifficultyTier tier = scaler->GetCurrentTier();
        damage *= tier.damageMultiplier;
        Error *= tier.errorMultiplier;
        // The rates are seconds between shots, so a multiplier below 1 makes the gun faster: 0.065
        // * 0.5 = 0.0325 s.
        minfireRate *= tier.fireRateMultiplier;
        maxfireRate *= tier.fireRateMultiplier;
        minBurstSequences += tier.burstBonus;
        maxBursetSequences += tier.burstBonus;
    }
}

void AIFireBrain::onFrame() {
    // A finished sequence still leaves a handle that is not empty, so a gun that ended after its
    // single burst with the flag up is not restarted here.
    if (executingFireSequence && burstSequencesRoutine.empty()) burstSequencesRoutine = startRoutine(BurstSequences());
}

void AIFireBrain::StartFiring() {
    isFiringNow = true;
    if (object().activeInHierarchy()) burstSequencesRoutine = startRoutine(BurstSequences());
}

void AIFireBrain::ExitSequences() {
    if (burstSequencesRoutine.empty()) return;
    stopRoutine(burstSequencesRoutine);
    // Must be cleared together with the stop, or onFrame could take the gun as still firing and
    // start a new sequence.
    executingFireSequence = false;
    if (AIBrain && AIBrain->AIBrainsAnimationsController) AIBrain->AIBrainsAnimationsController->DisableShootingLayer();
}

void AIFireBrain::PlayTaunt() {
    if (engine::Random::value() > tauntChance) return;
    if (!tauntAudioSource || tauntAudioClips.empty()) return;
    tauntAudioSource->clip = *engine::Random::pick(tauntAudioClips);
    tauntAudioSource->play();
}

void AIFireBrain::DelayedFiringSequence() {}

void AIFireBrain::PlayFiring(bool firing) {
    if (AIBrain && AIBrain->AIBrainsAnimationsController) AIBrain->AIBrainsAnimationsController->PlayFiring(firing);
}

// A rate not above 0 would never advance the burst clock, firing every frame for ever.
float AIFireBrain::CheckedRate(float rate) {
    // Written as a test for above 0, so NaN also falls through to the fallback.
    if (rate > 0.0f) return rate;
    if (!reportedRate) {
        reportedRate = true;
        engine::logError([&] {
            return "AIFireBrain on " + object().name() + ": fire rate " + std::to_string(rate) + " is not above 0, using " +
                   std::to_string(fallbackFireRate);
        });
    }
    return fallbackFireRate;
}

engine::Routine AIFireBrain::BurstSequences() {
    elapsedFireTime = 0.0f;
    const int bursts = engine::Random::range(minBurstSequences, maxBursetSequences);
    fireRate = CheckedRate(engine::Random::range(minfireRate, maxfireRate));
    FireTime = engine::Random::range(minFireTime, maxFireTime);
    burstEndwait = engine::Random::range(minburstEndwait, maxburstEndwait);
    PlayFiring(false);
    for (int burst = 1; burst <= bursts; ++burst) {
        PlayTaunt();
        executingFireSequence = true;
        co_await engine::waitSeconds(burstWait);
        if (AIBrain) {
            // The clock is checked before each wait, with the bound included. With fireRate 0.25
            // and FireTime 1 it reads 0, 0.25, 0.5, 0.75 and 1, giving five shots; a FireTime of 0
            // still gives one.
            while (elapsedFireTime <= FireTime) {
                co_await engine::waitSeconds(fireRate);
                Shoot();
            }
        }
        PlayFiring(false);
        co_await engine::waitSeconds(burstEndwait);
        if (!isContinuousFiring) co_return;  // both flags stay set: this enemy never fires again
        // Doubles the pause between two bursts; after the last one the single pause above is
        // enough.
        if (burst < bursts) co_await engine::waitSeconds(burstEndwait);
        elapsedFireTime = 0.0f;
    }
    PlayFiring(false);
    // Both flags go down before the brain is called, so it finds the gun idle and free to be
    // started again.
    isFiringNow = false;
    executingFireSequence = false;
    if (playerMovementController && !playerMovementController->isInCover && AIBrain)
        AIBrain->UpdateCurrentStateOnExitAttack();
}

void AIFireBrain::Shoot() {
    PlayFiring(true);
    ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
    if (!rayDirection && !reportedMuzzle) {
        reportedMuzzle = true;
        engine::logError([&] { return "AIFireBrain on " + object().name() + " has no muzzle: its shots send nothing"; });
    }
    const bool sends = pools && rayDirection;
    if (sends) {
        engine::Transform& muzzle = *rayDirection;
        const engine::Quaternion aim = enemy_shot::aimedRotation(
            muzzle, enemy_shot::halfError(_additionalError, Error, _errorMultiplier), aimOffset);
        if (isLauncherEnemy) {
            if (const engine::Ref<engine::SceneObject> rocket = pools->GetPrefab(static_cast<int>(ImpactObjects::Laucher))) {
                rocket->transform().setPositionAndRotation(muzzle.position(), aim);
                // Speed and damage are written before the rocket is activated, so it does not
                // start with values from an earlier launch.
                if (auto* homing = rocket->find<particleHoming>()) {
                    homing->IsAi = true;
                    homing->damage = damage;
                    homing->speed = homing->maxSpeed = bulletForce;
                    homing->SetSpeed();
                }
                rocket->setActive(true);
            }
        } else {
            enemy_shot::Launch launch;
            launch.pool = isRoboBullet ? ImpactObjects::RobotBullet : ImpactObjects::EnemyBullet;
            launch.rotation = aim;
            launch.speed = bulletForce;
            launch.damage = damage;
            bool hit = false;
            enemy_shot::sendBullet(*pools, muzzle, object(), launch, hit);
        }
    }
    // Adds the nominal interval, not the time that really passed, so slow frames stretch a burst
    // but do not cost it shots.
    elapsedFireTime += fireRate;
    if (shootParticle) shootParticle->play();
    onStartFiring.raise();
    if (sends) enemy_shot::playShotSound(*pools, transform().position(), shootSound);
}
