#pragma once
// Triangle meshes shared by physics, navigation and presentation.
//
// Loaded as assets from content/meshes/<Name>.json:
//   {"vertices": [x0, y0, z0, x1, y1, z1, ...], "triangles": [i0, i1, i2, ...],
//    "winding": "clockwise" | "counterClockwise"}
// Front faces wind clockwise seen from outside by default (left-handed frame): for a triangle
// (a, b, c), cross(b - a, c - a) points out of the front face. The bounds are computed from the
// vertices; indices are checked on load.
//
// Built-in meshes need no file: "Box" (1 m cube), "Sphere" (1 m across), "Capsule" and
// "Cylinder" (1 m across and 2 m tall along y, like the default capsule collider), "Plane" (1 m
// square in x and z, facing up) and "Quad" (1 m square in x and y, facing -z). Each is centred on
// the origin, wound clockwise, made once per run and shared like any mesh asset; a content file of
// one of these names is never read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/assets.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"

namespace engine {

struct Mesh {
    enum class Winding { Clockwise, CounterClockwise };

    std::string name;
    Bounds bounds;
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;  // three vertex indices per triangle
    Winding winding = Winding::Clockwise;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Bounds around all vertices (empty bounds at the origin without vertices).
    void recalculateBounds();
    // Empty when fine, else what is wrong (index out of range, incomplete triangle...).
    std::string validate() const;
};

ENGINE_CONTENT_ASSET(Mesh, "meshes");
bool engineAssetLoaded(Mesh& mesh, std::string_view name, std::string& why);
// Fills `mesh` with the built-in mesh of that name; false for any other name.
bool engineBuiltInAsset(Mesh& mesh, std::string_view name);
// The names of the built-in meshes.
const std::vector<std::string>& builtInMeshNames();

using MeshRef = AssetRef<Mesh>;

namespace json_detail {

template <>
struct Codec<Mesh> {
    static JsonValue write(const Mesh& mesh);
    static void read(const JsonValue& in, Mesh& mesh);
};

}  // namespace json_detail
}  // namespace engine
