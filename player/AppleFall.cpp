/*
 * Drops a hanging prop on its first hit, with the body's gravity flag as the only record that it
 * has fallen.
 */
#include "player/AppleFall.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

ENGINE_METHODS(AppleFall, ApplyDamage)

void AppleFall::onStart() { myTransform = transform(); }

void AppleFall::ApplyDamage(float) {
    engine::RigidBody* body = object().find<engine::RigidBody>();
    if (!body || body->useGravity()) return;
    if (engine::AudioSource* drop = object().find<engine::AudioSource>()) {
        const float scale = engine::timeScale();
        // Pitch follows the time scale: at 0.1 it lies between 0.075 and 0.1.
        drop->setPitch(engine::Random::range(0.75f * scale, scale));
        drop->play();
    }
    body->setUseGravity(true);
}
