/*
 * Draws 32-bit numbers from a 64-bit generator and maps them to ints, floats, points and picks.
 * The Random functions share one engine source, so an extra draw anywhere shifts the results that
 * follow, and a replay needs the same calls in the same order. An Rng built without a seed takes
 * two draws from that source and then runs on its own.
 */
#include "engine/core/random.h"

#include "engine/core/log.h"
#include "engine/core/reset.h"

namespace engine {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// Stream of the engine source (any odd increment works; this is PCG's customary default).
constexpr std::uint64_t kEngineIncrement = 1442695040888963407ULL;

Pcg32& engineSource() {
    static Pcg32 source(1);
    return source;
}

int mapRange(Pcg32& gen, int a, int b) {
    // Equal ends return without a draw, so the sequence does not move.
    if (a == b) return a;
    if (a > b) std::swap(a, b);
    // Worked out in 64 bits because b - a can overflow int: from INT_MIN to INT_MAX it is
    // 4294967295, which just fits uint32.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(static_cast<std::int64_t>(a) + gen.bounded(span));
}

}  // namespace

void Pcg32::seed(std::uint64_t seedValue) {
    state_ = 0;
    inc_ = kEngineIncrement;
    next();
    state_ += seedValue;
    next();
}

void Pcg32::seed(std::uint64_t seedValue, std::uint64_t stream) {
    state_ = 0;
    // The increment has to be odd for the generator to reach its full period. Stream 54 becomes
    // 109; the top bit of stream is shifted out.
    inc_ = (stream << 1u) | 1u;
    next();
    state_ += seedValue;
    next();
}

std::uint32_t Pcg32::next() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // With rot 0 a plain 32 - rot would shift by 32, which is undefined; the mask turns that into
    // 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint32_t Pcg32::bounded(std::uint32_t bound) {
    if (bound == 0) return 0;
    // Reject the few low values that would make the modulo uneven.
    const std::uint32_t threshold = (0u - bound) % bound;
    // For bound 100 the threshold is 2^32 mod 100 = 96: draws 0 to 95 are thrown away, and the
    // number of values left is a multiple of 100. A power of two gives 0 and rejects nothing.
    for (;;) {
        const std::uint32_t r = next();
        if (r >= threshold) return r % bound;
    }
}

float unitFromBits(std::uint32_t bits) {
    // Top 24 bits over 2^24 - 1, divided in double and rounded once: 0 and 1 both possible,
    // and everything below the top value stays below 1.
    return static_cast<float>(static_cast<double>(bits >> 8u) / 16777215.0);
}

void Random::seed(std::uint64_t seedValue) { engineSource().seed(seedValue); }

std::uint64_t Random::state() { return engineSource().state(); }

// state() leaves out the increment, which is this same constant whatever the seed.
void Random::setState(std::uint64_t state) { engineSource().setState(state, kEngineIncrement); }

std::uint32_t Random::nextBits() { return engineSource().next(); }

int Random::range(int a, int b) { return mapRange(engineSource(), a, b); }

float Random::range(float a, float b) {
    const float t = value();
    // The ends are returned as given, since a + (b - a) * t can round to a value next to b.
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return a + (b - a) * t;
}

float Random::value() { return unitFromBits(engineSource().next()); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, so x, y and z take their draws in a fixed order. About
        // half the tries fall outside the sphere and cost three draws each.
        const Vector3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    // Rejection keeps it free of trigonometry, whose last bits vary between libraries.
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float sqr = p.sqrMagnitude();
        // Points within 0.01 of the centre are drawn again, which keeps the divisor away from
        // zero.
        if (sqr > 1e-4f) return p / std::sqrt(sqr);
    }
}

std::optional<std::size_t> Random::pickIndex(std::size_t count) {
    if (count == 0) {
        logWarning("Random pick from an empty list");
        return std::nullopt;
    }
    return engineSource().bounded(static_cast<std::uint32_t>(count));
}

void Random::resetForTests() { seed(1); }

ON_ENGINE_RESET(Random::resetForTests)

namespace {
std::uint64_t seedFromEngine() {
    // Two statements fix which draw becomes the high half; inside one expression the order would
    // be open.
    const std::uint64_t hi = Random::nextBits();
    const std::uint64_t lo = Random::nextBits();
    return (hi << 32u) | lo;
}
}  // namespace

Rng::Rng() : gen_(seedFromEngine()) {}

double Rng::nextDouble() {
    const std::uint64_t hi = gen_.next();
    const std::uint64_t lo = gen_.next();
    // Keeps the top 53 bits, as many as a double holds exactly. The largest result is (2^53 - 1) /
    // 2^53, still below 1.
    const std::uint64_t bits53 = ((hi << 32u) | lo) >> 11u;
    return static_cast<double>(bits53) * (1.0 / 9007199254740992.0);
}

int Rng::nextInt(int a, int b) { return mapRange(gen_, a, b); }

}  // namespace engine
