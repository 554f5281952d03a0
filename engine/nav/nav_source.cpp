/*
 * Converts one object's walkable shape into world-space geometry and appends it to the collection
 * that the bake reads. A single switch picks the shape, and each case applies the object's
 * transform in its own way: a box goes over as a centre, half extents and a rotation, a mesh as
 * vertices moved one by one, a terrain as a grid of heights. A mesh or terrain source with no data
 * set adds nothing.
 */
#include "engine/nav/nav_source.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/terrain_data.h"
#include "engine/math/matrix4x4.h"
#include "engine/nav/nav_geometry.h"

namespace engine {

void NavSource::appendTo(NavGeometry& g) const {
    const Transform& t = transform();
    switch (shape) {
        case Shape::Box: {
            const Vector3 s = t.lossyScale();
            // A mirrored object has a negative scale, and half extents must not be negative, so
            // the sign is dropped. Size 10 at scale 2 or -2 gives a half extent of 10.
            const Vector3 half{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f,
                               std::fabs(size.z * s.z) * 0.5f};
            g.addBox(t.transformPoint(center), half, t.rotation(), area);
            break;
        }
        case Shape::Mesh: {
            const Mesh* m = mesh.get();
            if (!m || m->triangles.empty()) break;
            std::vector<float> verts;
            verts.reserve(m->vertices.size() * 3);
            for (const Vector3& v : m->vertices) {
                const Vector3 w = t.transformPoint(v);
                verts.insert(verts.end(), {w.x, w.y, w.z});
            }
            // The bake wants triangles wound clockwise seen from above.
            std::vector<int> tris(m->triangles.begin(), m->triangles.end());
            // Swapping the last two corners reverses a triangle, so 0,2,1 becomes 0,1,2.
            if (m->winding == Mesh::Winding::CounterClockwise)
                for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
            g.addMesh(verts.data(), static_cast<int>(m->vertices.size()), tris.data(),
                      static_cast<int>(tris.size()), nullptr, area);
            break;
        }
        case Shape::Terrain: {
            if (!terrain) break;
            const int res = terrain->resolution();
            const Vector3 sz = terrain->size();
            std::vector<float> heights(static_cast<size_t>(res) * static_cast<size_t>(res));
            for (int z = 0; z < res; ++z)
                for (int x = 0; x < res; ++x)
                    heights[static_cast<size_t>(z * res + x)] = terrain->worldHeight(x, z);
            // A row of res samples spans res - 1 cells: 9 samples over 16 m lie 2 m apart.
            const float step = 1.0f / static_cast<float>(res - 1);
            // Terrains are placed by position only.
            g.addHeightField(t.position(), sz.x * step, sz.z * step, res, res, heights.data(), area);
            break;
        }
    }
}

}  // namespace engine
