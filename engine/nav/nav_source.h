#pragma once
// NavSource: marks an object's static geometry as walkable for the scene's navigation bake, with
// the area type it gets. Geometry without one is ignored; later sources win where areas overlap.
#include <memory>

#include "engine/core/component.h"
#include "engine/data/mesh.h"
#include "engine/math/vector3.h"

namespace engine {

class NavGeometry;
class TerrainData;

class NavSource : public Component {
    ENGINE_COMPONENT(NavSource, Component)

public:
    enum class Shape { Box, Mesh, Terrain };

    // What is baked: a box (in the object's local space), a mesh asset, or a terrain height field.
    Shape shape = Shape::Box;
    Vector3 center{};
    Vector3 size = Vector3::one();
    MeshRef mesh;
    std::shared_ptr<const TerrainData> terrain;
    int area = 0;  // 0..31, named in content/navigation.json

    void setBox(Vector3 boxCenter, Vector3 boxSize) {
        shape = Shape::Box;
        center = boxCenter;
        size = boxSize;
    }

    // Appends this source's geometry in world space.
    void appendTo(NavGeometry& geometry) const;
};

}  // namespace engine
