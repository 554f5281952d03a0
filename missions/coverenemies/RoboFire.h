#pragma once
// The gun of robot-like enemies: fixed timings, bursts without end while it is active. It starts
// firing when it starts, and scene events may start a second, stoppable sequence. Its shots come
// from the enemy-bullet pool and hurt the cover player through his health.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine
class AIBrain;

class RoboFire : public engine::Behaviour {
    ENGINE_COMPONENT(RoboFire, engine::Behaviour)

public:
    // `isFiringNow`, and a sequence started and stored in `burstSequencesRoutine`.
    void StartFiring();
    // Stops the stored sequence (the one started at start keeps going), clears
    // `executingFireSequence` and takes the shooting layer out, each where there is one.
    void ExitSequences();
    // The final bullet flies: marker and highlight off.
    void DisableHud();
    // Zoomed out (false): the marker shows and the highlight hides; zoomed in changes nothing.
    void OnZoomedInOut(bool status);
    engine::Routine BurstSequences();

    float burstWait = 0.0f;
    float fireRate = 0.1f;
    float Error = 1.0f;
    float _additionalError = 0.1f;
    float _errorMultiplier = 0.1f;
    int minBurstSequences = 1, maxBursetSequences = 2;  // the upper bound excluded
    float FireTime = 5.0f;
    float burstEndwait = 2.0f;
    float bulletForce = 300.0f;
    float damage = 5.0f;
    float reloadTime = 1.0f;
    engine::Ref<engine::Transform> rayDirection;  // the muzzle
    bool isContinuousFiring = false;  // without it only the first burst is fired
    engine::Vector3 aimOffset;        // Euler degrees in the shot's own frame
    engine::Ref<engine::ParticleSystem> shootParticle;
    engine::AudioClip shootSound;
    bool isFiringNow = false;
    engine::Ref<::AIBrain> AIBrain;
    engine::RoutineHandle burstSequencesRoutine;
    bool executingFireSequence = false;
    engine::Ref<engine::SceneObject> hudNavigationPivot, playerFocusEffect;
    engine::EventList<> OnFire;  // raised on every shot

    float elapsedFireTime = 0.0f;  // of the running burst

protected:
    void onStart() override;

private:
    void Shoot();

    bool reportedMuzzle = false, reportedRate = false;
};
