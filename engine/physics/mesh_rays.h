#pragma once
// Private to the physics folder: ray tests against the triangles of one concave mesh, through a
// flat tree over the triangles with their edges precomputed. Rays walk it nearest box first and
// stop at boxes beyond the nearest hit so far, so a ray meets only the few triangles around
// where it lands. Only front faces are hit: the side the content winding faces (a ray running
// against the normal of (v1 - v0) x (v2 - v0)).
#include <cstdint>
#include <vector>

#include "engine/physics/flat_bvh.h"

namespace engine::phys {

struct MeshSource;

class MeshRays {
public:
    // Built once per mesh in the mesh's own frame; scale is applied to the ray instead, so a
    // scale edit keeps the tree.
    void build(const MeshSource& mesh);
    bool empty() const { return tris_.empty(); }

    struct Hit {
        float t = 0;                  // in units of the ray's direction
        std::uint32_t triangle = 0;   // index of the triangle in the source (index / 3)
        float e1[3] = {}, e2[3] = {}; // its edges v1 - v0 and v2 - v0, unscaled
    };
    // Nearest front face at 0 < t <= tmax; equal distances go to the lower triangle index, so
    // the answer does not depend on the shape of the tree. `o` and `d` are in the mesh frame.
    bool cast(const float o[3], const float d[3], float tmax, Hit& hit) const;

private:
    struct Tri {
        float v0[3], e1[3], e2[3];
        std::uint32_t index;
    };
    FlatBvh bvh_;
    std::vector<Tri> tris_;  // by tree slot
};

}  // namespace engine::phys
