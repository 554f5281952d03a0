#pragma once
// An enemy's weapon: bursts opened by its motor and kept up at its fire rate every frame while the
// target stays valid, hitscan shots resolved at once (damage into other NPCs through their body
// parts or health, into the player through FPSPlayer.ApplyDamage with the damage-direction
// indicator), pooled bullets that resolve their hit on arrival, the fire sound and muzzle effects,
// the upper-body aim of its aim solver at a target borrowed from the scene's pool, the difficulty
// tier applied at every enable, and the melee hit raised by the swing animations.
#include <array>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

class AIMotorController;
class FPSPlayer;
class FPSRigidBodyWalker;
class ProjectileFPS;
namespace engine {
class AimSolver;
class Light;
class ParticleSystem;
class Renderer;
class SceneObject;
}  // namespace engine

class AIAttackBrainController : public engine::Behaviour {
    ENGINE_COMPONENT(AIAttackBrainController, engine::Behaviour)

public:
    // Opens or keeps up a burst.
    void Fire();
    void ResetMe();
    void CameraShakeOnFire();
    // Launches the next pooled bullet from `bulletDirection` along the spread direction; false
    // when none left (no pool, no bullet in it, no muzzle).
    bool SpawnBullet();
    // `forward` turned by a random spread of at most about the brain's bullet error.
    engine::Vector3 SpreadDirection(engine::Vector3 forward) const;
    // A bullet's arrival: impact, body part, hit box and player hit from the shooter recorded on
    // it, with the shooter's damage as it is now.
    static void BulletReached(ProjectileFPS& bullet);
    // The swing animations' event: one melee hit on the target in reach and in front.
    void MeleeHit();

    engine::Ref<AIMotorController> AIComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalker;
    engine::Ref<engine::SceneObject> playerObj;
    bool shakeCamOnHit = false;
    engine::Vector3 shakeRotation{3, 2, 3};
    float shakeIntensity = 2.0f, shakeFadeInTime = 0.075f, shakeOutTime = 0.05f;
    engine::Ref<engine::Transform> myTransform;
    engine::Vector3 targetPos;
    float range = 100.0f;
    float inaccuracy = 0.5f;
    float shootAnimSpeed = 1.0f;
    float maxFireRate = 0.05f, minFIreRate = 1.0f;
    float fireRate = 0.097f;
    int burstShots = 0, randomShots = 0;
    float force = 20.0f;
    float damage = 10.0f;
    bool isMeleeAttack = false;  // swings instead of firing
    bool doneShooting = true;
    int shotsFired = 0;
    bool randBurstState = false;
    int randShotsAmt = 0;
    bool shooting = false;  // a shot's fire-rate window is open
    bool reloading = false;
    engine::Vector3 rayOrigin, targetDir;
    static constexpr int hitCapacity = 16;
    std::array<engine::Hit, hitCapacity> hits{};
    int hitCount = 0;
    bool hitObject = false;
    engine::Ref<engine::Renderer> muzzleFlash;
    engine::Ref<engine::Light> fireLight;
    engine::Ref<engine::ParticleSystem> customMuzzleFlash;
    bool useRaycast = false;
    engine::Ref<engine::Transform> bulletDirection;
    float bulletForce = 120.0f;
    float Error = 1.0f, _additionalError = 0.1f, _errorMultiplier = 0.1f;
    bool useDifferenctEveryTime = false;
    std::vector<engine::AudioClip> randomFireSounds;
    engine::AudioClip firesnd;
    float fireVolume = 0.0f, spatialBlend = 1.0f, minSpatialDistance = 0.0f, maxspatialDistance = 50.0f;
    bool useIk = false;
    engine::Ref<engine::AimSolver> AimIKComponent;
    float IKAimHeight = 1.0f;
    float smoothIKShiftSpeed = 0.0001f;
    float minTargetDistanceForIK = 1.0f;
    float shootStartTime = 0.0f;
    engine::Ref<engine::SceneObject> AIMIK;
    float IKSolverValue = 0.0f;
    bool enableIK = false;
    float distance = 0.0f;
    float fireLigDefaultIntensity = 3.0f;
    engine::Ref<FPSPlayer> fpsPlayer;

protected:
    void onEnable() override;
    void onFrame() override;
    void onDestroy() override;

private:
    // Marks the held aim target available again, or destroys the one made outside the pool.
    void GiveBackAimTarget();
    void ShowDamageIndicator(engine::SceneObject& source);
    // The nearest hit along the ray on the motor's search layers, past the NPC's own hierarchy and
    // trigger colliders (kept in `hits`).
    const engine::Hit* CastPastSelf(engine::Vector3 origin, engine::Vector3 direction, float length);
    void OneShot();
    void HitScan();
    bool TargetStillValid() const;
    void HurtPlayer(FPSPlayer& player, bool indicatorFirst);

    int aimLoan = 0;  // the pooled aim target's lend count when this brain took it
};
