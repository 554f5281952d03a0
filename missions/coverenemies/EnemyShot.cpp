/*
 * Turns an enemy's aim into a pooled bullet and a pooled shot sound. The error values become a
 * half-width, which bounds the random angles that bend the muzzle's forward direction into a
 * launch rotation. The target is found by a ray at launch, and what it struck is stored on the
 * projectile for its arrival event.
 */
#include "missions/coverenemies/EnemyShot.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "missions/BodyPartHealth.h"
#include "missions/BreakableBarrier.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "player/ImpactsPoolManager.h"
#include "player/TempAudioTimer.h"

namespace enemy_shot {

namespace {
constexpr float bulletReach = 500.0f;   // a missed bullet's path length
constexpr float bulletLife = 3.0f;      // seconds
constexpr float shotBlend = 0.55f, shotVolume = 0.32f;
}  // namespace

// For example, additional error 1, error 2 and multiplier 1.5 give (1 + 3) * 0.5 = 2, a spread
// from -2 to 2 when used as `h` below.
float halfError(float additionalError, float error, float errorMultiplier) {
    return (additionalError + error * errorMultiplier) * 0.5f;
}

engine::Vector3 aimDirection(engine::Vector3 forward, float h) {
    float a = engine::Random::range(-h, h);
    float b = engine::Random::range(-h, h);
    // The side axis is a cross product with `forward`, which shrinks to nothing when the two are
    // parallel. A nearly vertical aim therefore takes world forward as its reference instead of
    // up.
    const engine::Vector3 reference =
        forward.y > 0.99f || forward.y < -0.99f ? engine::Vector3::forward() : engine::Vector3::up();
    const float lengthSq = a * a + b * b;
    if (h > 0.1f && lengthSq >= h * h) {
        const float l = h * std::sqrt(lengthSq);
        a = a / l * engine::Random::range(-1.0f, 1.0f);
        b = b / l * engine::Random::range(-1.0f, 1.0f);
    }
    const engine::Vector3 side = engine::Vector3::cross(reference, forward).normalized();
    return engine::Quaternion::angleAxis(a, side) * (engine::Quaternion::angleAxis(b, reference) * forward);
}

// The offset is the right-hand factor, so it turns the bullet about its own aimed axes and not the
// world's.
engine::Quaternion aimedRotation(const engine::Transform& muzzle, float h, engine::Vector3 aimOffset) {
    return engine::Quaternion::lookRotation(aimDirection(muzzle.forward(), h)) *
           engine::Quaternion::fromEuler(aimOffset);
}

Projectile* sendBullet(ImpactsPoolManager& pools, engine::Transform& muzzle, engine::SceneObject& shooter,
                       const Launch& launch, bool& hit) {
    // Cleared before any return: null means no bullet was available, while a projectile with `hit`
    // still false is a bullet flying at nothing.
    hit = false;
    const engine::Ref<engine::SceneObject> bullet = pools.GetPrefab(static_cast<int>(launch.pool));
    Projectile* projectile = bullet ? bullet->find<Projectile>() : nullptr;
    if (!projectile) return nullptr;
    // The ring hands out bullets in flight too: such a one starts afresh, its old arrival dropped.
    if (bullet->activeSelf()) projectile->ReturnToPool();
    projectile->damageSender = muzzle.object();
    projectile->Speed = launch.speed;
    // Must come before `Direction` and the ray below, since both are read back from the bullet's
    // transform.
    bullet->transform().setPositionAndRotation(muzzle.position(), launch.rotation);
    projectile->damage = launch.damage;
    bullet->setActive(true);
    projectile->Distance = bulletReach;
    projectile->Direction = bullet->transform().forward();
    projectile->destroyTime = bulletLife;
    if (launch.setThreshold) projectile->distanceThreshold = 1.0f;

    BulletReach& reach = projectile->onBulletReachEvent;
    // Bullets are reused, so the last flight's target is wiped here; a miss returns with this
    // blank record.
    reach = BulletReach{};
    engine::Hit found;
    if (!engine::Physics::castRay(bullet->transform().position(), projectile->Direction, found)) return projectile;
    hit = true;
    // The full path is cut to the struck distance: a wall 12 units away replaces 500 with 12.
    projectile->Distance = found.distance;
    engine::SceneObject* struck = found.collider ? &found.collider->object() : nullptr;
    reach.kind = launch.kind;
    reach.hit = found;
    reach.damage = launch.damage;
    reach.shooter = shooter;
    if (struck) {
        reach.hitBox = BodyPartHealth::Get(*struck);
        reach.impact = struck->find<ImpactInteractable>();
        reach.playerHealth = struck->find<PlayerHealth>();
        reach.characterHealth = CharacterHealth::Get(*struck);
        // Searched up through the parents as well, so a collider on a child piece still leads to
        // its barrier.
        reach.barrier = struck->findInParents<BreakableBarrier>();
    }
    return projectile;
}

// Does nothing when the pool gives no object. Blend, volume and clip are written on every call
// because the pooled source may have been used before.
void playShotSound(ImpactsPoolManager& pools, engine::Vector3 position, const engine::AudioClip& clip) {
    const engine::Ref<engine::SceneObject> taken = pools.GetPrefab(static_cast<int>(ImpactObjects::AudioSources));
    if (!taken) return;
    taken->setActive(true);
    taken->transform().setPosition(position);
    if (auto* source = taken->find<engine::AudioSource>()) {
        source->spatialBlend = shotBlend;
        source->setVolume(shotVolume);
        source->clip = clip;
        source->play();
    }
    if (auto* timer = taken->find<TempAudioTimer>()) timer->startRoutine(timer->DeactivateTimer());
}

}  // namespace enemy_shot
