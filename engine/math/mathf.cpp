/*
 * Rounding, wrapping, angle and smoothing helpers for floats. The angle functions build on repeat:
 * deltaAngle wraps a difference into one turn, and lerpAngle, moveTowardsAngle and smoothDampAngle
 * use it to go the short way round. Their results are not wrapped afterwards, so they can leave
 * 0..360. Nothing is kept between calls; a spring's velocity lives with the caller.
 */
#include "engine/math/mathf.h"

namespace engine::mathf {

float round(float v) {
    if (!std::isfinite(v)) return v;
    const float lower = std::floor(v);
    const float diff = v - lower;
    if (diff < 0.5f) return lower;
    if (diff > 0.5f) return lower + 1.0f;
    // Exact half: pick the even one of lower and lower + 1.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int roundToInt(float v) { return static_cast<int>(round(v)); }

float repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    const float r = t - std::floor(t / length) * length;
    // Float error can land exactly on `length` for tiny negative t; keep the range half-open.
    if (r >= length) return 0.0f;
    return clamp(r, 0.0f, length);
}

float pingPong(float t, float length) {
    const float r = repeat(t, length * 2.0f);
    // Folds a period of twice the length: t = 3 with length 2 stays 3, and 2 - |3 - 2| gives 1.
    return length - abs(r - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // The upper half of the turn is shorter backwards: 270 becomes -90, while exactly 180 stays.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Rational approximation of exp(-x); it stays between 0 and 1 however long the step is.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float goal = target;
    // Capping the remaining distance caps the speed: with maxSpeed 10 and smoothTime 0.5 the
    // spring pulls from at most 5 units away.
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    const float limitedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = limitedTarget + (change + temp) * decay;
    // Arrived or passed: stop exactly on the target.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = (output - goal) / deltaTime;
    }
    return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

bool approximately(float a, float b) {
    // The absolute floor lets two zeros compare equal, since the relative bound is then 0 and the
    // test is strict.
    return abs(b - a) < max(1e-6f * max(abs(a), abs(b)), epsilon * 8.0f);
}

}  // namespace engine::mathf
