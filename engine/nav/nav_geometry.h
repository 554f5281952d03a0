#pragma once
// The static geometry a navigation mesh is baked from: a triangle soup with an area type per
// triangle, plus the volumes of box sources so that a later source wins where areas overlap.
#include <cstdint>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// A prism marked with one area after voxelisation: a convex footprint in x/z and a height range.
struct NavAreaVolume {
    std::vector<float> footprint;  // x, y, z per vertex (y unused), counter-clockwise hull
    float minY = 0.0f, maxY = 0.0f;
    int area = 0;
};

class NavGeometry {
public:
    void addBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, int area);
    void addBox(Vector3 center, Vector3 halfExtents, int area) {
        addBox(center, halfExtents, Quaternion::identity(), area);
    }
    // Triangles of a mesh placed by a column-major 4x4 matrix (nullptr: identity).
    void addMesh(const float* vertices, int vertexCount, const int* indices, int indexCount,
                 const float* matrix, int area);
    // A terrain height field: heights[row * columns + column], row along z, column along x.
    void addHeightField(Vector3 origin, float spacingX, float spacingZ, int columns, int rows,
                        const float* heights, int area);

    bool empty() const { return triangles.empty(); }
    void bounds(float outMin[3], float outMax[3]) const;

    std::vector<float> vertices;        // x, y, z
    std::vector<int> triangles;         // three vertex indices each
    std::vector<uint8_t> triangleAreas; // area type 0..31 per triangle
    std::vector<NavAreaVolume> volumes; // in source order
};

}  // namespace engine
