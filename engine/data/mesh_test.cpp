#include "engine/data/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/data/content.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

Vector3 faceNormal(const Mesh& m, int t) {
    const Vector3& a = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t)])];
    const Vector3& b = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + 1)])];
    const Vector3& c = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + 2)])];
    return Vector3::cross(b - a, c - a);
}

Vector3 centroid(const Mesh& m, int t) {
    Vector3 sum;
    for (int k = 0; k < 3; ++k)
        sum = sum + m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + k)])];
    return sum * (1.0f / 3.0f);
}

// Signed volume by the divergence theorem: positive only when every face points out.
double signedVolume(const Mesh& m) {
    double v = 0.0;
    for (int t = 0; t < m.triangleCount(); ++t) {
        const Vector3& a = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t)])];
        const Vector3& b = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + 1)])];
        const Vector3& c = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + 2)])];
        v += Vector3::dot(a, Vector3::cross(b, c)) / 6.0;
    }
    return v;
}

// Closed and consistently wound: every edge, keyed by its end positions, is walked once in each
// direction. Faces keep their own vertices, so edges are compared by position.
bool closedAndConsistent(const Mesh& m) {
    using Key = std::tuple<long, long, long>;
    auto key = [](Vector3 p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> directed;
    for (int t = 0; t < m.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k) {
            const Vector3& a = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + k)])];
            const Vector3& b = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(3 * t + (k + 1) % 3)])];
            ++directed[{key(a), key(b)}];
        }
    for (const auto& [edge, count] : directed) {
        if (count != 1) return false;
        auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != 1) return false;
    }
    return true;
}

struct BuiltIn {
    const char* name;
    Vector3 min, max;
    double volume;        // exact volume of the smooth shape; 0 for the flat ones
    Vector3 flatFacing;   // the flat ones' front
};

const BuiltIn builtIns[] = {
    {"Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0, {}},
    {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, M_PI / 6.0, {}},
    {"Capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, M_PI * 0.25 + M_PI / 6.0, {}},
    {"Cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, M_PI * 0.25 * 2.0, {}},
    {"Plane", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 0.0, {0, 1, 0}},
    {"Quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 0.0, {0, 0, -1}},
};

TEST(BuiltInMeshes, ShapeSizeAndWinding) {
    test::World world;
    EXPECT_EQ(builtInMeshNames().size(), std::size(builtIns));
    for (const BuiltIn& b : builtIns) {
        SCOPED_TRACE(b.name);
        const MeshRef mesh = MeshRef::load(b.name);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->name, b.name);
        EXPECT_EQ(mesh->validate(), "");
        EXPECT_EQ(mesh->winding, Mesh::Winding::Clockwise);
        EXPECT_GT(mesh->triangleCount(), 0);
        // Centred and of unit size (the round ones are 24-sided, which touches the ±0.5 extremes).
        EXPECT_NEAR(mesh->bounds.min().x, b.min.x, 1e-5f);
        EXPECT_NEAR(mesh->bounds.min().y, b.min.y, 1e-5f);
        EXPECT_NEAR(mesh->bounds.min().z, b.min.z, 1e-3f);
        EXPECT_NEAR(mesh->bounds.max().x, b.max.x, 1e-5f);
        EXPECT_NEAR(mesh->bounds.max().y, b.max.y, 1e-5f);
        EXPECT_NEAR(mesh->bounds.max().z, b.max.z, 1e-3f);
        if (b.volume > 0.0) {
            EXPECT_TRUE(closedAndConsistent(*mesh));
            // Tessellation loses a little of the round shapes' volume, never the sign.
            EXPECT_NEAR(signedVolume(*mesh), b.volume, b.volume * 0.03);
            for (int t = 0; t < mesh->triangleCount(); ++t)
                ASSERT_GT(Vector3::dot(faceNormal(*mesh, t), centroid(*mesh, t)), 0.0f) << "triangle " << t;
        } else {
            for (int t = 0; t < mesh->triangleCount(); ++t) {
                const Vector3 n = faceNormal(*mesh, t);
                ASSERT_GT(Vector3::dot(n, b.flatFacing), 0.0f) << "triangle " << t;
                ASSERT_NEAR(n.magnitude(), Vector3::dot(n, b.flatFacing), 1e-6f);
            }
            EXPECT_NEAR(mesh->bounds.size().x * (b.flatFacing.y != 0 ? mesh->bounds.size().z : mesh->bounds.size().y),
                        1.0f, 1e-5f);
        }
    }
}

class BuiltInMeshContent : public test::TempContentRoot {};

TEST_F(BuiltInMeshContent, SharedAndNeverReadFromAFile) {
    test::World world;
    // A content file under a built-in name is not what the name gives.
    write("meshes/Box.json", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})");
    write("meshes/Wedge.json", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})");

    const MeshRef a = MeshRef::load("Box");
    const MeshRef b = MeshRef::load("Box");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->triangleCount(), 12);
    EXPECT_EQ(MeshRef::load("Wedge")->triangleCount(), 1);  // other names still come from files
    // After a content reset the name gives the same shape again.
    Content::reset();
    ASSERT_TRUE(MeshRef::load("Box"));
    EXPECT_EQ(MeshRef::load("Box")->triangleCount(), 12);
    EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The winding is the one physics and navigation read: a scaled box mesh stops a ray on its top
// face, and a scaled plane bakes into walkable ground.
TEST(BuiltInMeshes, PhysicsAndNavigationSeeTheirFrontFaces) {
    test::World world;
    Ref<SceneObject> crate = world.spawnObject("Crate");
    crate->transform().setLocalScale({4, 2, 4});
    crate->add<MeshCollider>().setMesh(MeshRef::load("Box").get());
    world.frame();
    Hit hit;
    ASSERT_TRUE(Physics::castRay({0.5f, 5, 0.5f}, Vector3::down(), hit, 10.0f));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);

    Ref<SceneObject> ground = world.spawnObject("Ground");
    ground->transform().setLocalScale({12, 1, 12});
    NavSource& source = ground->add<NavSource>();
    source.shape = NavSource::Shape::Mesh;
    source.mesh = MeshRef::load("Plane");
    NavGeometry g;
    source.appendTo(g);
    NavWorld nav;
    ASSERT_GE(nav.addMesh(bakeNavMesh(g, NavConfig{})), 0);
    EXPECT_TRUE(nav.nearestPoint({3, 0, -3}, 0.3f, navAnyArea).has_value());
}

}  // namespace
}  // namespace engine
