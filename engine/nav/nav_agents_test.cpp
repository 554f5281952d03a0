#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_world.h"
#include "engine/nav/testing/nav_fixture.h"

namespace engine {
namespace {

using test::NavFixture;

constexpr float frame = 1.0f / 60.0f;

float len(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dist(Vector3 a, Vector3 b) { return len({a.x - b.x, a.y - b.y, a.z - b.z}); }

class NavAgents : public ::testing::Test {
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
        meshId = world.addMesh(*blob);
        ASSERT_GE(meshId, 0);
    }
    int spawn(Vector3 at, NavAgentParams p = {}) {
        const int h = world.addAgent(p, nextOrder++);
        world.place(h, at);
        return h;
    }
    static NavMeshBlob* blob;
    NavWorld world;
    int meshId = -1;
    uint64_t nextOrder = 1;
};
NavMeshBlob* NavAgents::blob = nullptr;

struct ArrivalCase {
    const char* name;
    float speed, acceleration, stoppingDistance;
    bool autoBraking;
};

// Time to cover `length` minus the stopping distance: accelerate, cruise, and (with auto-braking)
// brake at the same rate; without it the agent brakes only once inside the stopping distance.
float expectedSeconds(const ArrivalCase& c, float length) {
    const float v = c.speed, a = c.acceleration;
    const float run = length - c.stoppingDistance;
    if (c.autoBraking) return run / v + v / a;
    const float cruise = (run - v * v / (2 * a)) / v + v / a;
    return c.stoppingDistance > 0 ? cruise + v / a : cruise;
}

TEST_F(NavAgents, ArrivalTable) {
    const ArrivalCase cases[] = {
        {"defaults", 3.5f, 8.0f, 0.0f, true},
        {"quick and sharp", 6.0f, 20.0f, 0.0f, true},
        {"stopping distance with braking", 3.5f, 8.0f, 2.0f, true},
        {"no braking stops at the end", 3.5f, 8.0f, 0.0f, false},
        {"no braking with stopping distance", 3.5f, 8.0f, 1.0f, false},
        {"slow acceleration", 2.0f, 1.0f, 0.0f, true},
    };
    const Vector3 start{-7, 0, 6}, goal{7, 0, 6};
    const float length = 14.0f;
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        NavAgentParams p;
        p.speed = c.speed;
        p.acceleration = c.acceleration;
        p.stoppingDistance = c.stoppingDistance;
        p.autoBraking = c.autoBraking;
        const int h = spawn(start, p);
        ASSERT_TRUE(world.state(h).onMesh);
        ASSERT_TRUE(world.goTo(h, goal));
        EXPECT_TRUE(world.state(h).planning);
        EXPECT_EQ(world.state(h).distanceLeft, 0.0f);

        int frames = 0, arrivedAt = -1;
        float lastLeft = 1e9f;
        float maxX = -1e9f;
        while (frames < 2000) {
            world.update(frame);
            ++frames;
            const NavAgentState s = world.state(h);
            if (frames == 1) {
                EXPECT_FALSE(s.planning);
                EXPECT_TRUE(s.hasRoute);
                EXPECT_EQ(s.routeStatus, NavPathStatus::Complete);
            }
            EXPECT_LE(s.distanceLeft, lastLeft + 1e-4f) << "frame " << frames;
            lastLeft = s.distanceLeft;
            maxX = std::max(maxX, s.position.x);
            const bool arrived = !s.planning && s.distanceLeft <= c.stoppingDistance &&
                                 s.velocity.x == 0.0f && s.velocity.y == 0.0f && s.velocity.z == 0.0f;
            if (arrived) {
                arrivedAt = frames;
                break;
            }
        }
        ASSERT_GT(arrivedAt, 0);
        const NavAgentState s = world.state(h);
        EXPECT_TRUE(s.hasRoute);  // stays until a reset or a new path
        EXPECT_LE(dist(s.position, goal), c.stoppingDistance + 0.05f);
        EXPECT_LE(maxX, goal.x + 0.01f);  // never past the end
        const float expectedFrames = expectedSeconds(c, length) / frame;
        EXPECT_NEAR(static_cast<float>(arrivedAt), expectedFrames, expectedFrames * 0.05f + 3.0f);
        // And it stays put.
        for (int i = 0; i < 30; ++i) world.update(frame);
        EXPECT_LT(dist(world.state(h).position, s.position), 1e-4f);
        world.removeAgent(h);
    }
}

TEST_F(NavAgents, StoppedBrakesKeepsThePathAndResumes) {
    NavAgentParams p;
    const int h = spawn({-7, 0, 6}, p);
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(frame);
    ASSERT_NEAR(len(world.state(h).velocity), p.speed, 0.01f);

    p.stopped = true;
    world.setParams(h, p);
    const int brakeFrames = static_cast<int>(std::ceil(p.speed / p.acceleration / frame)) + 1;
    for (int i = 0; i < brakeFrames; ++i) world.update(frame);
    NavAgentState s = world.state(h);
    EXPECT_EQ(len(s.velocity), 0.0f);
    EXPECT_TRUE(s.hasRoute);
    const float left = s.distanceLeft;
    EXPECT_GT(left, 5.0f);
    for (int i = 0; i < 60; ++i) world.update(frame);
    EXPECT_EQ(world.state(h).distanceLeft, left);

    p.stopped = false;
    world.setParams(h, p);
    for (int i = 0; i < 60 * 5; ++i) world.update(frame);
    s = world.state(h);
    EXPECT_LE(dist(s.position, {7, 0, 6}), 0.05f);
    EXPECT_EQ(len(s.velocity), 0.0f);
}

TEST_F(NavAgents, ClearRouteBrakesToRest) {
    NavAgentParams p;
    const int h = spawn({-7, 0, 6}, p);
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(frame);
    world.clearRoute(h);
    NavAgentState s = world.state(h);
    EXPECT_FALSE(s.hasRoute);
    EXPECT_FALSE(s.planning);
    EXPECT_EQ(s.distanceLeft, 0.0f);
    EXPECT_EQ(world.cornerCount(h), 0);
    const int brakeFrames = static_cast<int>(std::ceil(p.speed / p.acceleration / frame)) + 1;
    float previous = len(s.velocity);
    for (int i = 0; i < brakeFrames; ++i) {
        world.update(frame);
        const float v = len(world.state(h).velocity);
        EXPECT_LE(v, previous + 1e-4f);
        previous = v;
    }
    EXPECT_EQ(previous, 0.0f);
    // A clear while the search is pending cancels it.
    world.goTo(h, {7, 0, 6});
    world.clearRoute(h);
    world.update(frame);
    EXPECT_FALSE(world.state(h).hasRoute);
    EXPECT_EQ(world.pendingSearches(), 0);
}

TEST_F(NavAgents, Placement) {
    const int off = spawn({0, 0, 40});
    EXPECT_FALSE(world.state(off).onMesh);
    EXPECT_FALSE(world.goTo(off, {0, 0, 6}));

    const int h = spawn({-6, 0.3f, 6});
    ASSERT_TRUE(world.state(h).onMesh);
    EXPECT_LT(dist(world.state(h).position, {-6, 0, 6}), 0.05f);

    struct WarpCase {
        const char* name;
        Vector3 to;
        bool ok;
        Vector3 expected;
    };
    const WarpCase cases[] = {
        {"onto the floor", {5, 0.5f, 6}, true, {5, 0, 6}},
        {"onto the island", {0, 0, 16}, true, {0, 0, 16}},
        {"far from any mesh: stays", {0, 0, 40}, false, {0, 0, 16}},
    };
    for (const WarpCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.goTo(h, {-6, 0, 6});
        world.update(frame);
        EXPECT_EQ(world.warp(h, c.to), c.ok);
        const NavAgentState s = world.state(h);
        EXPECT_TRUE(s.onMesh);
        EXPECT_LT(dist(s.position, c.expected), 0.05f);
        if (c.ok) {
            EXPECT_FALSE(s.hasRoute);
            EXPECT_EQ(len(s.velocity), 0.0f);
        }
    }
}

TEST_F(NavAgents, FollowCarriesTheAgentAndKeepsItsPath) {
    const int h = spawn({-7, 0, 6});
    world.goTo(h, {7, 0, 6});
    world.update(frame);
    const float left = world.state(h).distanceLeft;
    world.follow(h, {-4, 0, 6});
    const NavAgentState s = world.state(h);
    EXPECT_LT(dist(s.position, {-4, 0, 6}), 0.05f);
    EXPECT_TRUE(s.hasRoute);
    EXPECT_NEAR(s.distanceLeft, left - 3.0f, 0.05f);
    // The block stops the carried agent at its walkable edge.
    world.follow(h, {0, 0, 6});
    world.follow(h, {0, 0, 0});
    EXPECT_NEAR(world.state(h).position.z, 2.6f, 0.1f);
    EXPECT_TRUE(world.state(h).hasRoute);
    // Put across the block, it snaps there and plans its destination again.
    world.follow(h, {0, 0, -4});
    EXPECT_LT(dist(world.state(h).position, {0, 0, -4}), 0.05f);
    EXPECT_TRUE(world.state(h).planning);
    world.update(0.0f);
    EXPECT_TRUE(world.state(h).hasRoute);
    EXPECT_LT(dist(world.state(h).destination, {7, 0, 6}), 0.05f);
}

TEST_F(NavAgents, PathBudgetIsFirstInFirstOut) {
    world.reserveAgents(100);
    std::vector<int> agents;
    for (int i = 0; i < 100; ++i) {
        const float x = -9.0f + static_cast<float>(i % 10) * 1.0f;
        const float z = 3.0f + static_cast<float>(i / 10) * 0.6f;
        agents.push_back(spawn({x, 0, z}));
        ASSERT_TRUE(world.state(agents.back()).onMesh);
    }
    for (int h : agents) ASSERT_TRUE(world.goTo(h, {8, 0, -8}));
    world.update(frame);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(world.state(agents[static_cast<size_t>(i)]).planning, i >= 64) << i;
    EXPECT_EQ(world.pendingSearches(), 36);
    world.update(frame);
    for (int h : agents) EXPECT_FALSE(world.state(h).planning);
    EXPECT_EQ(world.pendingSearches(), 0);
}

TEST_F(NavAgents, TimeStepScalesMotion) {
    struct StepCase {
        const char* name;
        float dt;
        float expectedDistance;
    };
    NavAgentParams p;
    p.acceleration = 1000.0f;  // at cruise speed from the first frame
    const StepCase cases[] = {
        {"full speed", frame, p.speed * 60 * frame},
        {"half time scale", frame * 0.5f, p.speed * 30 * frame},
        {"time scale zero", 0.0f, 0.0f},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int h = spawn({-7, 0, 6}, p);
        world.goTo(h, {7, 0, 6});
        for (int i = 0; i < 60; ++i) world.update(c.dt);
        const NavAgentState s = world.state(h);
        EXPECT_FALSE(s.planning);  // searches run even when time stands still
        EXPECT_NEAR(s.position.x + 7.0f, c.expectedDistance, 0.02f);
        world.removeAgent(h);
    }
}

TEST_F(NavAgents, ShiftOriginKeepsWalkingWithoutReplanning) {
    const int h = spawn({-7, 0, 6});
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(frame);
    const NavAgentState before = world.state(h);
    const Vector3 cornerBefore = world.corner(h, world.cornerCount(h) - 1);
    const Vector3 offset{-100, 0, 40};
    world.shiftOrigin(offset);
    const NavAgentState after = world.state(h);
    EXPECT_LT(dist(after.position, {before.position.x - 100, before.position.y, before.position.z + 40}), 1e-3f);
    EXPECT_LT(dist(after.destination, {7 - 100, 0, 6 + 40}), 1e-3f);
    EXPECT_LT(dist(world.corner(h, world.cornerCount(h) - 1), {cornerBefore.x - 100, cornerBefore.y, cornerBefore.z + 40}), 1e-3f);
    EXPECT_EQ(after.distanceLeft, before.distanceLeft);
    for (int i = 0; i < 60 * 5; ++i) {
        world.update(frame);
        EXPECT_FALSE(world.state(h).planning);
    }
    EXPECT_LT(dist(world.state(h).position, {7 - 100, 0, 6 + 40}), 0.05f);
}

TEST_F(NavAgents, AgentsOfAnUnloadedMeshGoOffMesh) {
    const int h = spawn({-7, 0, 6});
    world.goTo(h, {7, 0, 6});
    world.update(frame);
    world.removeMesh(meshId);
    const NavAgentState s = world.state(h);
    EXPECT_FALSE(s.onMesh);
    EXPECT_FALSE(s.hasRoute);
    EXPECT_FALSE(world.goTo(h, {7, 0, 6}));
    world.update(frame);  // nothing to walk on, nothing breaks
}

TEST_F(NavAgents, AvoidanceKeepsHeadOnAgentsApart) {
    const int a = spawn({-7, 0, 6});
    const int b = spawn({7, 0, 6});
    world.goTo(a, {7, 0, 6});
    world.goTo(b, {-7, 0, 6});
    float closest = 1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        world.update(frame);
        closest = std::min(closest, dist(world.state(a).position, world.state(b).position));
    }
    EXPECT_GT(closest, 0.6f);
    EXPECT_LT(dist(world.state(a).position, {7, 0, 6}), 0.1f);
    EXPECT_LT(dist(world.state(b).position, {-7, 0, 6}), 0.1f);
}

}  // namespace
}  // namespace engine
