#pragma once
// A tiny fixed generator for test and benchmark fixtures: the same values on every run and every
// machine, independent of the engine's seeded random state.
#include <cstdint>

namespace engine::test {

struct Lcg {
    std::uint32_t s;
    // In [0, 1).
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    // In [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

}  // namespace engine::test
