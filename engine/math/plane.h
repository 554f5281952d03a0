#pragma once

#include "engine/math/vector3.h"

namespace engine {

struct Ray;

// Points p with dot(normal, p) + distance == 0; the normal is unit length.
struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    Plane() = default;
    Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}
    Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::dot(normal, point)) {}
    // Through three points, normal by the left-hand rule (a, b, c clockwise seen from the front).
    Plane(Vector3 a, Vector3 b, Vector3 c);

    // Signed: positive on the side the normal points to.
    float distanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
    bool side(Vector3 p) const { return distanceToPoint(p) > 0.0f; }
    bool sameSide(Vector3 a, Vector3 b) const { return side(a) == side(b); }
    Vector3 closestPoint(Vector3 p) const { return p - normal * distanceToPoint(p); }
    Plane flipped() const { return Plane{-normal, -distance}; }

    // Distance along the ray to the plane. True for a hit in front of the origin; otherwise
    // `enter` is the (negative) distance behind, or 0 when parallel.
    bool raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
