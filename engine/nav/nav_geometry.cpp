/*
 * Gathers boxes, indexed meshes and height fields into one triangle soup for a navigation mesh
 * bake. Each add call takes the vertex count first and offsets its own indices by it, so earlier
 * sources stay untouched. Three ints in the triangle list go with one entry in the area list, so
 * the two must grow together. Boxes also leave a volume, a convex x/z footprint with a height
 * range, and these keep the order of the addBox calls.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <array>
#include <cfloat>

namespace engine {
namespace {

// Takes a unit quaternion as x, y, z, w; another length would scale the result. A quarter turn
// about y, (0, 0.707, 0, 0.707), gives tz = -1.414 for (1, 0, 0) and so (0, 0, -1).
void rotate(const float q[4], const float v[3], float out[3]) {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    const float tx = 2.0f * (q[1] * v[2] - q[2] * v[1]);
    const float ty = 2.0f * (q[2] * v[0] - q[0] * v[2]);
    const float tz = 2.0f * (q[0] * v[1] - q[1] * v[0]);
    out[0] = v[0] + q[3] * tx + (q[1] * tz - q[2] * ty);
    out[1] = v[1] + q[3] * ty + (q[2] * tx - q[0] * tz);
    out[2] = v[2] + q[3] * tz + (q[0] * ty - q[1] * tx);
}

// Clamps before narrowing, since a plain cast would wrap 256 to 0. Here 40 becomes 31 and -1
// becomes 0.
uint8_t clampArea(int area) { return static_cast<uint8_t>(std::clamp(area, 0, 31)); }

// Positive when the path o, a, b turns from +x towards +z, zero when the points lie in line or
// coincide; y is ignored.
float cross(const float* o, const float* a, const float* b) {
    return (a[0] - o[0]) * (b[2] - o[2]) - (a[2] - o[2]) * (b[0] - o[0]);
}

// Convex hull in x/z (monotone chain), counter-clockwise seen from above.
std::vector<float> hullXZ(std::vector<std::array<float, 3>> pts) {
    std::sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) {
        return a[0] < b[0] || (a[0] == b[0] && a[2] < b[2]);
    });
    // Both passes together can push nearly every point twice, hence the double size. Popping on
    // zero as well drops repeats, so the eight corners of an upright box, which coincide in pairs
    // in x/z, leave four.
    std::vector<std::array<float, 3>> h(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2].data(), h[k - 1].data(), pts[i].data()) <= 0) --k;
        h[k++] = pts[i];
    }
    // The way back starts with t one past the first chain's length, so its pops cannot eat into
    // that chain.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2].data(), h[k - 1].data(), pts[i - 1].data()) <= 0) --k;
        h[k++] = pts[i - 1];
    }
    // The second pass ends on the point the first began with, so the last entry is dropped.
    h.resize(k > 0 ? k - 1 : 0);
    std::vector<float> out;
    for (const auto& p : h) out.insert(out.end(), {p[0], 0.0f, p[2]});
    return out;
}

}  // namespace

void NavGeometry::addBox(Vector3 center, Vector3 h, Quaternion q, int area) {
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    const int base = static_cast<int>(vertices.size() / 3);
    std::vector<std::array<float, 3>> corners;
    float minY = FLT_MAX, maxY = -FLT_MAX;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the +x, +y and +z side, which the face table relies on: corner
        // 6 is -x, +y, +z.
        const float local[3] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        float w[3];
        rotate(rotation, local, w);
        w[0] += center.x;
        w[1] += center.y;
        w[2] += center.z;
        vertices.insert(vertices.end(), {w[0], w[1], w[2]});
        corners.push_back({w[0], w[1], w[2]});
        minY = std::min(minY, w[1]);
        maxY = std::max(maxY, w[1]);
    }
    // Faces wound counter-clockwise seen from outside (Recast's up-facing test needs this).
    static const int faces[12][3] = {{2, 6, 7}, {2, 7, 3},   // +y
                                     {0, 1, 5}, {0, 5, 4},   // -y
                                     {1, 3, 7}, {1, 7, 5},   // +x
                                     {0, 4, 6}, {0, 6, 2},   // -x
                                     {4, 5, 7}, {4, 7, 6},   // +z
                                     {0, 2, 3}, {0, 3, 1}};  // -z
    for (const auto& f : faces) {
        triangles.insert(triangles.end(), {base + f[0], base + f[1], base + f[2]});
        triangleAreas.push_back(clampArea(area));
    }
    NavAreaVolume v;
    // A tilted box gets the outline and height range of all its rotated corners, so its volume can
    // reach beyond the box itself.
    v.footprint = hullXZ(corners);
    v.minY = minY;
    v.maxY = maxY;
    v.area = clampArea(area);
    volumes.push_back(std::move(v));
}

void NavGeometry::addMesh(const float* verts, int vertexCount, const int* indices, int indexCount,
                          const float* m, int area) {
    if (!verts || !indices || vertexCount <= 0 || indexCount < 3) return;
    const int base = static_cast<int>(vertices.size() / 3);
    for (int i = 0; i < vertexCount; ++i) {
        const float* p = verts + 3 * i;
        if (m) {
            vertices.insert(vertices.end(), {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                                             m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                                             m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]});
        } else {
            vertices.insert(vertices.end(), {p[0], p[1], p[2]});
        }
    }
    // Leftover indices that do not fill a triangle are ignored: 7 indices give 2 triangles.
    for (int t = 0; t + 2 < indexCount; t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Out-of-range indices would read past the vertex array during the bake.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        triangles.insert(triangles.end(), {base + a, base + b, base + c});
        triangleAreas.push_back(clampArea(area));
    }
}

void NavGeometry::addHeightField(Vector3 origin, float spacingX, float spacingZ, int columns,
                                 int rows, const float* heights, int area) {
    if (!heights || columns < 2 || rows < 2) return;
    const int base = static_cast<int>(vertices.size() / 3);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            vertices.insert(vertices.end(), {origin.x + c * spacingX,
                                             origin.y + heights[r * columns + c],
                                             origin.z + r * spacingZ});
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const int i0 = base + r * columns + c, i1 = i0 + 1, i2 = i0 + columns, i3 = i2 + 1;
            // Both triangles share the diagonal i1 to i2 and face +y when the spacings are
            // positive. With 3 columns and base 0, the second cell gives {1, 4, 2} and {2, 4, 5}.
            triangles.insert(triangles.end(), {i0, i2, i1, i1, i2, i3});
            triangleAreas.push_back(clampArea(area));
            triangleAreas.push_back(clampArea(area));
        }
    }
}

// With no vertices the result stays inverted, min at FLT_MAX and max at -FLT_MAX. Vertices that no
// triangle uses still count.
void NavGeometry::bounds(float outMin[3], float outMax[3]) const {
    for (int k = 0; k < 3; ++k) {
        outMin[k] = FLT_MAX;
        outMax[k] = -FLT_MAX;
    }
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            outMin[k] = std::min(outMin[k], vertices[i + k]);
            outMax[k] = std::max(outMax[k], vertices[i + k]);
        }
}

}  // namespace engine
