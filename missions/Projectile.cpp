/*
 * Flies a pooled bullet and, when it arrives, applies the hit its shooter recorded beforehand.
 * Enabling the object starts a new flight, each frame adds to its age and path, and the arrival is
 * handed to the player or the enemy branch according to the record's kind. Both ways out, arrival
 * and timeout, go through ReturnToPool, which wipes the record. A shooter therefore has to fill
 * the record again for every shot, before the bullet gets there.
 */
#include "missions/Projectile.h"

#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/math/quaternion.h"
#include "missions/BodyPartHealth.h"
#include "missions/BreakableBarrier.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "player/CrossHairController.h"
#include "player/ImpactsPoolManager.h"

ENGINE_METHODS(Projectile, ReturnToPool, OnExplosiveHit, PlaySounds)
ENGINE_FIELDS(Projectile, hitLayerMask, Speed, Distance, Direction, Target, damage, canApplydamage, isLauncher,
              damageSender, characterHealth, soundPlayChance, audioSource, releasedSounds, destroyTime,
              distanceThreshold, impactsPoolManager, _path, ended, elapsedTime)

namespace {
// The share of the shot's damage a direct bullet hit on a character deals.
constexpr float directHitDamage = 0.5f;
}  // namespace

// Starts a flight from zero. The path is reset only here, as ReturnToPool leaves it alone; without
// this a reused bullet would arrive too early. A pool manager that is already assigned is kept.
void Projectile::onEnable() {
    ended = false;
    elapsedTime = 0.0f;
    _path = 0.0f;
    if (!impactsPoolManager) impactsPoolManager = ImpactsPoolManager::instance.ref();
    PlaySounds();
}

void Projectile::PlaySounds() {
    // An empty list must be ruled out before a clip is picked from it.
    if (!audioSource || releasedSounds.empty()) return;
    // A draw above the chance stays silent: with 0.25 a draw of 0.6 plays nothing and one of 0.1
    // plays.
    if (engine::Random::value() > soundPlayChance) return;
    audioSource->clip = *engine::Random::pick(releasedSounds);
    audioSource->play();
}

void Projectile::ReturnToPool() {
    ended = false;
    Target = nullptr;
    elapsedTime = 0.0f;
    // A bullet that times out, or is reused later by a shot that sets no arrival, raises nothing.
    onBulletReachEvent = BulletReach{};
    object().setActive(false);
}

void Projectile::OnExplosiveHit(engine::Vector3 /*hitPoint*/) {}

void Projectile::onFrame() {
    const float dt = engine::frameTime();
    elapsedTime += dt;
    // The timeout clears the record first, so a bullet that also covers its distance in this frame
    // reaches Arrive with kind None and causes no damage. Rockets time out here too, because the
    // check comes before they are turned away.
    if (elapsedTime >= destroyTime) ReturnToPool();  // the rest of this step still runs
    if (ended || isLauncher) return;
    const float step = Speed * dt;
    // The axis is constant, so the bullet's own rotation steers it; Direction is not read here.
    transform().translate(engine::Vector3::forward() * step);
    _path += step;
    // With a distance of 10 and a threshold of 1 the bullet arrives after 9 units. If the distance
    // is below the threshold, as with the defaults 0.2 and 1, the limit is negative and the first
    // step already arrives.
    if (_path >= Distance - distanceThreshold && !ended) {
        // Set before the hit is applied and cleared again by ReturnToPool, so it reads true only
        // while the arrival is being handled.
        ended = true;
        Arrive();
        ReturnToPool();
    }
}

void Projectile::Arrive() {
    // A copy, so that a damage handler that returns this bullet to the pool or refills its record
    // cannot change the hit halfway through.
    const BulletReach reach = onBulletReachEvent;
    switch (reach.kind) {
        case BulletReach::Kind::None: break;
        case BulletReach::Kind::Player: ArriveFromPlayer(reach); break;
        case BulletReach::Kind::Enemy:
        case BulletReach::Kind::Robot: ArriveFromEnemy(reach); break;
    }
}

// The damage event with the shooter as sender, and the indicator pointing at `damageSender`.
void Projectile::ShowPlayerHit(const BulletReach& reach) {
    if (engine::playerDamageHasListeners()) engine::raisePlayerDamage(reach.damage, reach.shooter.get());
    // The player's own bullets have no sender to point at.
    if (damageSender)
        if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>())
            indicators->showFor(*damageSender);
}

// Skipped without an impact component or a pool manager. The effect is placed at the hit point and
// turned to face along the surface normal.
void Projectile::SpawnImpact(const BulletReach& reach) {
    if (reach.impact && impactsPoolManager)
        impactsPoolManager->SpawnPooledObj(static_cast<int>(reach.impact->impactObject), reach.hit.point,
                                           engine::Quaternion::lookRotation(reach.hit.normal));
}

// Each part of the record is tested separately, so one shot can affect several of them, and an
// empty reference just drops its step.
void Projectile::ArriveFromPlayer(const BulletReach& reach) {
    if (reach.playerHealth) {
        ShowPlayerHit(reach);
        reach.playerHealth->TakeDamage(reach.damage);
    }
    SpawnImpact(reach);
    if (reach.hitBox) {
        // The hit marker belongs to hit boxes alone; a shot that recorded only a character shows
        // none.
        if (CrossHairController::instance) CrossHairController::instance->ActivateHitMarker();
        reach.hitBox->TakeDamage(reach.damage, nullptr, reach.hit);
        ended = true;
    }
    if (reach.characterHealth) {
        if (canApplydamage) reach.characterHealth->Deal(directHitDamage, damageSender.get(), reach.hit);
        if (isLauncher) OnExplosiveHit(reach.hit.point);
    }
}

// An enemy's or a robot's bullet: the robot hurts the player through the player's own health and
// never wears down a barrier.
void Projectile::ArriveFromEnemy(const BulletReach& reach) {
    // Separates the two kinds that share this path: a robot's hit bypasses
    // PlayerHealth::TakeDamage and leaves barriers alone. If the player has no health reference, a
    // robot's hit still raises the damage event but takes nothing.
    const bool robot = reach.kind == BulletReach::Kind::Robot;
    if (reach.playerHealth) {
        ShowPlayerHit(reach);
        if (!robot)
            reach.playerHealth->TakeDamage(reach.damage);
        else if (reach.playerHealth->healthReference)
            reach.playerHealth->healthReference->Takedamage(reach.damage);
    }
    SpawnImpact(reach);
    if (reach.barrier && !robot) reach.barrier->TakeDamage(reach.damage);
    if (reach.hitBox) {
        reach.hitBox->TakeDamage(reach.damage, nullptr, reach.hit);
        ended = true;
    }
    // A character needs both the recorded reference and the bullet's own permission flag, whereas
    // the hit box above takes damage regardless of that flag.
    if (reach.characterHealth && canApplydamage)
        reach.characterHealth->Deal(directHitDamage, damageSender.get(), reach.hit);
    if (isLauncher) OnExplosiveHit(reach.hit.point);
}
