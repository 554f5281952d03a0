/*
 * Stores an indexed mesh as triangles of one corner and two edges, and finds the nearest front
 * face along a ray. build() filters the triangles, gives their padded boxes to the tree and then
 * reorders the triangles by items(), so that a leaf's slot range indexes tris_ directly. cast()
 * relies on that order: it tests the triangles of each visited leaf and returns the shortened
 * distance to the tree, which can then pass over farther boxes.
 */
#include "engine/physics/mesh_rays.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine::phys {

namespace {
// Rays landing on an edge count for both triangles (a hair inside in barycentric terms), so a
// ray never slips through the seam between two of them.
constexpr float kEdgeTolerance = 1e-4f;

inline void sub(const float* a, const float* b, float* out) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
inline float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

void MeshRays::build(const MeshSource& mesh) {
    tris_.clear();
    bvh_.clear();
    // Missing arrays count as no triangles, and leftover indices are dropped: 8 indices make 2
    // triangles.
    const int count = mesh.indices && mesh.vertices ? mesh.indexCount / 3 : 0;
    std::vector<Tri> source;
    std::vector<BvhBox> boxes;
    source.reserve(std::size_t(std::max(count, 0)));
    boxes.reserve(source.capacity());
    float extent = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t* idx = mesh.indices + 3 * i;
        if (idx[0] >= std::uint32_t(mesh.vertexCount) || idx[1] >= std::uint32_t(mesh.vertexCount) ||
            idx[2] >= std::uint32_t(mesh.vertexCount))
            continue;  // a broken index names no triangle
        const Vec3& a = mesh.vertices[idx[0]];
        const Vec3& b = mesh.vertices[idx[1]];
        const Vec3& c = mesh.vertices[idx[2]];
        // The source number is stored because skipped triangles shift positions: if triangle 1 is
        // dropped, triangle 2 sits at source[1] but still reports 2.
        Tri t{{a.x, a.y, a.z}, {b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z}, std::uint32_t(i)};
        BvhBox box{{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
                   {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})}};
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            finite = finite && std::isfinite(box.lo[k]) && std::isfinite(box.hi[k]);
            if (finite) extent = std::max({extent, std::abs(box.lo[k]), std::abs(box.hi[k])});
        }
        if (!finite) continue;
        source.push_back(t);
        boxes.push_back(box);
    }
    // Flat triangles have flat boxes; a little thickness keeps rounding in the box test from
    // culling a ray that grazes one.
    const float pad = extent * 1e-6f + 1e-7f;
    for (BvhBox& b : boxes)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] -= pad;
            b.hi[k] += pad;
        }
    bvh_.build(boxes.data(), std::uint32_t(boxes.size()), 4);
    tris_.resize(source.size());
    for (std::size_t slot = 0; slot < source.size(); ++slot) tris_[slot] = source[bvh_.items()[slot]];
}

bool MeshRays::cast(const float o[3], const float d[3], float tmax, Hit& hit) const {
    // Written as a negation so that a NaN tmax is refused as well. Whenever the answer is false,
    // hit is left untouched.
    if (tris_.empty() || !(tmax > 0)) return false;
    const BvhRay ray(o, d);
    const Tri* best = nullptr;
    float bestT = tmax;
    bvh_.cast(ray, tmax, [&](std::uint32_t first, std::uint32_t n, float limit) {
        for (std::uint32_t s = first; s < first + n; ++s) {
            const Tri& tri = tris_[s];
            // Moller-Trumbore; det > 0 exactly when the ray runs against the face normal.
            float p[3], q[3], tv[3];
            cross(d, tri.e2, p);
            const float det = dot(tri.e1, p);
            // Drops back faces, rays parallel to the triangle, triangles without area and NaN in
            // one test.
            if (!(det > 0)) continue;
            sub(o, tri.v0, tv);
            const float u = dot(tv, p);
            // u and v stay multiplied by det, so their bounds are scaled instead and the division
            // waits until a triangle passes. With det = 2, u may run from -0.0002 to 2.0002.
            if (u < -kEdgeTolerance * det || u > (1 + kEdgeTolerance) * det) continue;
            cross(tv, tri.e1, q);
            const float v = dot(d, q);
            if (v < -kEdgeTolerance * det || u + v > (1 + kEdgeTolerance) * det) continue;
            const float t = dot(tri.e2, q) / det;
            // A distance equal to the limit passes on to the tie rule below: with triangle 7 held,
            // 3 at the same distance replaces it and 9 does not.
            if (!(t > 0) || t > limit) continue;
            if (best && t == bestT && tri.index > best->index) continue;
            best = &tri;
            bestT = t;
            limit = t;
        }
        return limit;
    });
    if (!best) return false;
    hit.t = bestT;
    hit.triangle = best->index;
    for (int k = 0; k < 3; ++k) {
        hit.e1[k] = best->e1[k];
        hit.e2[k] = best->e2[k];
    }
    return true;
}

}  // namespace engine::phys
