#pragma once
// What the cover enemies' guns share per shot: the aim error cone, the pooled bullet sent along
// the aimed line with the arrival of what the ray hit, and the pooled shot sound.
#include "engine/audio/audio_clip.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "missions/Projectile.h"
#include "player/ImpactObjects.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class ImpactsPoolManager;

namespace enemy_shot {

// Half the error cone, degrees.
float halfError(float additionalError, float error, float errorMultiplier);
// `forward` turned by a random error of up to `halfError` degrees on each of two axes; the draws
// beyond the cone are redistributed when the cone is wider than 0.1°.
engine::Vector3 aimDirection(engine::Vector3 forward, float halfError);
// The rotation of a shot from `muzzle`: along the aimed direction, then turned by `aimOffset`
// (Euler degrees) in its own frame.
engine::Quaternion aimedRotation(const engine::Transform& muzzle, float halfError, engine::Vector3 aimOffset);

// What one bullet is sent with.
struct Launch {
    ImpactObjects pool = ImpactObjects::EnemyBullet;
    engine::Quaternion rotation;
    float speed = 300.0f;
    float damage = 5.0f;
    bool setThreshold = true;  // the enemy gun sets the arrival threshold; the robot keeps the bullet's
    BulletReach::Kind kind = BulletReach::Kind::Enemy;
};

// Takes the pool's next bullet (one still in flight is taken back first), sends it from `muzzle`
// and casts the ray along it: on a hit it arrives there with what the collider carries, on a miss
// it raises nothing. Returns the bullet, or null when the pool hands out none; `hit` tells
// whether the ray hit.
Projectile* sendBullet(ImpactsPoolManager& pools, engine::Transform& muzzle, engine::SceneObject& shooter,
                       const Launch& launch, bool& hit);

// The next pooled audio object at `position`, playing `clip` (blend 0.55, volume 0.32) and
// switching itself off after it.
void playShotSound(ImpactsPoolManager& pools, engine::Vector3 position, const engine::AudioClip& clip);

}  // namespace enemy_shot
