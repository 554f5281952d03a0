#pragma once
// The pooled straight-flying bullet of the missions: the shooter has already hit its target by
// ray; the bullet flies that distance along its forward axis, reports its arrival through the
// record the shooter filled, and returns itself to the pool.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

namespace engine {
class AudioSource;
}
class BodyPartHealth;
class BreakableBarrier;
class CharacterHealth;
class ImpactInteractable;
class ImpactsPoolManager;
class PlayerHealth;

// What a bullet does on arrival, filled by the shooter for each shot. It holds the shot's own
// hit and the components of the collider it hit, so bullets in flight never share one.
struct BulletReach {
    enum class Kind {
        None,    // raises nothing
        Player,  // the cover player's shot: damage indicator, player hit, impact, hit box, character
        Enemy,   // a cover enemy's shot: damage indicator, player hit, impact, barrier, hit box, character
        Robot,   // a robot's shot: as an enemy's, the player hit through its health, no barrier
    };
    Kind kind = Kind::None;
    engine::Hit hit;
    float damage = 0.0f;
    engine::Ref<engine::SceneObject> shooter;  // the damage record's sender
    engine::Ref<BodyPartHealth> hitBox;
    engine::Ref<PlayerHealth> playerHealth;
    engine::Ref<CharacterHealth> characterHealth;
    engine::Ref<ImpactInteractable> impact;
    engine::Ref<BreakableBarrier> barrier;  // on the hit collider or a parent
};

class Projectile : public engine::Behaviour {
    ENGINE_COMPONENT(Projectile, engine::Behaviour)

public:
    // Back to the pool: arrival record cleared, timers reset, object deactivated.
    void ReturnToPool();
    // A rocket's explosive hit; nothing happens here.
    void OnExplosiveHit(engine::Vector3 hitPoint);
    // With a source and launch sounds, at `soundPlayChance`: a random one of them plays.
    void PlaySounds();

    // Set by the shooter
    engine::LayerMask hitLayerMask = engine::LayerMask::none();
    float Speed = 10.0f;      // units per second
    float Distance = 0.2f;    // path length to the hit point
    engine::Vector3 Direction;
    engine::Ref<engine::SceneObject> Target;
    float damage = 20.0f;
    bool canApplydamage = false;  // a direct hit on a CharacterHealth deals damage
    bool isLauncher = false;      // a rocket: this component does not move it
    engine::Ref<engine::SceneObject> damageSender;
    engine::Ref<CharacterHealth> characterHealth;
    BulletReach onBulletReachEvent;
    engine::Hit hit;

    // Launch sound
    float soundPlayChance = 1.0f;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::AudioClip> releasedSounds;

    float destroyTime = 0.3f;        // seconds of life before it returns to the pool
    float distanceThreshold = 1.0f;  // arrival is reported this far before `Distance`
    engine::Ref<ImpactsPoolManager> impactsPoolManager;

    // Flight
    float _path = 0.0f;  // distance flown since enabled
    bool ended = false;  // arrival already reported
    float elapsedTime = 0.0f;

protected:
    void onEnable() override;
    void onFrame() override;

private:
    void Arrive();
    void ArriveFromPlayer(const BulletReach& reach);
    void ArriveFromEnemy(const BulletReach& reach);
    void ShowPlayerHit(const BulletReach& reach);
    void SpawnImpact(const BulletReach& reach);
};
