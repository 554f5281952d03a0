/*
 * Adds shake to a camera as an offset on its local pose. Each late frame takes back the last
 * offset, advances the bursts and the sustained shake, then applies their sum and remembers the
 * resulting pose. One instance is shared, and SustainedShake switches the sustained part on and
 * off through it.
 */
#include "engine/kits/shake/camera_shake.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/smooth_noise.h"
#include "engine/math/quaternion.h"

ENGINE_FIELDS(engine::CameraShake, seed, positionInfluence, rotationInfluence)
ENGINE_FIELDS(engine::SustainedShake, magnitude, roughness, returnToRest, restSeconds)
// After the camera director, which puts the camera at the live virtual camera's pose.
ENGINE_EXECUTION_ORDER(engine::CameraShake, 9600)

namespace engine {
namespace {

CameraShake*& shared() {
    static CameraShake* s = nullptr;
    return s;
}
void forgetShared() { shared() = nullptr; }
ON_ENGINE_RESET(forgetShared)

}  // namespace

CameraShake* CameraShake::instance() { return shared(); }

void CameraShake::onWake() {
    // The bursts take their seed here, so a later change of `seed` reaches only the sustained
    // noise.
    shaker = CameraShaker(seed);
    // The first one to wake is shared; others leave it in place.
    if (!shared()) shared() = this;
}

void CameraShake::onDestroy() {
    if (shared() == this) shared() = nullptr;
}

// Without this a disabled component would leave the camera displaced.
void CameraShake::onDisable() { takeBackOffset(); }

void CameraShake::burst(float magnitude, float roughness, float fadeIn, float fadeOut) {
    shaker.burst(magnitude, roughness, fadeIn, fadeOut);
}

void CameraShake::setSustained(float magnitude, float roughness) {
    sustainedMagnitude = std::max(magnitude, 0.0f);
    sustainedRoughness = std::max(roughness, 0.0f);
    sustainedTarget = 1.0f;
    sustainedLevel = 1.0f;
    // Cancels an ease still running from an earlier release.
    easeRate = 0.0f;
}

void CameraShake::releaseSustained(float easeSeconds) {
    sustainedTarget = 0.0f;
    // The rate covers the whole level, so 0.5 seconds gives 2 per second, and a 0.1 second frame
    // lowers the level from 1 to 0.8.
    if (easeSeconds > 0.0f) easeRate = 1.0f / easeSeconds;
    else sustainedLevel = 0.0f;
}

void CameraShake::takeBackOffset() {
    Transform& t = transform();
    // Someone else placed the camera since our last offset (a director, a follow script): that
    // pose is the new rest, there is nothing to take back.
    const bool untouched = t.localPosition() == leftPosition && t.localRotation() == leftRotation;
    if (untouched)
        t.setLocalPositionAndRotation(t.localPosition() - appliedPosition,
                                      t.localRotation() * Quaternion::inverse(Quaternion::fromEuler(appliedRotation)));
    // Cleared so that a second call, such as a late frame after a disable, has nothing to
    // subtract.
    appliedPosition = appliedRotation = Vector3::zero();
}

void CameraShake::onLateFrame() {
    takeBackOffset();
    const float dt = frameTime();
    // Copied each frame, so changes to the influences act at once.
    shaker.positionInfluence = positionInfluence;
    shaker.rotationInfluence = rotationInfluence;
    shaker.update(dt);
    Vector3 position = shaker.positionOffset();
    Vector3 rotation = shaker.rotationOffset();

    if (sustainedLevel > sustainedTarget) sustainedLevel = std::max(sustainedTarget, sustainedLevel - easeRate * dt);
    if (sustainedLevel > 0.0f && sustainedMagnitude > 0.0f) {
        sustainedClock += dt;
        const float x = sustainedRoughness > 0.0f ? sustainedClock * sustainedRoughness : 0.5f;
        const float amount = sustainedMagnitude * sustainedLevel;
        // Position and rotation use different noise seeds, 38 and 39 for seed 1, so they don't
        // move in step.
        position += Vector3::scale(smoothNoise3(seed * 31 + 7, x), positionInfluence) * amount;
        rotation += Vector3::scale(smoothNoise3(seed * 31 + 8, x), rotationInfluence) * amount;
    }

    Transform& t = transform();
    // The rotation is multiplied on the right, and taking it back relies on that: the inverse must
    // go on the same side.
    t.setLocalPositionAndRotation(t.localPosition() + position, t.localRotation() * Quaternion::fromEuler(rotation));
    appliedPosition = position;
    appliedRotation = rotation;
    leftPosition = t.localPosition();
    leftRotation = t.localRotation();
}

void SustainedShake::onEnable() {
    // Looked up once, on enabling, so the shared instance must be awake by then.
    if (CameraShake* s = CameraShake::instance()) s->setSustained(magnitude, roughness);
}

void SustainedShake::onDisable() {
    if (CameraShake* s = CameraShake::instance()) s->releaseSustained(returnToRest ? restSeconds : 0.0f);
}

}  // namespace engine
