/*
 * Fires bursts of pooled bullets from a routine that waits, shoots and pauses by the component's
 * timing fields. BurstSequences keeps the rhythm and calls Shoot, which adds to elapsedFireTime,
 * the clock that ends the burst. One routine starts with the component and StartFiring adds
 * another, and both work on that same clock and the same flags. The HUD handlers stand apart from
 * the firing and only switch two scene objects.
 */
#include "missions/coverenemies/RoboFire.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/EnemyShot.h"
#include "missions/killcam/GameEffectsController.h"
#include "player/ImpactsPoolManager.h"

ENGINE_METHODS(RoboFire, StartFiring, ExitSequences, DisableHud, OnZoomedInOut, BurstSequences)
ENGINE_FIELDS(RoboFire, burstWait, fireRate, Error, _additionalError, _errorMultiplier, minBurstSequences,
              maxBursetSequences, FireTime, burstEndwait, bulletForce, damage, reloadTime, rayDirection,
              isContinuousFiring, aimOffset, shootParticle, shootSound, isFiringNow, AIBrain, executingFireSequence,
              hudNavigationPivot, playerFocusEffect, OnFire)

void RoboFire::onStart() {
    if (GameEffectsController* director = GameEffectsController::instance.get())
        director->onPlayingFinalBullet.add(*this, &RoboFire::DisableHud);
    else
        engine::logError([&] { return "RoboFire on " + object().name() + " found no slow-motion director"; });
    startRoutine(BurstSequences());  // not stored: only the object going inactive ends it
}

void RoboFire::StartFiring() {
    isFiringNow = true;
    burstSequencesRoutine = startRoutine(BurstSequences());
}

void RoboFire::ExitSequences() {
    if (!burstSequencesRoutine.empty()) stopRoutine(burstSequencesRoutine);
    executingFireSequence = false;
    if (AIBrain && AIBrain->AIBrainsAnimationsController) AIBrain->AIBrainsAnimationsController->DisableShootingLayer();
}

void RoboFire::DisableHud() {
    if (hudNavigationPivot) hudNavigationPivot->setActive(false);
    if (playerFocusEffect) playerFocusEffect->setActive(false);
}

void RoboFire::OnZoomedInOut(bool status) {
    if (status) return;
    if (hudNavigationPivot) hudNavigationPivot->setActive(true);
    if (playerFocusEffect) playerFocusEffect->setActive(false);
}

engine::Routine RoboFire::BurstSequences() {
    // This count does not limit the bursts; it only decides how many of the first ones get the
    // longer pause below.
    const int bursts = engine::Random::range(minBurstSequences, maxBursetSequences);
    // A rate not above 0 would never advance the burst clock.
    if (fireRate <= 0.0f) {
        if (!reportedRate) {
            reportedRate = true;
            engine::logError([&] { return "RoboFire on " + object().name() + ": fire rate is not above 0, using 0.1"; });
        }
        fireRate = 0.1f;
    }
    for (int burst = 1;; ++burst) {
        if (!isActiveAndEnabled()) {
            isFiringNow = false;
            executingFireSequence = false;
            co_return;
        }
        executingFireSequence = true;
        co_await engine::waitSeconds(burstWait);
        // The bound is inclusive and is tested before the wait: with FireTime 1 and fireRate 0.5
        // the clock reads 0, 0.5 and 1.0 at the tests, so three shots are fired.
        while (elapsedFireTime <= FireTime) {
            co_await engine::waitSeconds(fireRate);
            Shoot();
        }
        co_await engine::waitSeconds(burstEndwait);
        if (!isContinuousFiring) co_return;
        // Bursts before the drawn count pause twice. With a count of 3 and burstEndwait 2, bursts
        // 1 and 2 are followed by 4 seconds and later ones by 2, with burstWait added before the
        // next burst.
        if (burst < bursts) co_await engine::waitSeconds(burstEndwait);
        elapsedFireTime = 0.0f;
    }
}

void RoboFire::Shoot() {
    ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
    if (!rayDirection && !reportedMuzzle) {
        reportedMuzzle = true;
        engine::logError([&] { return "RoboFire on " + object().name() + " has no muzzle: its shots send nothing"; });
    }
    // Without a pool manager or a muzzle no bullet or sound is made, but the clock, the particles
    // and OnFire still run.
    const bool sends = pools && rayDirection;
    if (sends) {
        enemy_shot::Launch launch;
        launch.rotation = enemy_shot::aimedRotation(
            *rayDirection, enemy_shot::halfError(_additionalError, Error, _errorMultiplier), aimOffset);
        launch.speed = bulletForce;
        launch.damage = damage;
        launch.setThreshold = false;
        launch.kind = BulletReach::Kind::Robot;
        bool hit = false;
        if (Projectile* bullet = enemy_shot::sendBullet(*pools, *rayDirection, object(), launch, hit); bullet && hit)
            engine::logError(bullet->object().name());
    }
    // Adds the nominal interval, not measured time, and does so even when no bullet was sent;
    // otherwise the loop in BurstSequences would never end.
    elapsedFireTime += fireRate;
    if (shootParticle) shootParticle->play();
    OnFire.raise();
    if (sends) enemy_shot::playShotSound(*pools, transform().position(), shootSound);
}
