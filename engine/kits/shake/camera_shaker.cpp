/*
 * Keeps a list of running bursts and sums them into one position and one rotation offset. Each
 * update ages a burst, scales smooth noise by its envelope and drops it when its fades are over.
 */
#include "engine/kits/shake/camera_shaker.h"

#include <algorithm>

#include "engine/kits/cameras/smooth_noise.h"

namespace engine {

CameraShaker::CameraShaker(std::uint64_t seed) : nextSeed(seed * 0x9e3779b97f4a7c15ull + 1) { bursts.reserve(16); }

float CameraShaker::envelope(float age, float fadeIn, float fadeOut) {
    if (age < 0.0f) return 0.0f;
    // With fades of 0.1 and 0.4, age 0.05 gives 0.5, age 0.3 gives 0.5 again and age 0.5 gives 0.
    // A zero fade-in never reaches this division.
    if (age < fadeIn) return age / fadeIn;
    const float falling = age - std::max(fadeIn, 0.0f);
    if (fadeOut <= 0.0f) return falling <= 0.0f ? 1.0f : 0.0f;
    return falling >= fadeOut ? 0.0f : 1.0f - falling / fadeOut;
}

void CameraShaker::burst(float magnitude, float roughness, float fadeIn, float fadeOut) {
    if (magnitude <= 0.0f) return;
    bursts.push_back({magnitude, std::max(roughness, 0.0f), std::max(fadeIn, 0.0f), std::max(fadeOut, 0.0f), 0.0f, nextSeed});
    // Steps the seed so that the next burst gets its own noise.
    nextSeed = nextSeed * 6364136223846793005ull + 1442695040888963407ull;
}

void CameraShaker::update(float dt) {
    // Offsets are rebuilt from zero, not accumulated across frames.
    position = Vector3::zero();
    rotation = Vector3::zero();
    for (auto& b : bursts) {
        b.age += dt;
        const float amount = b.magnitude * envelope(b.age, b.fadeIn, b.fadeOut);
        if (amount <= 0.0f) continue;
        // Roughness 0 samples the noise at one fixed, non-whole point: a constant offset.
        const float x = b.roughness > 0.0f ? b.age * b.roughness : 0.5f;
        const Vector3 n = smoothNoise3(b.seed, x);
        position += Vector3::scale(n, positionInfluence) * amount;
        rotation += Vector3::scale(smoothNoise3(b.seed ^ 0x5bd1e995ull, x), rotationInfluence) * amount;
    }
    // The age test keeps a burst with no fades until time has moved, even through an update with
    // `dt` 0.
    bursts.erase(std::remove_if(bursts.begin(), bursts.end(),
                                [](const Burst& b) { return b.age >= b.fadeIn + b.fadeOut && b.age > 0.0f; }),
                 bursts.end());
}

void CameraShaker::clear() {
    bursts.clear();
    position = rotation = Vector3::zero();
}

}  // namespace engine
