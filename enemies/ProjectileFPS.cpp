/*
 * Flies a pooled bullet by adding up the length covered each frame, with no collision test on the
 * way. Enabling the object starts a flight with fresh counters; arrival or old age ends it through
 * RePoolMe, which switches the object off for reuse. A launcher takes its push while being
 * enabled, so `Speed` has to be set before that.
 */
#include "enemies/ProjectileFPS.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/LocationDamage.h"
#include "missions/BodyPartHealth.h"
#include "missions/ImpactInteractable.h"
#include "player/FPSPlayer.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(ProjectileFPS, LaunchMissile, RePoolMe)
ENGINE_FIELDS(ProjectileFPS, Speed, Distance, Target, projectileLaunchSounds, audioSource, _path, ended, isLauncher,
              destroyTime, distanceThreshold, elapsedTime)

void ProjectileFPS::onEnable() {
    ended = false;
    elapsedTime = 0.0f;
    _path = 0.0f;
    if (!audioSource) audioSource = find<engine::AudioSource>();
    if (isLauncher) LaunchMissile();
    // The emptiness test comes first, so `pick` is not called on an empty list.
    if (!projectileLaunchSounds.empty() && engine::Random::value() <= 0.2f)
        PlayAudioAtPos::PlayClipAt(*engine::Random::pick(projectileLaunchSounds), transform().position(), 1.0f, 1.0f,
                                   1.0f, 0.0f, 30.0f);
}

void ProjectileFPS::LaunchMissile() {
    if (engine::RigidBody* body = find<engine::RigidBody>())
        body->push(transform().forward() * Speed, engine::ForceKind::Impulse);
}

void ProjectileFPS::RePoolMe() {
    ended = false;
    Target = nullptr;
    elapsedTime = 0.0f;
    onBulletReachEvent = Reach{};
    object().setActive(false);
    _path = 0.0f;
}

void ProjectileFPS::onFrame() {
    const float dt = engine::frameTime();
    elapsedTime += dt;
    if (elapsedTime >= destroyTime) {
        // Gone for this frame too: it neither moves on nor arrives.
        RePoolMe();
        return;
    }
    if (isLauncher) return;
    const float step = Speed * dt;
    transform().translate(engine::Vector3::forward() * step);
    _path += step;
    // With `Distance` 10, `Speed` 120 and frames of 1/60 s, steps of 2 pass the bound of 9 in the
    // fifth frame.
    if (_path >= Distance - distanceThreshold && !ended) {
        ended = true;
        // Has to run before RePoolMe, which clears the arrival record.
        AIAttackBrainController::BulletReached(*this);
        RePoolMe();
    }
}
