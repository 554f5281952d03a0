/*
 * Bakes one source at a time into a navigation mesh and probes it with points, to check that box
 * pose and scale, mesh winding and terrain heights survive the trip. The helper appends, bakes,
 * loads and queries, and the tests compare its list of answers with the expected one. The mesh
 * test works on a temporary content folder, which has to be set as the root before its meshes load
 * and is swapped back at the end.
 */
#include "engine/nav/nav_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/content.h"
#include "engine/data/terrain_data.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_world.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Bakes one source and tells which probe points have the mesh within 0.3 m.
std::vector<bool> walkable(const NavSource& source, const std::vector<Vector3>& probes) {
    NavGeometry g;
    source.appendTo(g);
    NavWorld w;
    const NavMeshBlob blob = bakeNavMesh(g, NavConfig{});
    std::vector<bool> out;
    // A bake that yields no mesh counts as nothing walkable rather than as an error, which lets a
    // case expect false from geometry that cannot be walked on.
    if (blob.empty() || w.addMesh(blob) < 0) return std::vector<bool>(probes.size(), false);
    for (const Vector3& p : probes) out.push_back(w.nearestPoint(p, 0.3f, navAnyArea).has_value());
    return out;
}

TEST(NavSourceShapes, BoxFollowsItsObjectsPoseAndScale) {
    test::World world;
    Ref<SceneObject> o = world.spawnObject("Slab");
    o->transform().setPosition({5, -0.5f, 0});
    o->transform().setEuler({0, 90, 0});
    o->transform().setLocalScale({2, 1, 1});
    NavSource& s = o->add<NavSource>();
    s.setBox({0, 0, 0}, {10, 1, 4});  // 20 x 4 after scaling, turned to run along z
    // The slab's top is at -0.5 + 0.5 = 0, the height of the probes. It reaches 10 m along z and 2
    // m along x from its centre, so z = 9 is on it, while x = 9 and z = 11 are 2 m and 1 m off it.
    const std::vector<Vector3> probes = {{5, 0, 9}, {5, 0, -9}, {5, 0, 0}, {5 + 4, 0, 0}, {5, 0, 11}};
    EXPECT_EQ(walkable(s, probes), (std::vector<bool>{true, true, true, false, false}));
}

TEST(NavSourceShapes, MeshWindingAndTerrainHeights) {
    test::World world;
    // The process id keeps test runs at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("nav_source_mesh_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "meshes");
    // A 10 x 10 quad, wound clockwise seen from above, then the same wound the other way.
    std::ofstream(root / "meshes" / "NavQuad.json")
        << R"({"vertices": [-5,0,-5, -5,0,5, 5,0,5, 5,0,-5], "triangles": [0,1,2, 0,2,3]})";
    std::ofstream(root / "meshes" / "NavQuadCcw.json")
        << R"({"vertices": [-5,0,-5, -5,0,5, 5,0,5, 5,0,-5], "triangles": [0,2,1, 0,3,2], "winding": "counterClockwise"})";
    // The same corner order as the counter-clockwise quad but with no winding given, so nothing
    // turns it over and it faces down.
    std::ofstream(root / "meshes" / "NavQuadUpsideDown.json")
        << R"({"vertices": [-5,0,-5, -5,0,5, 5,0,5, 5,0,-5], "triangles": [0,2,1, 0,3,2]})";
    Content::setRoot(root.string());

    struct Case {
        const char* mesh;
        bool walkable;
    };
    for (const Case& c : {Case{"NavQuad", true}, Case{"NavQuadCcw", true}, Case{"NavQuadUpsideDown", false}}) {
        SCOPED_TRACE(c.mesh);
        Ref<SceneObject> o = world.spawnObject(c.mesh);
        // Off the origin and 1 m up, so the probe finds the quad only if its vertices were moved
        // to world space.
        o->transform().setPosition({20, 1, 0});
        NavSource& s = o->add<NavSource>();
        s.shape = NavSource::Shape::Mesh;
        s.mesh = MeshRef::load(c.mesh);
        ASSERT_TRUE(s.mesh);
        EXPECT_EQ(walkable(s, {{20, 1, 0}}), std::vector<bool>{c.walkable});
    }

    // A terrain rising 2 m along x over 16 m.
    auto terrain = std::make_shared<TerrainData>(9, Vector3(16, 4, 16));
    // Heights are set as a share of the terrain's 4 m, so the last column gets 0.5 * 4 = 2 m.
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) terrain->setHeight(x, z, 0.5f * static_cast<float>(x) / 8.0f);
    Ref<SceneObject> t = world.spawnObject("Ground");
    // Puts the middle of the 16 m square at the origin: world x = 0 is column 4, at 1 m, and x = 4
    // is column 6, at 1.5 m.
    t->transform().setPosition({-8, 0, -8});
    NavSource& s = t->add<NavSource>();
    s.shape = NavSource::Shape::Terrain;
    s.terrain = terrain;
    // The last probe is 1 m below the ground, beyond the 0.3 m reach.
    EXPECT_EQ(walkable(s, {{0, 1.0f, 0}, {4, 1.5f, 0}, {0, 0.0f, 0}}), (std::vector<bool>{true, true, false}));

    Content::setRoot((std::filesystem::path(SHOOTER_SOURCE_DIR) / "content").string());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
