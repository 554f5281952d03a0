#pragma once
// The gun of a cover enemy, on a child of its root with the muzzle below it. Started by the
// brain, it fires one burst sequence (a drawn number of bursts, each a run of shots at a drawn
// rate for a drawn time, with pauses between them) and hands control back to the brain. Shots
// send pooled bullets, or homing rockets for a launcher enemy, along the muzzle with an error
// cone; the damage lands when the bullet arrives.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class Transform;
}  // namespace engine
class AIBrain;
class PlayerMovementController;

class AIFireBrain : public engine::Behaviour {
    ENGINE_COMPONENT(AIFireBrain, engine::Behaviour)

public:
    // `isFiringNow`, and the burst sequence started and stored while the gun is active.
    void StartFiring();
    // The enemy's death: a stored sequence stops for good, the shooting layer goes out.
    // `isFiringNow` stays set, so the brain never restarts the gun.
    void ExitSequences();
    // At `tauntChance`, a random one of `tauntAudioClips` on `tauntAudioSource`.
    void PlayTaunt();
    void DelayedFiringSequence();
    engine::Routine BurstSequences();

    bool isLauncherEnemy = false;
    bool isRoboBullet = false;
    float burstWait = 0.0f;  // pause before each burst, s
    float fireRate = 0.1f;   // seconds between shots, drawn per sequence
    float minfireRate = 0.065f, maxfireRate = 0.12f;
    float Error = 1.0f;
    float _additionalError = 0.1f;
    float _errorMultiplier = 0.1f;
    int minBurstSequences = 1, maxBursetSequences = 2;  // bursts per sequence, the upper bound excluded
    float FireTime = 5.0f;  // length of a burst, s, drawn per sequence
    float minFireTime = 0.5f, maxFireTime = 1.25f;
    float burstEndwait = 2.0f;  // pause after a burst, s, drawn per sequence
    float minburstEndwait = 0.5f, maxburstEndwait = 1.0f;
    float bulletForce = 300.0f;  // bullet or rocket speed
    float damage = 5.0f;
    float reloadTime = 1.0f;  // seconds a reload of the brain lasts
    engine::Ref<engine::Transform> rayDirection;  // the muzzle
    bool isContinuousFiring = false;  // without it only the first burst is ever fired
    engine::Vector3 aimOffset;        // Euler degrees in the shot's own frame
    engine::Ref<engine::ParticleSystem> shootParticle;
    engine::AudioClip shootSound;
    bool isFiringNow = false;  // a burst sequence has been started
    engine::Ref<::AIBrain> AIBrain;  // set by the designer or found upwards at start
    engine::Ref<PlayerMovementController> playerMovementController;
    float tauntChance = 0.0f;
    engine::Ref<engine::AudioSource> tauntAudioSource;
    std::vector<engine::AudioClip> tauntAudioClips;
    engine::RoutineHandle burstSequencesRoutine;
    engine::EventList<> onStartFiring;  // raised on every shot
    bool executingFireSequence = false;  // a burst is running or about to

    float elapsedFireTime = 0.0f;  // of the running burst

protected:
    void onStart() override;
    void onFrame() override;

private:
    void Shoot();
    void PlayFiring(bool firing);
    float CheckedRate(float rate);

    bool reportedMuzzle = false, reportedRate = false;
};
