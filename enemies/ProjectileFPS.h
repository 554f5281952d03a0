#pragma once
// The pooled bullet of the first-person NPCs: the shooter has already found its hit by ray; the
// bullet flies that distance along its forward axis and, on arrival, hands the shot's record to
// the shooter's reach step, then returns to the pool. A rocket takes one impulse instead and only
// ages.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class AIAttackBrainController;
class BodyPartHealth;
class FPSPlayer;
class ImpactInteractable;
class LocationDamage;
namespace engine {
class AudioSource;
class Collider;
class SceneObject;
}  // namespace engine

class ProjectileFPS : public engine::Behaviour {
    ENGINE_COMPONENT(ProjectileFPS, engine::Behaviour)

public:
    // The arrival of one shot, kept on the bullet: filled by a launch that hits, cleared by a
    // launch that hits nothing and by the return to the pool, so a bullet never carries an older
    // shot's damage.
    struct Reach {
        engine::Ref<AIAttackBrainController> shooter;
        engine::Ref<engine::Collider> collider;
        engine::Ref<LocationDamage> bodyPart;
        engine::Ref<BodyPartHealth> hitBox;
        engine::Ref<FPSPlayer> player;
        engine::Ref<ImpactInteractable> surface;
        engine::Vector3 point, normal;
    };

    // A rocket's push: forward × `Speed` as one impulse on its rigid body.
    void LaunchMissile();
    // Back to the pool: arrival record and timers cleared, object switched off.
    void RePoolMe();

    float Speed = 10.0f;     // units per second (the shooter sets its bullet force)
    float Distance = 0.2f;   // to the hit point (the shooter sets the launch ray's distance)
    engine::Ref<engine::SceneObject> Target;  // what the launch ray hit
    std::vector<engine::AudioClip> projectileLaunchSounds;
    engine::Ref<engine::AudioSource> audioSource;
    float _path = 0.0f;   // flown since enabled
    bool ended = false;   // the arrival has been raised
    bool isLauncher = false;  // a rocket
    float destroyTime = 0.3f;
    Reach onBulletReachEvent;
    float distanceThreshold = 1.0f;  // the arrival is raised this far before the hit point
    float elapsedTime = 0.0f;

protected:
    void onEnable() override;
    void onFrame() override;
};
