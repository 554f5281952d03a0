/*
 * Box and plane geometry, including ray hits. A box is held as a center and half-size; growing it
 * to take in points goes through setMinMax, while the queries work on its minimum and maximum
 * corners. Ray hits come back as a distance along the ray, which Ray::point turns into a position.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"

namespace engine {

// ---------------------------------------------------------------- Bounds

void Bounds::setMinMax(Vector3 lo, Vector3 hi) {
    // The center line reads the new extents, so this must run first. For lo 2 and hi 6 on an axis,
    // extents is 2 and center 4.
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
}

bool Bounds::contains(Vector3 p) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
    const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::encapsulate(Vector3 p) { setMinMax(Vector3::min(min(), p), Vector3::max(max(), p)); }

void Bounds::encapsulate(const Bounds& o) {
    // Two opposite corners are enough, since an axis-aligned box holding both holds all of o.
    encapsulate(o.center - o.extents);
    encapsulate(o.center + o.extents);
}

// The amount is added to the full size, so each face moves out by half of it.
void Bounds::expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }

void Bounds::expand(Vector3 amount) { extents += amount * 0.5f; }

Vector3 Bounds::closestPoint(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    // std::clamp requires lo <= hi, so extents must not be negative. A point inside clamps to
    // itself, which makes sqrDistance zero there.
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

float Bounds::sqrDistance(Vector3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }

bool Bounds::intersectRay(const Ray& ray, float& distance) const {
    const Vector3 lo = min(), hi = max();
    // Start with the whole line and narrow it to the part inside each pair of faces; the box is
    // hit if something remains after all three axes.
    float tNear = -INFINITY;
    float tFar = INFINITY;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i];
        const float d = ray.direction[i];
        // A ray parallel to these faces would divide by nearly zero; it either stays between them
        // or misses outright.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - o) / d;
        float t1 = (hi[i] - o) / d;
        // A negative direction meets the high face first.
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    // The box lies wholly behind the origin. An origin inside has a negative tNear, so the
    // reported distance becomes 0.
    if (tFar < 0.0f) return false;
    distance = std::max(tNear, 0.0f);
    return true;
}

bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }

// ---------------------------------------------------------------- Plane

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

bool Plane::raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::dot(ray.direction, normal);
    // Points on the plane satisfy dot(normal, p) + distance = 0. With normal +Y, distance 0 and a
    // ray going down from y 5, dist is -5, along is -1 and enter is 5.
    const float dist = -Vector3::dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-12f) {
        enter = 0.0f;
        return false;
    }
    enter = dist / along;
    // A plane behind the origin still leaves its negative distance in enter; an origin exactly on
    // the plane returns false.
    return enter > 0.0f;
}

}  // namespace engine
