/*
 * Two-component float vector passed by value, with cheap arithmetic inline and the operations
 * needing guards or trigonometry defined out of line. Equality has a tolerance, so it is not
 * transitive: a may equal b and b equal c while a differs from c. Do not rely on it for hashing or
 * sorting.
 */
#pragma once

#include <cmath>

namespace engine {

// Turn directions assume +X right and +Y up, as the named directions below do.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // The index is not checked: 0 is x and any other value is y.
    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    // Cheaper than magnitude() and enough for comparing lengths, provided the limit is squared
    // too.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero when shorter than 1e-5.
    Vector2 normalized() const;
    // A vector too short to normalize becomes zero, so its old value is lost.
    void normalize() { *this = normalized(); }

    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // A zero divisor is not caught and yields infinities or NaN; normalized() is the guarded way
    // to get a unit vector.
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b);
    // Multiplies component by component; dot gives the scalar product.
    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Chosen per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 min(Vector2 a, Vector2 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 max(Vector2 a, Vector2 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    // t clamped to [0, 1].
    static Vector2 lerp(Vector2 a, Vector2 b, float t);
    // A t outside [0, 1] extrapolates: from 0 to 10, t 1.5 gives 15.
    static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Returns target itself once it is within maxDistance; a negative maxDistance moves away from
    // it.
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDistance);
    // Keeps the direction and returns shorter vectors unchanged.
    static Vector2 clampMagnitude(Vector2 v, float maxLength);
    // The normal must be unit length, or the result is not a mirror image.
    static Vector2 reflect(Vector2 direction, Vector2 normal);
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float angle(Vector2 from, Vector2 to);
    // Positive when `to` lies counter-clockwise of `from`.
    static float signedAngle(Vector2 from, Vector2 to);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
// Equal when the squared difference is below 1e-10.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }

}  // namespace engine
