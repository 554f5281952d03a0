#pragma once

#include "engine/math/vector3.h"

namespace engine {

// Unit quaternion rotation. Rotations follow the left-handed frame: a positive turn about +Y
// carries +Z towards +X, a positive turn about +X carries +Z towards -Y. Angles in degrees.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation that turns z degrees about Z, then x about X, then y about Y.
    static Quaternion fromEuler(float xDeg, float yDeg, float zDeg);
    static Quaternion fromEuler(Vector3 euler) { return fromEuler(euler.x, euler.y, euler.z); }
    // Euler angles (as fromEuler takes them), each in [0, 360).
    Vector3 eulerAngles() const;

    // Rotation of angleDeg about axis; identity for a zero axis.
    static Quaternion angleAxis(float angleDeg, Vector3 axis);
    // Angle in degrees and unit axis of this rotation.
    void toAngleAxis(float& angleDeg, Vector3& axis) const;
    // Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    // A zero forward gives identity and logs a warning.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest rotation carrying direction `from` onto `to`.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);

    static constexpr float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations (0 when they count as equal).
    static float angle(Quaternion a, Quaternion b);
    static Quaternion inverse(Quaternion q);
    Quaternion normalized() const;
    void normalize() { *this = normalized(); }

    // Spherical interpolation the short way round; t clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation the short way round; t clamped to [0, 1].
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegrees, never past it.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
};

// Composition: (a * b) applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::cross(u, t);
}

// Equal when the dot product is above 0.999999. Like the game's rules, this is the plain dot
// product: q and -q (the same rotation in the other hemisphere) do not compare equal; use
// Quaternion::angle(a, b) == 0 to compare rotations as rotations.
constexpr bool operator==(Quaternion a, Quaternion b) { return Quaternion::dot(a, b) > 0.999999f; }

}  // namespace engine
