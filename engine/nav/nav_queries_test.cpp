/*
 * Checks the queries of a navigation world (nearest point, path, edge ray, origin shift, adding
 * and removing meshes) against positions and lengths worked out by hand from the test level. The
 * level is baked once for the whole suite, and each test loads that blob into a world of its own,
 * so a shift or an added mesh does not carry over to the next test. Most expectations allow a
 * tolerance, because the walkable edges follow the bake's cells rather than the exact geometry.
 * The last test stands apart from the shared level and feeds damaged blobs to the loader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/nav/nav_world.h"
#include "engine/nav/testing/nav_fixture.h"

namespace engine {
namespace {

using test::NavFixture;

// Areas must be 0 to 31, as a shift by 32 or more is undefined for a 32-bit value. Clearing one
// such bit from navAnyArea excludes just that area.
constexpr uint32_t bit(int area) { return 1u << area; }

// The baked blob is static and shared, the world is a member and so new for each test.
class NavQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        blob = new NavMeshBlob(bakeNavMesh(NavFixture::geometry(), NavFixture::config()));
    }
    static void TearDownTestSuite() {
        delete blob;
        blob = nullptr;
    }
    void SetUp() override {
        world.setAreas(NavFixture::config().areas);
        // addMesh returns an id of 0 or more, or -1 when it refuses the blob; a fatal failure here
        // keeps the test body from running on an empty world.
        ASSERT_GE(world.addMesh(*blob), 0);
    }
    static NavMeshBlob* blob;
    NavWorld world;
};
NavMeshBlob* NavQueries::blob = nullptr;

float distance3(Vector3 a, Vector3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

struct NearestCase {
    const char* name;
    Vector3 source;
    float maxDistance;
    uint32_t mask;
    bool found;
    Vector3 position;
    float distance;
};

// The agent radius rounds up to whole cells (4 x 0.15 m), and an edge that falls inside a cell
// moves in to that cell's border, so walkable edges sit 0.6 to 0.75 m inside the geometry.
constexpr float inset = 0.6f;

// The block case, traced: from (1.5, 0.5, 0) the nearest walkable edge is at x = 2 + 0.6, so the
// offset is 1.1 across and 0.5 down, a distance of about 1.21, within the radius of 2.
TEST_F(NavQueries, NearestPointTable) {
    const NearestCase cases[] = {
        {"on the floor", {-6, 0, 6}, 1.0f, navAnyArea, true, {-6, 0, 6}, 0.0f},
        {"half a metre above, radius 1", {-6, 0.5f, 6}, 1.0f, navAnyArea, true, {-6, 0, 6}, 0.5f},
        {"half a metre above, radius 0.4", {-6, 0.5f, 6}, 0.4f, navAnyArea, false, {}, 0},
        {"inside the block: its edge inset by the agent radius", {1.5f, 0.5f, 0}, 2.0f, navAnyArea, true,
         {2.0f + inset, 0, 0}, std::sqrt((0.5f + inset) * (0.5f + inset) + 0.25f)},
        {"island reachable when its area is allowed", {0, 0.2f, 16}, 1.0f, navAnyArea, true, {0, 0, 16}, 0.2f},
        {"island masked out", {0, 0.2f, 16}, 1.0f, navAnyArea & ~bit(NavFixture::islandArea), false, {}, 0},
        {"radius 0", {-6, 0, 6}, 0.0f, navAnyArea, false, {}, 0},
        {"negative radius", {-6, 0, 6}, -1.0f, navAnyArea, false, {}, 0},
        {"empty mask", {-6, 0, 6}, 1.0f, 0u, false, {}, 0},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = world.nearestPoint(c.source, c.maxDistance, c.mask);
        ASSERT_EQ(p.has_value(), c.found);
        if (!c.found) continue;
        EXPECT_LT(distance3(p->position, c.position), 0.1f);
        EXPECT_NEAR(p->distance, c.distance, 0.05f);
        // Much tighter than the checks above: the reported distance must agree with the reported
        // position itself, whatever the cell rounding did to both.
        EXPECT_NEAR(p->distance, distance3(p->position, c.source), 1e-4f);
    }
}

TEST_F(NavQueries, NearestPointReportsTheAreaOfTheLaterSource) {
    // The cover strip is flush with the floor and comes after it: its area wins.
    const auto onStrip = world.nearestPoint({-6, 0, -6}, 0.5f, navAnyArea);
    ASSERT_TRUE(onStrip);
    EXPECT_EQ(onStrip->area, NavFixture::coverArea);
    const auto onFloor = world.nearestPoint({-6, 0, 6}, 0.5f, navAnyArea);
    ASSERT_TRUE(onFloor);
    EXPECT_EQ(onFloor->area, 0);

    // Same two boxes in the other order: the floor wins.
    NavGeometry g;
    // The strip spans x -10 to -3 and z -8 to -4 with its top at y = 0, level with the floor's, so
    // the query point lies on both boxes and only their order can decide the area.
    g.addBox({-6.5f, -0.5f, -6}, {3.5f, 0.5f, 2}, NavFixture::coverArea);
    g.addBox({0, -0.5f, 0}, {10, 0.5f, 10}, 0);
    NavWorld other;
    ASSERT_GE(other.addMesh(bakeNavMesh(g, NavFixture::config())), 0);
    const auto p = other.nearestPoint({-6, 0, -6}, 0.5f, navAnyArea);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->area, 0);
}

struct PathCase {
    const char* name;
    Vector3 from, to;
    uint32_t mask;
    NavPathStatus status;
    int corners;       // exact count, or -1 when only `minCorners` matters
    int minCorners;
    float length;      // expected length, 1 % tolerance
    Vector3 end;       // expected last corner
};

// The costly strip, traced: straight across is 2.6 m of floor plus 4 m at cost 3, or 14.6, while
// the way round its end is about 10.54 m at cost 1, so the longer route must win. A path into an
// excluded area stops right at that area's border (z = -4), without the inset that outer edges
// have.
TEST_F(NavQueries, ComputePathTable) {
    const float h = NavFixture::platformHeight();
    const uint32_t noCover = navAnyArea & ~bit(NavFixture::coverArea);
    // Around the block the walkable edge is 0.5 m out with rounded corners; from (-5, 0) to
    // (5, 0) the shortest route hugs two of those corners.
    const float aroundBlock = 12.03f;
    // Around the costly strip's end at x = -3 instead of 4 m across it at cost 3.
    const float aroundStrip = 2 * std::sqrt(3.0f * 3.0f + 1.3f * 1.3f) + 4.0f;
    // The floor's +z edge (z = 10) falls inside a cell whose border is at 9.95.
    const float farEdge = 9.95f - inset;
    const PathCase cases[] = {
        {"straight", {-8, 0, 6}, {8, 0, 6}, navAnyArea, NavPathStatus::Complete, 2, 2, 16.0f, {8, 0, 6}},
        {"up the ramp", {14, 0, 0}, {30, h, 0}, navAnyArea, NavPathStatus::Complete, 2, 2,
         std::sqrt(16.0f * 16.0f + h * h), {30, h, 0}},
        {"around the block", {-5, 0, 0}, {5, 0, 0}, navAnyArea, NavPathStatus::Complete, -1, 4, aroundBlock,
         {5, 0, 0}},
        {"to the island", {0, 0, 6}, {0, 0, 16}, navAnyArea, NavPathStatus::Partial, 2, 2, farEdge - 6, {0, 0, farEdge}},
        {"into an excluded area", {-6, 0, -1}, {-6, 0, -6}, noCover, NavPathStatus::Partial, 2, 2, 3.0f,
         {-6, 0, -4}},
        {"cheap long route over costly short one", {-6, 0, -9.3f}, {-6, 0, -2.7f}, navAnyArea,
         NavPathStatus::Complete, -1, 4, aroundStrip, {-6, 0, -2.7f}},
        {"from off the mesh", {0, 5, 30}, {0, 0, 6}, navAnyArea, NavPathStatus::Invalid, 0, 0, 0, {}},
        {"to a point off every mesh", {0, 0, 6}, {0, 0, 40}, navAnyArea, NavPathStatus::Invalid, 0, 0, 0, {}},
        {"mask allows no area", {-8, 0, 6}, {8, 0, 6}, 0u, NavPathStatus::Invalid, 0, 0, 0, {}},
    };
    // One path object serves all cases, so the invalid ones at the end of the table also show that
    // corners of an earlier result are cleared.
    NavPath path;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = world.computePath(c.from, c.to, c.mask, path);
        // A partial path counts as success; only an invalid one returns false.
        EXPECT_EQ(ok, c.status != NavPathStatus::Invalid);
        ASSERT_EQ(path.status, c.status);
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
            // front() and back() below would be undefined on an empty corner list.
            continue;
        }
        if (c.corners >= 0) {
            EXPECT_EQ(static_cast<int>(path.corners.size()), c.corners);
        }
        EXPECT_GE(static_cast<int>(path.corners.size()), c.minCorners);
        EXPECT_NEAR(path.length(), c.length, c.length * 0.01f);
        EXPECT_LT(distance3(path.corners.front(), c.from), 0.1f);
        EXPECT_LT(distance3(path.corners.back(), c.end), 0.1f);
    }
}

TEST_F(NavQueries, PathKeepsItsCornerBuffer) {
    NavPath path;
    // Read before the first query, so a fresh path must already have room for this route's
    // corners, at least four, and later queries must reuse that room.
    const auto* buffer = path.corners.data();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(world.computePath({-5, 0, 0}, {5, 0, 0}, navAnyArea, path));
        EXPECT_EQ(path.corners.data(), buffer);
    }
}

// Without a hit the distance is the full length of the ray, and a start off the mesh counts as a
// hit at distance 0. Towards the block, whose side is at x = -2, the ray from x = -8 stops after 6
// - 0.6 - 0.05 = 5.35 m.
TEST_F(NavQueries, EdgeRay) {
    struct RayCase {
        const char* name;
        Vector3 from, to;
        bool hit;
        float distance;
    };
    const RayCase cases[] = {
        {"clear line", {-8, 0, 6}, {8, 0, 6}, false, 16.0f},
        {"stopped by the block's inset edge", {-8, 0, 0}, {8, 0, 0}, true, 6.0f - inset - 0.05f},
        {"stopped at the floor's edge", {0, 0, 6}, {0, 0, 16}, true, 3.95f - inset},
        {"start off the mesh", {0, 5, 30}, {0, 0, 6}, true, 0.0f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NavRayHit r = world.edgeRay(c.from, c.to, navAnyArea);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_NEAR(r.distance, c.distance, 0.1f);
    }
}

// Queries after the shift take and return shifted coordinates: the floor point (-6, 0, 6) is now
// found at (94, 0, -44), and the path is the 16 m straight one from the table, moved by the same
// offset.
TEST_F(NavQueries, ShiftOriginMovesEveryReportedPosition) {
    const Vector3 offset{100, 0, -50};
    world.shiftOrigin(offset);
    const auto p = world.nearestPoint({-6 + 100, 0.5f, 6 - 50}, 1.0f, navAnyArea);
    ASSERT_TRUE(p);
    EXPECT_LT(distance3(p->position, {94, 0, -44}), 0.1f);
    NavPath path;
    ASSERT_TRUE(world.computePath({92, 0, -44}, {108, 0, -44}, navAnyArea, path));
    EXPECT_NEAR(path.length(), 16.0f, 0.16f);
    EXPECT_LT(distance3(path.corners.back(), {108, 0, -44}), 0.1f);
    // The unshifted spot is now off the mesh.
    EXPECT_FALSE(world.nearestPoint({-6, 0, 6}, 1.0f, navAnyArea));
}

TEST_F(NavQueries, QueriesConsultEveryMeshAndDropRemovedOnes) {
    NavGeometry far;
    // This floor spans x 95 to 105, well apart from the shared level, so a hit near x = 100 can
    // come only from the second mesh.
    far.addBox({100, -0.5f, 0}, {5, 0.5f, 5}, 0);
    const int farId = world.addMesh(bakeNavMesh(far, NavFixture::config()));
    ASSERT_GE(farId, 0);
    EXPECT_TRUE(world.nearestPoint({100, 0.3f, 0}, 1.0f, navAnyArea));
    EXPECT_TRUE(world.nearestPoint({-6, 0.3f, 6}, 1.0f, navAnyArea));
    NavPath path;
    // A path stays inside the mesh holding its snapped start.
    ASSERT_TRUE(world.computePath({98, 0, 0}, {102, 0, 0}, navAnyArea, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    world.removeMesh(farId);
    EXPECT_FALSE(world.nearestPoint({100, 0.3f, 0}, 1.0f, navAnyArea));
    // The mesh loaded in SetUp is the one that remains.
    EXPECT_EQ(world.meshCount(), 1);
}

TEST(NavMeshLoading, RejectsDamagedBytes) {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {5, 0.5f, 5}, 0);
    NavMeshBlob blob = bakeNavMesh(g, NavConfig{});
    // Must be fatal, since the first byte is changed further down and an empty blob has none.
    ASSERT_FALSE(blob.empty());
    NavWorld world;
    NavMeshBlob truncated(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(blob.size() / 2));
    EXPECT_EQ(world.addMesh(truncated), -1);
    EXPECT_EQ(world.addMesh(NavMeshBlob{}), -1);
    NavMeshBlob wrongMagic = blob;
    // Flipping all eight bits makes the byte differ from whatever value it had.
    wrongMagic[0] ^= 0xff;
    EXPECT_EQ(world.addMesh(wrongMagic), -1);
    // A refused blob must leave nothing behind in the world, not just return -1.
    EXPECT_EQ(world.meshCount(), 0);
}

}  // namespace
}  // namespace engine
