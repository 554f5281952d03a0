#pragma once
#include <cstdint>

#include "engine/math/vector3.h"

namespace engine {

// Seeded one-dimensional gradient noise in [-1, 1]: smooth, zero at whole numbers, the same
// values for the same seed on every run.
float smoothNoise(std::uint64_t seed, float x);
// Three independent channels of the same noise (one seed each, derived from `seed`).
Vector3 smoothNoise3(std::uint64_t seed, float x);

}  // namespace engine
