#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

// Bursts of smooth noise added together: each rises linearly over its fade-in, then falls over
// its fade-out (a zero fade is a step). The offsets are a camera's local position and rotation
// (degrees) offsets, scaled by the influences. Deterministic from the seed.
class CameraShaker {
public:
    explicit CameraShaker(std::uint64_t seed = 1);

    // Roughness is the noise frequency (0: a constant offset for the burst's life).
    void burst(float magnitude, float roughness, float fadeIn, float fadeOut);
    // Advances every burst by `dt` (scaled seconds) and recomputes the offsets.
    void update(float dt);

    Vector3 positionOffset() const { return position; }
    Vector3 rotationOffset() const { return rotation; }
    int activeBursts() const { return static_cast<int>(bursts.size()); }
    void clear();

    Vector3 positionInfluence{0.15f, 0.15f, 0.15f};
    Vector3 rotationInfluence{1.0f, 1.0f, 1.0f};

    // The envelope of one burst at `age` seconds: 0 before it starts and after it ends.
    static float envelope(float age, float fadeIn, float fadeOut);

private:
    struct Burst {
        float magnitude, roughness, fadeIn, fadeOut;
        float age;
        std::uint64_t seed;
    };
    std::vector<Burst> bursts;
    std::uint64_t nextSeed;
    Vector3 position, rotation;
};

}  // namespace engine
