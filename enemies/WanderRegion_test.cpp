/*
 * Runs the region against a real navigation mesh and checks what it generates: how many points,
 * whether each can be reached, and in what order the region keeps its own copy. Results are
 * random, so the tests repeat generation many times and check properties of every list. The
 * ordering is compared with chainFrom, a separate and simpler build of the same chain, and the log
 * is captured to count the error lines. The last test follows the points on into an NPC's motor.
 */
#include "enemies/WanderRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIMotorController.h"

// The navigation test level: a 20 x 20 m floor round a 4 x 4 m block, an island out of reach.
ENGINE_SCENE(WanderRegionLevel) { engine::test::NavFixture::buildObjects(); }

namespace {

using engine::Ref;
using engine::Vector3;

class WanderRegionOnMesh : public ::testing::Test {
protected:
    // The frame after loading comes before the mesh count is checked. A failed ASSERT here keeps
    // the test body from running, so no test goes on without its mesh.
    void SetUp() override {
        engine::Nav::setCacheFolder("");
        ASSERT_TRUE(engine::Scenes::load("WanderRegionLevel"));
        world.frame();
        ASSERT_EQ(engine::Nav::meshCount(), 1);
    }
    // Callers change further fields after this returns and only then run a frame, so that the
    // region's start sees the final values.
    Ref<WanderRegion> region(const char* name, Vector3 centre, float radius) {
        auto r = world.spawn<WanderRegion>(name);
        r->transform().setPosition(centre);
        r->radius = radius;
        return r;
    }
    Ref<engine::Transform> marker(const char* name, Vector3 at) {
        Ref<engine::SceneObject> o = world.spawnObject(name);
        o->transform().setPosition(at);
        return o->transform();
    }
    engine::test::World world;
};

// A nearest-neighbour chain over `left` from `from`, the earlier of equals first.
std::vector<Vector3> chainFrom(std::vector<Vector3> left, Vector3 from) {
    // `left` is a copy, because the loop uses it up. Erasing keeps the others in order, so ties
    // resolve as in the region: from 0, points at 3, -1 and 1 give -1, then 1, then 3.
    std::vector<Vector3> chain;
    while (!left.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < left.size(); ++i)
            if ((left[i] - from).sqrMagnitude() < (left[best] - from).sqrMagnitude()) best = i;
        from = left[best];
        chain.push_back(from);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return chain;
}

// Exact equality is enough, since both lists hold copies of the same points with no arithmetic
// done on them in between.
bool sameOrder(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// On the mesh, reachable from the centre, and no farther out than the circle plus the check radius.
void expectValid(const WanderRegion& r, Vector3 p) {
    const Vector3 centre = r.transform().position();
    const auto onMesh = engine::Nav::nearestPoint(p, 0.05f);
    ASSERT_TRUE(onMesh) << p.x << ", " << p.z;
    EXPECT_LT(onMesh->distance, 0.05f);
    // The draw stays inside the circle and the snap to the mesh adds at most the check radius:
    // with 3 m and 2 m the limit is 5 m, plus a little rounding room.
    EXPECT_LE(std::hypot(p.x - centre.x, p.z - centre.z), r.radius + r.checkRadius + 1e-3f);
    engine::NavPath path;
    engine::Nav::computePath(centre, p, engine::Nav::anyArea, path);
    EXPECT_EQ(path.status, engine::NavPathStatus::Complete);
}

TEST_F(WanderRegionOnMesh, EveryCountIsDrawnAndEveryPointIsReachable) {
    // The circle spans x from -9 to -3 and z from 3 to 9, clear of the block, which reaches 2 m
    // from the middle, and of the floor's edge at 10 m.
    auto open = region("Open", {-6, 0, 6}, 3.0f);  // wholly on the floor
    world.frame();
    std::set<size_t> counts;
    // A leftover point far off the floor; it would fail expectValid if generation did not empty
    // the list first.
    std::vector<Vector3> list = {{99, 0, 99}};
    // With eight equally likely counts, the chance that 200 draws miss a given one is (7/8)^200,
    // about 2.5e-12.
    for (int run = 0; run < 200; ++run) {
        open->GenerateWaypoints(list);
        counts.insert(list.size());
        for (const Vector3& p : list) expectValid(*open, p);
        // The region's own list is the chain from the start it drew: a generated point.
        ASSERT_FALSE(open->waypoints.empty());
        // Without entry points the start is one of the points themselves. It lies at distance 0
        // from itself, so it comes first and the front of the list gives the start back.
        ASSERT_TRUE(sameOrder(open->waypoints, chainFrom(list, open->waypoints.front()))) << "run " << run;
    }
    EXPECT_EQ(counts, (std::set<size_t>{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(WanderRegionOnMesh, PointsNeverLieWhereNoPathLeads) {
    auto nearIsland = region("NearIsland", {0, 0, 8}, 12.0f);  // the circle covers the island and the block
    world.frame();
    std::vector<Vector3> list;
    int points = 0;
    for (int run = 0; run < 200; ++run) {
        nearIsland->GenerateWaypoints(list);
        for (const Vector3& p : list) {
            ++points;
            expectValid(*nearIsland, p);
            EXPECT_LT(p.z, 10.0f) << "on the island";
            EXPECT_FALSE(std::fabs(p.x) < 2.0f && std::fabs(p.z) < 2.0f) << "in the block";
        }
    }
    // At least 3 points are sought per run, 600 in all. Asking for more than 300 keeps the loop
    // above from passing on lists that are nearly empty.
    EXPECT_GT(points, 200 * 3 / 2);
}

TEST_F(WanderRegionOnMesh, TheEditorOrderStartsAtALiveEntryPoint) {
    struct Case {
        const char* name;
        int liveEntries, deadEntries, unsetEntries;
        int sortingLines;
    };
    const Case cases[] = {
        {"no entry points", 0, 0, 0, 0},
        {"one entry point", 1, 0, 0, 1},
        {"one live among dead and unset ones", 1, 2, 1, 1},
        {"only dead and unset ones", 0, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = region(c.name, {-6, 0, 6}, 3.0f);
        // The reference is stored while the marker is alive and the marker destroyed afterwards,
        // so the region holds a dead reference, as opposed to the null ones added below.
        for (int i = 0; i < c.deadEntries; ++i) {
            Ref<engine::Transform> dead = marker("Dead entry", {0, 0, 0});
            r->EntryPoints.push_back(dead);
            engine::destroy(dead->object());
        }
        for (int i = 0; i < c.unsetEntries; ++i) r->EntryPoints.push_back(nullptr);
        const Vector3 entryAt{-9, 0, 9};
        if (c.liveEntries) r->EntryPoints.push_back(marker("Entry", entryAt));
        world.frame();
        std::vector<Vector3> list;
        for (int run = 0; run < 20; ++run) {
            // A new capture for each run, so the expected number of lines is per generation.
            engine::LogCapture log;
            r->GenerateWaypoints(list);
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Sorting from entry Points"), c.sortingLines);
            const Vector3 start = c.liveEntries ? entryAt : r->waypoints.front();
            EXPECT_TRUE(sameOrder(r->waypoints, chainFrom(list, start)));
        }
        engine::destroy(r->object());
    }
}

TEST_F(WanderRegionOnMesh, ARegionOverNoMeshYieldsNoPointsAndNoOrdering) {
    auto empty = region("Void", {0, 0, 60}, 5.0f);
    empty->EntryPoints.push_back(marker("Entry", {0, 0, 58}));
    world.frame();
    std::vector<Vector3> list = {{1, 0, 1}};
    // The entry point is alive, yet no sorting line may appear: with no points the ordering
    // returns before it looks at the entries.
    engine::LogCapture log;
    for (int run = 0; run < 20; ++run) {
        empty->GenerateWaypoints(list);
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(empty->waypoints.empty());
    }
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

TEST_F(WanderRegionOnMesh, BadRegionValuesAreReportedAtStartAndReadSafely) {
    struct Case {
        const char* name;
        float radius, checkRadius;
        int minWaypoints, maxWaypoints;
        int errorLines;
        size_t fewest, most;  // points over the runs
    };
    // Each bad value yields one line. A minimum of 12 above a maximum of 4 fixes the count at 12;
    // a minimum of -2 is read as 0, so with a maximum of 2 the counts run from 0 to 2.
    const Case cases[] = {
        {"defaults", 3.0f, 2.0f, 3, 10, 0, 3, 10},
        {"minimum above maximum", 3.0f, 2.0f, 12, 4, 1, 12, 12},
        {"negative minimum", 3.0f, 2.0f, -2, 2, 1, 0, 2},
        {"negative radius", -1.0f, 2.0f, 3, 10, 1, 0, 0},
        {"no check radius", 3.0f, 0.0f, 3, 10, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = region(c.name, {-6, 0, 6}, c.radius);
        r->checkRadius = c.checkRadius;
        r->minWaypoints = c.minWaypoints;
        r->maxWaypoints = c.maxWaypoints;
        engine::LogCapture log;
        world.frame();
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errorLines);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.name), c.errorLines);
        std::vector<Vector3> list;
        // 99 is above every count in the table, so the first run replaces it.
        size_t fewest = 99, most = 0;
        for (int run = 0; run < 50; ++run) {
            r->GenerateWaypoints(list);
            fewest = std::min(fewest, list.size());
            most = std::max(most, list.size());
            for (const Vector3& p : list) expectValid(*r, p);
        }
        EXPECT_EQ(fewest, c.fewest);
        EXPECT_EQ(most, c.most);
        // Unchanged after 50 generations: bad values are reported at start, not again with each
        // list.
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errorLines);
        engine::destroy(r->object());
    }
}

TEST_F(WanderRegionOnMesh, UpdateRegionSendsTheNpcToTheFirstGeneratedPoint) {
    auto r = region("Open", {-6, 0, 6}, 3.0f);
    r->EntryPoints.push_back(marker("Entry", {-9, 0, 3}));
    auto motor = world.spawn<AIMotorController>("Wanderer");
    motor->UseWanderRegions = true;
    motor->WanderRegions = {r};
    world.frame();
    // Capturing starts after the first frame, so only the lines of this one UpdateRegion call are
    // counted.
    engine::LogCapture log;
    motor->UpdateRegion();
    ASSERT_FALSE(motor->WanderWayPointGroup.empty());
    EXPECT_EQ(motor->currentWanderPoint, motor->WanderWayPointGroup.front());
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Region Updated"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Sorting from entry Points"), 1);
    // The NPC walks the generation order; only the region's copy is ordered for the editor.
    EXPECT_TRUE(sameOrder(r->waypoints, chainFrom(motor->WanderWayPointGroup, {-9, 0, 3})));
}

}  // namespace
