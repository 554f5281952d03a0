/*
 * Out-of-line vector operations: those that need a square root, trigonometry or a guard against
 * degenerate lengths. Interpolation and turning split a vector into length and direction, handle
 * each separately and multiply them back together. Inputs too short to have a direction take an
 * early exit, so no division by zero occurs in them. Angles are returned in degrees, but
 * rotateTowards takes radians.
 */
#include "engine/math/mathf.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

namespace {
// Below this length the direction is mostly rounding noise, so it counts as none.
constexpr float kNormalizeEpsilon = 1e-5f;
// Compared with the product of two squared lengths, not with a length: two vectors of length 1e-4
// give 1e-16 and so an angle of 0, although each can still be normalized.
constexpr float kAngleEpsilon = 1e-15f;
}  // namespace

// ---------------------------------------------------------------- Vector2

Vector2 Vector2::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector2::distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

Vector2 Vector2::lerp(Vector2 a, Vector2 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }

Vector2 Vector2::moveTowards(Vector2 current, Vector2 target, float maxDistance) {
    const Vector2 d = target - current;
    const float sqr = d.sqrMagnitude();
    // The zero test prevents 0 / 0 below. Squaring would lose the sign of a negative maxDistance,
    // so that case skips the arrival test and steps away from the target: from (0, 0) towards (10,
    // 0) by -1 gives (-1, 0).
    if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(sqr) * maxDistance;
}

Vector2 Vector2::clampMagnitude(Vector2 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    // The square root is taken only when shortening is needed: (3, 4) limited to 2 becomes (1.2,
    // 1.6).
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector2 Vector2::reflect(Vector2 direction, Vector2 normal) {
    // Subtracts the component along normal twice, which is a mirror image only for a unit normal:
    // (1, -1) off (0, 1) gives (1, 1).
    return direction - 2.0f * dot(direction, normal) * normal;
}

float Vector2::angle(Vector2 from, Vector2 to) {
    const float product = from.sqrMagnitude() * to.sqrMagnitude();
    if (product < kAngleEpsilon) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN.
    const float c = mathf::clamp(dot(from, to) / std::sqrt(product), -1.0f, 1.0f);
    return std::acos(c) * mathf::rad2Deg;
}

float Vector2::signedAngle(Vector2 from, Vector2 to) {
    const float a = angle(from, to);
    // The sign comes from the Z of the cross product. Exactly opposite vectors give 0 there and so
    // +180.
    return (from.x * to.y - from.y * to.x) >= 0.0f ? a : -a;
}

// ---------------------------------------------------------------- Vector3

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector3::distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

Vector3 Vector3::lerp(Vector3 a, Vector3 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }

Vector3 Vector3::slerp(Vector3 a, Vector3 b, float t) {
    t = mathf::clamp01(t);
    const float ma = a.magnitude();
    const float mb = b.magnitude();
    // With no direction to turn from or to, blend in a straight line.
    if (ma < kNormalizeEpsilon || mb < kNormalizeEpsilon) return lerpUnclamped(a, b, t);
    const Vector3 ua = a / ma;
    const Vector3 ub = b / mb;
    const float c = mathf::clamp(dot(ua, ub), -1.0f, 1.0f);
    const float theta = std::acos(c) * t;
    Vector3 dir;
    // Within about 1.8 degrees the perpendicular part is too small to normalize accurately, and a
    // straight blend is practically the same arc.
    if (c > 0.9995f) {
        dir = lerpUnclamped(ua, ub, t).normalized();
    } else {
        // Removing the part along ua leaves a vector at right angles to it, so the cosine and sine
        // below trace a unit circle from ua towards ub.
        Vector3 ortho = ub - ua * c;
        // up() replaces right() when ua runs close to the X axis, as the cross product would
        // otherwise vanish.
        if (ortho.sqrMagnitude() < 1e-12f) {
            // Opposite directions: any perpendicular plane will do.
            ortho = cross(ua, std::fabs(ua.x) < 0.9f ? right() : up());
        }
        ortho = ortho.normalized();
        dir = ua * std::cos(theta) + ortho * std::sin(theta);
    }
    // Length blends on its own: from 2 to 4 at t 0.25 it is 2.5.
    return dir * (ma + (mb - ma) * t);
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDistance) {
    const Vector3 d = target - current;
    const float sqr = d.sqrMagnitude();
    if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(sqr) * maxDistance;
}

Vector3 Vector3::rotateTowards(Vector3 current, Vector3 target, float maxRadians,
                               float maxMagnitudeDelta) {
    const float mc = current.magnitude();
    const float mt = target.magnitude();
    if (mc < kNormalizeEpsilon || mt < kNormalizeEpsilon) {
        return moveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 uc = current / mc;
    const Vector3 ut = target / mt;
    const float c = mathf::clamp(dot(uc, ut), -1.0f, 1.0f);
    const float full = std::acos(c);
    // Only the upper end is capped, so a negative maxRadians turns away from the target.
    const float turn = mathf::min(full, maxRadians);
    // Kept when the whole turn fits, so the result lands exactly on the target direction.
    Vector3 dir = ut;
    if (turn < full) {
        Vector3 ortho = ut - uc * c;
        if (ortho.sqrMagnitude() < 1e-12f) ortho = cross(uc, std::fabs(uc.x) < 0.9f ? right() : up());
        ortho = ortho.normalized();
        dir = uc * std::cos(turn) + ortho * std::sin(turn);
    }
    return dir * mathf::moveTowards(mc, mt, maxMagnitudeDelta);
}

Vector3 Vector3::clampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector3 Vector3::project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-12f) return zero();
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 = 1.5 and so (3, 0, 0).
    return onNormal * (dot(v, onNormal) / sqr);
}

// A zero planeNormal projects to zero and leaves v unchanged.
Vector3 Vector3::projectOnPlane(Vector3 v, Vector3 planeNormal) { return v - project(v, planeNormal); }

Vector3 Vector3::reflect(Vector3 direction, Vector3 normal) {
    return direction - 2.0f * dot(direction, normal) * normal;
}

float Vector3::angle(Vector3 from, Vector3 to) {
    const float product = from.sqrMagnitude() * to.sqrMagnitude();
    if (product < kAngleEpsilon) return 0.0f;
    const float c = mathf::clamp(dot(from, to) / std::sqrt(product), -1.0f, 1.0f);
    return std::acos(c) * mathf::rad2Deg;
}

float Vector3::signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float a = angle(from, to);
    // Only the sign of the dot product matters, so axis may have any length; a zero result counts
    // as positive.
    return dot(axis, cross(from, to)) >= 0.0f ? a : -a;
}

Vector3 Vector3::smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    // Written as a negation so that NaN also leaves current and velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    // Keeps omega finite for a zero or negative smoothTime.
    smoothTime = mathf::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: at x = 1 it gives 1 / 2.715, about 0.368. It stays
    // between 0 and 1 for positive x, so long steps do not blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 goal = target;
    // Limiting the gap limits the speed; an infinite maxSpeed leaves it whole.
    const Vector3 change = clampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 limitedTarget = current - change;
    // Must use the incoming velocity, so it comes before the update below.
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = limitedTarget + (change + temp) * decay;
    // Passed the goal: stop on it.
    if (dot(goal - current, output - goal) > 0.0f) {
        output = goal;
        // Leftover speed would carry the next call past the goal.
        velocity = zero();
    }
    return output;
}

// ---------------------------------------------------------------- Vector4

Vector4 Vector4::normalized() const {
    // w counts towards the length here; this is not a division by w.
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

Vector4 Vector4::lerp(Vector4 a, Vector4 b, float t) {
    t = mathf::clamp01(t);
    return a + (b - a) * t;
}

}  // namespace engine
