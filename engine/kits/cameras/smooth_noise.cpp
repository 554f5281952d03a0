/*
 * Hashes the seed and each whole number into a slope, then blends the two slopes around x, so no
 * table or state is kept.
 */
#include "engine/kits/cameras/smooth_noise.h"

#include <cmath>

namespace engine {
namespace {

std::uint64_t mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float gradient(std::uint64_t seed, std::int64_t i) {
    const std::uint64_t h = mix(seed ^ mix(static_cast<std::uint64_t>(i)));
    // The top 24 bits fit a float exactly, so the result never rounds up to 1.
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24) * 2.0f - 1.0f;  // [-1, 1)
}

}  // namespace

float smoothNoise(std::uint64_t seed, float x) {
    const float cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const float f = x - cell;
    // Runs from 0 to 1 with flat ends, so neighbouring cells join without a kink.
    const float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    const float a = gradient(seed, i) * f;
    const float b = gradient(seed, i + 1) * (f - 1.0f);
    // |a + (b - a) u| stays within 0.5; doubled to fill [-1, 1].
    return 2.0f * (a + (b - a) * u);
}

Vector3 smoothNoise3(std::uint64_t seed, float x) {
    return {smoothNoise(mix(seed + 1), x), smoothNoise(mix(seed + 2), x), smoothNoise(mix(seed + 3), x)};
}

}  // namespace engine
