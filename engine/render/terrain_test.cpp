#include "engine/render/terrain.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/terrain_data.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(Terrain, WorldToAlphaCellAtTheBorders) {
    test::World world;
    Terrain& t = world.spawnObject("Ground")->add<Terrain>();
    t.transform().setPosition({-50, 0, -50});
    t.setData(std::make_shared<TerrainData>(33, Vector3(100, 30, 100)));
    t.setAlphaMap(64, {"grass", "dirt", "rock"});
    struct Row { Vector3 world; int x, z; };
    const Row rows[] = {
        {{-50, 0, -50}, 0, 0},          // the low corner
        {{-51, 0, -70}, 0, 0},          // outside: clamped
        {{49.99f, 0, 49.99f}, 63, 63},  // just inside the far edge
        {{50, 0, 50}, 63, 63},          // on the far edge: clamped to the last cell
        {{-48.44f, 0, 0}, 0, 32},       // 1.56 units in: still the first 1.5625-wide cell
        {{-48.4f, 0, 0}, 1, 32},        // 1.6 units in: the second
        {{0, 0, -50 + 100.0f / 64.0f - 0.01f}, 32, 0},
    };
    for (const Row& r : rows) {
        const AlphaCell c = t.worldToAlphaCell(r.world);
        SCOPED_TRACE(testing::Message() << r.world.x << "," << r.world.z);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.z, r.z);
    }
    // Splat weights round-trip per layer.
    t.writeSplat(3, 4, 1, 1, {0.0f, 0.25f, 0.75f});
    EXPECT_EQ(t.readSplat(3, 4, 1, 1), (std::vector<float>{0.0f, 0.25f, 0.75f}));
    EXPECT_EQ(t.readSplat(0, 0, 1, 1), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Terrain::active(), &t);
}

TEST(Terrain, WrittenHeightsReachHeightAtAndThePhysicsCollider) {
    test::World world;
    Ref<SceneObject> ground = world.spawnObject("Ground");
    ground->add<TerrainCollider>();
    Terrain& t = ground->add<Terrain>();
    t.setData(std::make_shared<TerrainData>(5, Vector3(40, 10, 40)));
    world.frame();
    Hit hit;
    ASSERT_TRUE(Physics::castRay({20, 50, 20}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);

    // Raise the whole map to half height, read it back and write it again (as a re-centring does).
    std::vector<float> all = t.readHeights(0, 0, 5, 5);
    for (float& h : all) h = 0.5f;
    t.writeHeights(0, 0, 5, 5, all);
    EXPECT_EQ(t.readHeights(2, 2, 1, 1), std::vector<float>{0.5f});
    EXPECT_NEAR(t.heightAt({20, 0, 20}), 5.0f, 1e-4f);
    world.frame();
    ASSERT_TRUE(Physics::castRay({20, 50, 20}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);

    // Bilinear between samples 10 units apart: one raised corner.
    t.writeHeights(0, 0, 1, 1, {1.0f});
    EXPECT_NEAR(t.heightAt({5, 0, 5}), 10.0f * (0.25f * 1.0f + 0.75f * 0.5f), 1e-4f);
}

}  // namespace
}  // namespace engine
