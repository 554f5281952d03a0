#pragma once

#include <cmath>
#include <limits>

// Scalar helpers shared by gameplay and engine code. Angles are in degrees.
namespace engine::mathf {

inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float deg2Rad = pi / 180.0f;
inline constexpr float rad2Deg = 180.0f / pi;
inline constexpr float infinity = std::numeric_limits<float>::infinity();
// Smallest positive float; "is it different from zero at all".
inline constexpr float epsilon = std::numeric_limits<float>::denorm_min();

constexpr float abs(float v) { return v < 0.0f ? -v : v; }
constexpr float min(float a, float b) { return a < b ? a : b; }
constexpr float max(float a, float b) { return a > b ? a : b; }
constexpr int min(int a, int b) { return a < b ? a : b; }
constexpr int max(int a, int b) { return a > b ? a : b; }

// Sign of v, with zero counting as positive.
constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

// t is clamped to [0, 1].
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
    return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}

// Steps current towards target by at most maxDelta, never past it.
constexpr float moveTowards(float current, float target, float maxDelta) {
    if (abs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

inline float floor(float v) { return std::floor(v); }
inline float ceil(float v) { return std::ceil(v); }
inline float truncate(float v) { return std::trunc(v); }
inline int floorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int ceilToInt(float v) { return static_cast<int>(std::ceil(v)); }

// Rounds to the nearest integer; exact halves go to the even neighbour (0.5 -> 0, 1.5 -> 2,
// -1.5 -> -2). Independent of the floating-point rounding mode.
float round(float v);
int roundToInt(float v);

// Wraps t into [0, length) (negative values wrap from the top).
float repeat(float t, float length);
// Bounces t back and forth between 0 and length.
float pingPong(float t, float length);

// Shortest signed difference from current to target, in (-180, 180].
float deltaAngle(float current, float target);
// Interpolates angles the shortest way round; t is clamped to [0, 1].
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);

// Hermite ease between from and to; t clamped to [0, 1].
float smoothStep(float from, float to, float t);

// Critically damped spring towards target. `velocity` is the caller's state between calls,
// `smoothTime` roughly the time to reach the target, `deltaTime` the step (usually the frame
// time). Never overshoots the target; a step of zero leaves everything unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime,
                 float deltaTime, float maxSpeed = infinity);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = infinity);

// True when a and b are equal up to float precision at their magnitude.
bool approximately(float a, float b);

}  // namespace engine::mathf

namespace engine {
// The helpers are reachable both as engine::mathf::clamp and engine::clamp.
using namespace mathf;
}  // namespace engine
