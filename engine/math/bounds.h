#pragma once

#include "engine/math/vector3.h"

namespace engine {

struct Ray;

// Axis-aligned box given by centre and half-size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // `size` is the full size (twice the extents).
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void setMinMax(Vector3 lo, Vector3 hi);
    void setSize(Vector3 s) { extents = s * 0.5f; }

    // Inclusive on every face.
    bool contains(Vector3 p) const;
    bool intersects(const Bounds& o) const;
    // Grows to include p (or the other box).
    void encapsulate(Vector3 p);
    void encapsulate(const Bounds& o);
    // Grows the full size by `amount` on each axis.
    void expand(float amount);
    void expand(Vector3 amount);
    // Nearest point of the box (p itself when inside).
    Vector3 closestPoint(Vector3 p) const;
    float sqrDistance(Vector3 p) const;
    // Distance along the ray to the entry point (0 when starting inside); false when missed.
    bool intersectRay(const Ray& ray, float& distance) const;
};

bool operator==(const Bounds& a, const Bounds& b);

}  // namespace engine
