#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// PCG32 (XSH-RR output over a 64-bit LCG). Our own implementation, so sequences are the same
// on every compiler and library.
class Pcg32 {
public:
    Pcg32() { seed(1); }
    explicit Pcg32(std::uint64_t seedValue) { seed(seedValue); }
    Pcg32(std::uint64_t seedValue, std::uint64_t stream) { seed(seedValue, stream); }

    // Seeds on the default stream.
    void seed(std::uint64_t seedValue);
    // Seeds on one of 2^63 independent streams.
    void seed(std::uint64_t seedValue, std::uint64_t stream);
    std::uint32_t next();

    // The whole generator state (the stream is part of it), for saving and restoring.
    std::uint64_t state() const { return state_; }
    std::uint64_t increment() const { return inc_; }
    void setState(std::uint64_t state, std::uint64_t increment) { state_ = state; inc_ = increment | 1u; }

    // Uniform in [0, bound) without modulo bias; bound 0 gives 0.
    std::uint32_t bounded(std::uint32_t bound);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

// Maps 32 random bits onto [0, 1] so that both 0 and 1 occur (24-bit resolution).
float unitFromBits(std::uint32_t bits);

// The one engine-wide random source. Everything random in a run draws from here (directly or
// through an Rng seeded from it), so a run is reproducible from its seed.
class Random {
public:
    static void seed(std::uint64_t seedValue);
    // Savable state: restoring it replays the same draws.
    static std::uint64_t state();
    static void setState(std::uint64_t state);

    static std::uint32_t nextBits();
    // Whole number in [a, b); a == b gives a; a > b is read as [b, a).
    static int range(int a, int b);
    // Float in [a, b], both ends reachable.
    static float range(float a, float b);
    // Float in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();

    // A uniformly chosen element, or none (with a warning) for an empty range.
    template <std::ranges::random_access_range R>
    static auto pick(R&& items) -> std::optional<std::ranges::range_value_t<R>>;
    // Index of a uniformly chosen element, or none (with a warning) when count is 0.
    static std::optional<std::size_t> pickIndex(std::size_t count);
    // Fisher-Yates shuffle in place.
    template <std::ranges::random_access_range R>
    static void shuffle(R&& items);

    // Seeded with 1, as at process start.
    static void resetForTests();
};

// A separate sequence owned by one record (a spawner, a wave), seeded from the engine source
// unless given a seed.
class Rng {
public:
    Rng();  // seeded from Random
    explicit Rng(std::uint64_t seedValue) : gen_(seedValue) {}

    // In [0, 1), 53-bit resolution.
    double nextDouble();
    // In [a, b); a == b gives a; a > b is read as [b, a).
    int nextInt(int a, int b);
    // In [0, n); n <= 0 gives 0.
    int nextInt(int n) { return n > 0 ? nextInt(0, n) : 0; }

    std::uint64_t state() const { return gen_.state(); }
    void setState(std::uint64_t state) { gen_.setState(state, gen_.increment()); }

private:
    Pcg32 gen_;
};

template <std::ranges::random_access_range R>
auto Random::pick(R&& items) -> std::optional<std::ranges::range_value_t<R>> {
    const auto index = pickIndex(static_cast<std::size_t>(std::ranges::size(items)));
    if (!index) return std::nullopt;
    return std::ranges::begin(items)[static_cast<std::ptrdiff_t>(*index)];
}

template <std::ranges::random_access_range R>
void Random::shuffle(R&& items) {
    auto first = std::ranges::begin(items);
    const auto n = static_cast<int>(std::ranges::size(items));
    for (int i = n - 1; i > 0; --i) {
        const int j = range(0, i + 1);
        using std::swap;
        swap(first[i], first[j]);
    }
}

}  // namespace engine
