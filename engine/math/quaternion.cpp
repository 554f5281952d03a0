/*
 * Converts rotations between quaternions, Euler angles, axis and angle, and pairs of directions,
 * and blends between them. Since q and -q are the same rotation, the measuring and blending code
 * picks the sign that gives the shorter turn. Degenerate input, such as a zero axis or a zero
 * quaternion, yields the identity or zero angles in place of a division by zero. lookRotation goes
 * through fromBasis, or through fromToRotation when the up vector is no help.
 */
#include "engine/math/quaternion.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Degrees into [0, 360).
float wrapDegrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -10 is still -10 here and becomes 350.
    if (r < 0.0f) r += 360.0f;
    // A tiny negative value plus 360 can round to 360 itself, which lies outside the range.
    if (r >= 360.0f) r = 0.0f;
    return r;
}

// Quaternion from an orthonormal basis given as the columns of a rotation matrix.
Quaternion fromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes s as four times one component, found from the diagonal, and divides the
    // others by it. Choosing the branch by the diagonal keeps s well away from zero: a half turn
    // about X has trace -1 and m00 = 1, so s = 4 and q = (1, 0, 0, 0).
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Quaternion Quaternion::fromEuler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * mathf::deg2Rad * 0.5f;
    const float hy = yDeg * mathf::deg2Rad * 0.5f;
    const float hz = zDeg * mathf::deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    // The order matters: eulerAngles reads the angles back from the same Y, X, Z product.
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Worked in double: near straight up or down the yaw and roll come from tiny matrix
    // elements, and float rounding there would show as a visibly different rotation.
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    // Too short to normalise, so no direction can be read from it.
    if (n < 1e-12) return Vector3::zero();
    const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    // Elements of the rotation matrix R = Ry * Rx * Rz that the angles are read from:
    // m12 = -sin x, (m10, m11) = cos x (sin z, cos z), (m02, m22) = cos x (sin y, cos y).
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cx = std::sqrt(m10 * m10 + m11 * m11);
    // cx is never negative, so x lands in -90..90 before wrapping, and a steeper pitch comes back
    // in an equivalent form: (100, 0, 0) reads as (80, 180, 180).
    const double ex = std::atan2(-m12, cx);
    double ey, ez;
    if (cx > 1e-7) {
        const double m02 = 2.0 * (qx * qz + qw * qy);
        const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Straight up or down: z and y turn about the same axis; put it all in y.
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double m20 = 2.0 * (qx * qz - qw * qy);
        // At x = 90 the elements depend only on y - z, so y = 30 with z = 10 reads as y = 20.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return {wrapDegrees(static_cast<float>(ex * toDeg)), wrapDegrees(static_cast<float>(ey * toDeg)),
            wrapDegrees(static_cast<float>(ez * toDeg))};
}

Quaternion Quaternion::angleAxis(float angleDeg, Vector3 axis) {
    const float m = axis.magnitude();
    if (m < 1e-6f) return identity();
    const Vector3 u = axis / m;
    const float h = angleDeg * mathf::deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {u.x * s, u.y * s, u.z * s, std::cos(h)};
}

void Quaternion::toAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    // Same rotation with w positive, which keeps the angle within 0..180: w = -0.5 means 240
    // degrees, and flipped it is 120 about the reversed axis.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    // Rounding can push w just past 1, where acos would return NaN.
    const float c = mathf::clamp(q.w, -1.0f, 1.0f);
    angleDeg = 2.0f * std::acos(c) * mathf::rad2Deg;
    const float s = std::sqrt(mathf::max(0.0f, 1.0f - c * c));
    // With almost no turn any axis fits, so a fixed one is returned rather than dividing by a
    // vanishing s.
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) {
        logWarning("Look rotation with a zero forward vector; using identity");
        return identity();
    }
    Vector3 r = Vector3::cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward: no roll is defined, take the shortest turn from +Z.
        return fromToRotation(Vector3::forward(), f);
    }
    r = r.normalized();
    // The given up is only a hint; this perpendicular vector replaces it, because fromBasis needs
    // an orthonormal basis.
    const Vector3 u = Vector3::cross(f, r);
    return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    const float d = Vector3::dot(a, b);
    // Near opposite directions the cross product and 1 + d both approach zero, leaving the formula
    // below nothing to normalise.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
        return angleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::cross(a, b);
    // The cross product has length sin and w is 1 + cos, whose ratio is the tangent of the half
    // angle, so normalising gives the half-angle form without trigonometry. At 90 degrees, 1 and 1
    // become about 0.707 each.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    const float d = mathf::min(std::fabs(dot(a, b)), 1.0f);
    // Unit rotations less than about 0.16 degrees apart count as equal; rotateTowards tests for
    // this exact 0.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * mathf::rad2Deg;
}

Quaternion Quaternion::inverse(Quaternion q) {
    const float n = dot(q, q);
    if (n <= 0.0f) return identity();
    // Dividing by the squared length makes this the inverse for quaternions of other lengths too.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = dot(a, b);
    // A negative dot means the long way round; negating b keeps its rotation and shortens the
    // path.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) is a very small divisor, and over so short an arc the
    // straight blend is close enough.
    if (d > 0.9995f) return lerpUnclamped(a, b, t);
    const float theta = std::acos(mathf::min(d, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    // Blends along the straight line and renormalises, so the turn does not advance quite evenly
    // with t.
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float full = angle(from, to);
    if (full == 0.0f) return to;
    // Share of the whole turn: 90 degrees apart with maxDegrees 30 gives t = 1/3. The cap at 1
    // stops it from passing `to`.
    return slerpUnclamped(from, to, mathf::min(1.0f, maxDegrees / full));
}

}  // namespace engine
