#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "engine/nav/nav_world.h"
#include "engine/nav/testing/nav_fixture.h"

namespace engine {
namespace {

using test::NavFixture;

constexpr float agentFrame = 1.0f / 60.0f;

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
    // The fixture level in `w`; its mesh id.
    static int loadLevel(NavWorld& w) {
        w.setAreas(NavFixture::config().areas);
        return w.addMesh(*blob);
    }
    void SetUp() override {
        meshId = loadLevel(world);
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
            world.update(agentFrame);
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
        const float expectedFrames = expectedSeconds(c, length) / agentFrame;
        EXPECT_NEAR(static_cast<float>(arrivedAt), expectedFrames, expectedFrames * 0.05f + 3.0f);
        // And it stays put.
        for (int i = 0; i < 30; ++i) world.update(agentFrame);
        EXPECT_LT(dist(world.state(h).position, s.position), 1e-4f);
        world.removeAgent(h);
    }
}

TEST_F(NavAgents, StoppedBrakesKeepsThePathAndResumes) {
    NavAgentParams p;
    const int h = spawn({-7, 0, 6}, p);
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(agentFrame);
    ASSERT_NEAR(len(world.state(h).velocity), p.speed, 0.01f);

    p.stopped = true;
    world.setParams(h, p);
    const int brakeFrames = static_cast<int>(std::ceil(p.speed / p.acceleration / agentFrame)) + 1;
    for (int i = 0; i < brakeFrames; ++i) world.update(agentFrame);
    NavAgentState s = world.state(h);
    EXPECT_EQ(len(s.velocity), 0.0f);
    EXPECT_TRUE(s.hasRoute);
    const float left = s.distanceLeft;
    EXPECT_GT(left, 5.0f);
    for (int i = 0; i < 60; ++i) world.update(agentFrame);
    EXPECT_EQ(world.state(h).distanceLeft, left);

    p.stopped = false;
    world.setParams(h, p);
    for (int i = 0; i < 60 * 5; ++i) world.update(agentFrame);
    s = world.state(h);
    EXPECT_LE(dist(s.position, {7, 0, 6}), 0.05f);
    EXPECT_EQ(len(s.velocity), 0.0f);
}

TEST_F(NavAgents, ClearRouteBrakesToRest) {
    NavAgentParams p;
    const int h = spawn({-7, 0, 6}, p);
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(agentFrame);
    world.clearRoute(h);
    NavAgentState s = world.state(h);
    EXPECT_FALSE(s.hasRoute);
    EXPECT_FALSE(s.planning);
    EXPECT_EQ(s.distanceLeft, 0.0f);
    EXPECT_EQ(world.cornerCount(h), 0);
    const int brakeFrames = static_cast<int>(std::ceil(p.speed / p.acceleration / agentFrame)) + 1;
    float previous = len(s.velocity);
    for (int i = 0; i < brakeFrames; ++i) {
        world.update(agentFrame);
        const float v = len(world.state(h).velocity);
        EXPECT_LE(v, previous + 1e-4f);
        previous = v;
    }
    EXPECT_EQ(previous, 0.0f);
    // A clear while the search is pending cancels it.
    world.goTo(h, {7, 0, 6});
    world.clearRoute(h);
    world.update(agentFrame);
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
        world.update(agentFrame);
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
    world.update(agentFrame);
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
    world.update(agentFrame);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(world.state(agents[static_cast<size_t>(i)]).planning, i >= 64) << i;
    EXPECT_EQ(world.pendingSearches(), 36);
    world.update(agentFrame);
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
        {"full speed", agentFrame, p.speed * 60 * agentFrame},
        {"half time scale", agentFrame * 0.5f, p.speed * 30 * agentFrame},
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

// Asked for a corner past its last one, an agent answers its last corner, or where it stands
// when it has none (no route yet, or standing at the end of it).
TEST_F(NavAgents, CornerPastTheLastIsTheLastOrWhereItStands) {
    const int h = spawn({-7, 0, 6});
    EXPECT_LT(dist(world.corner(h, 3), world.state(h).position), 1e-6f) << "no route";
    world.goTo(h, {7, 0, 6});
    world.update(agentFrame);
    const int n = world.cornerCount(h);
    ASSERT_GE(n, 2);
    EXPECT_LT(dist(world.corner(h, n + 5), world.corner(h, n - 1)), 1e-6f) << "walking";
    for (int i = 0; i < 60 * 8; ++i) world.update(agentFrame);
    ASSERT_TRUE(world.state(h).hasRoute);
    ASSERT_EQ(world.cornerCount(h), 1) << "arrived";
    EXPECT_LT(dist(world.corner(h, 1), world.state(h).position), 1e-6f) << "arrived";
}

TEST_F(NavAgents, ShiftOriginKeepsWalkingWithoutReplanning) {
    const int h = spawn({-7, 0, 6});
    world.goTo(h, {7, 0, 6});
    for (int i = 0; i < 60; ++i) world.update(agentFrame);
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
        world.update(agentFrame);
        EXPECT_FALSE(world.state(h).planning);
    }
    EXPECT_LT(dist(world.state(h).position, {7 - 100, 0, 6 + 40}), 0.05f);
}

TEST_F(NavAgents, AgentsOfAnUnloadedMeshGoOffMesh) {
    const int h = spawn({-7, 0, 6});
    world.goTo(h, {7, 0, 6});
    world.update(agentFrame);
    world.removeMesh(meshId);
    const NavAgentState s = world.state(h);
    EXPECT_FALSE(s.onMesh);
    EXPECT_FALSE(s.hasRoute);
    EXPECT_FALSE(world.goTo(h, {7, 0, 6}));
    world.update(agentFrame);  // nothing to walk on, nothing breaks
}

TEST_F(NavAgents, AvoidanceKeepsHeadOnAgentsApart) {
    const int a = spawn({-7, 0, 6});
    const int b = spawn({7, 0, 6});
    world.goTo(a, {7, 0, 6});
    world.goTo(b, {-7, 0, 6});
    float closest = 1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        world.update(agentFrame);
        closest = std::min(closest, dist(world.state(a).position, world.state(b).position));
    }
    EXPECT_GT(closest, 0.6f);
    EXPECT_LT(dist(world.state(a).position, {7, 0, 6}), 0.1f);
    EXPECT_LT(dist(world.state(b).position, {-7, 0, 6}), 0.1f);
}

// Characters spawned at one point: agents standing on exactly the same spot, each with a goal,
// walk off towards their goals and apart, with finite positions and velocities all along, and
// the same run twice ends bit for bit the same.
TEST_F(NavAgents, AgentsOnOneSpotWalkApartTowardsTheirGoals) {
    struct SpotRow {
        const char* name;
        Vector3 spot;
        std::vector<Vector3> goals;
    };
    const SpotRow rows[] = {
        {"two, opposite ways", {0, 0, 6}, {{-7, 0, 6}, {7, 0, 6}}},
        {"two, one goal", {-7, 0, 6}, {{7, 0, 6}, {7, 0, 6}}},
        {"three, three ways", {0, 0, 6}, {{-7, 0, 6}, {7, 0, 6}, {0, 0, 9.5f}}},
        {"three, one goal", {-7, 0, 7}, {{7, 0, 7}, {7, 0, 7}, {7, 0, 7}}},
    };
    auto finite = [](Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (const SpotRow& r : rows) {
        SCOPED_TRACE(r.name);
        auto run = [&](std::vector<Vector3>& ends) {
            NavWorld w;
            loadLevel(w);
            std::vector<int> hs;
            for (size_t i = 0; i < r.goals.size(); ++i) {
                hs.push_back(w.addAgent({}, i + 1));
                EXPECT_TRUE(w.place(hs.back(), r.spot));
                EXPECT_TRUE(w.goTo(hs.back(), r.goals[i]));
            }
            for (int f = 0; f < 180; ++f) {
                w.update(agentFrame);
                for (int h : hs) {
                    const NavAgentState s = w.state(h);
                    ASSERT_TRUE(finite(s.position) && finite(s.velocity)) << "frame " << f;
                }
            }
            ends.clear();
            for (int h : hs) ends.push_back(w.state(h).position);
        };
        std::vector<Vector3> ends, again;
        run(ends);
        for (size_t i = 0; i < ends.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(dist(ends[i], r.goals[i]), dist(r.spot, r.goals[i]) - 2.0f);  // 3 s at up to 3.5 m/s
            for (size_t j = i + 1; j < ends.size(); ++j) EXPECT_GT(dist(ends[i], ends[j]), 0.5f) << "and " << j;
        }
        run(again);
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].x, again[i].x);
            EXPECT_EQ(ends[i].z, again[i].z);
        }
    }
}

// Avoidance looks at every agent within its range (12 radii) and at no other, wherever the two
// stand relative to the neighbour grid's cells (6 m here): a walker heading straight at a standing
// agent in range steers differently from one walking alone; beyond the range it walks exactly as
// alone.
TEST_F(NavAgents, AvoidanceSeesEveryAgentInRangeAndNoOther) {
    struct Row {
        const char* name;
        Vector3 walker, other;
        bool inRange;
    };
    const Row rows[] = {
        {"same cell ahead", {0.5f, 0, 7}, {4, 0, 7}, true},
        {"across a cell edge", {-0.5f, 0, 7}, {0.5f, 0, 7}, true},
        {"across a negative cell edge", {-6.5f, 0, 8}, {-5.5f, 0, 8}, true},
        {"two cells away, just in range", {-6.1f, 0, 9}, {-0.3f, 0, 9}, true},
        {"diagonal across four cells", {-0.3f, 0, 5.7f}, {0.3f, 0, 6.3f}, true},
        {"approaching from a negative cell", {-3, 0, -7}, {2.5f, 0, -7}, true},
        {"just out of range", {-6, 0, 8}, {0.2f, 0, 8}, false},
        {"far off", {-8, 0, -8}, {8, 0, 8}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto walk = [&](bool withOther) {
            NavWorld w;
            loadLevel(w);
            const int h = w.addAgent({}, 1);
            EXPECT_TRUE(w.place(h, r.walker));
            if (withOther) {
                EXPECT_TRUE(w.place(w.addAgent({}, 2), r.other));
            }
            const Vector3 towards{r.other.x - r.walker.x, 0, r.other.z - r.walker.z};
            const float k = 3.0f / len(towards);  // 3 m straight at the other
            w.goTo(h, {r.walker.x + towards.x * k, 0, r.walker.z + towards.z * k});
            w.update(agentFrame);
            w.update(agentFrame);
            return w.state(h).velocity;
        };
        const Vector3 alone = walk(false), together = walk(true);
        ASSERT_GT(len(alone), 0.0f);
        EXPECT_EQ(alone.x != together.x || alone.z != together.z, r.inRange);
    }
}

// Avoidance steers by the nearest six within range: nearer first and, at equal distance, the one
// created earlier. A walker going at full speed has five agents close behind it and, 5 m off,
// two more: one straight ahead and one beside its way; 5.5 m ahead stands an eighth. Among all
// eight it steers exactly as among the six it should pick alone, and otherwise than among the
// five with a wrong sixth.
TEST_F(NavAgents, AvoidanceSteersByTheNearestSixNearerAndEarlierCreatedFirst) {
    const Vector3 walker{-6, 0, 6};
    const Vector3 behind[5] = {{-1.0f, 0, 0.8f}, {-1.2f, 0, -1.0f}, {-2.0f, 0, 0.5f}, {-2.5f, 0, -0.5f}, {-2.0f, 0, 2.0f}};
    const Vector3 ahead{5, 0, 0}, beside{0, 0, -5};  // both 5 m off
    const Vector3 farther{5.5f, 0, 0};
    // The walker's velocity after an update among the given others (offsets from it), created in
    // that order after it.
    auto steer = [&](std::vector<Vector3> others) {
        NavWorld w;
        loadLevel(w);
        const int h = w.addAgent({}, 1);
        EXPECT_TRUE(w.place(h, walker));
        uint64_t order = 2;
        for (const Vector3& o : others) EXPECT_TRUE(w.place(w.addAgent({}, order++), {walker.x + o.x, 0, walker.z + o.z}));
        w.goTo(h, {walker.x + 8, 0, walker.z});
        w.setVelocity(h, {3.5f, 0, 0});
        w.update(agentFrame);  // the walker moves first, among the others where they stand
        return w.state(h).velocity;
    };
    auto with = [&](std::initializer_list<Vector3> more) {
        std::vector<Vector3> v(std::begin(behind), std::end(behind));
        v.insert(v.end(), more);
        return v;
    };
    struct Row {
        const char* name;
        std::vector<Vector3> all;  // the eight, in creation order
        Vector3 sixth;
        std::vector<Vector3> wrong;  // sixths that steer otherwise
    };
    const Row rows[] = {
        {"the one ahead created first", with({farther, ahead, beside}), ahead, {beside}},
        {"the one beside created first", with({beside, farther, ahead}), beside, {ahead, farther}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Vector3 among8 = steer(r.all);
        const Vector3 picked = steer(with({r.sixth}));
        EXPECT_EQ(0, std::memcmp(&among8, &picked, sizeof(Vector3)));
        for (const Vector3& wrong : r.wrong) {
            const Vector3 other = steer(with({wrong}));
            EXPECT_NE(0, std::memcmp(&among8, &other, sizeof(Vector3)));
        }
    }
}

// Agents move one after another within an update, and each sees where the ones before it have
// got to: here the first walks out of the neighbour grid cell it started the update in (cells
// 6 m wide, an edge at x = 0) and into the range of the second, which then steers around it; a
// first agent standing where it started stays just out of range.
TEST_F(NavAgents, AvoidanceSeesAnAgentThatJustMovedIntoRange) {
    struct MovedRow {
        const char* name;
        bool firstWalks;
    };
    const MovedRow rows[] = {{"first walks into range", true}, {"first stands just out of range", false}};
    for (const MovedRow& r : rows) {
        SCOPED_TRACE(r.name);
        auto secondVelocity = [&](bool withFirst) {
            NavWorld w;
            loadLevel(w);
            if (withFirst) {
                const int first = w.addAgent({}, 1);
                EXPECT_TRUE(w.place(first, {-0.01f, 0, 7}));
                if (r.firstWalks) {
                    w.setVelocity(first, {3.5f, 0, 0});
                    w.goTo(first, {9, 0, 7});
                }
            }
            const int second = w.addAgent({}, 2);
            EXPECT_TRUE(w.place(second, {6.03f, 0, 7}));
            w.setVelocity(second, {-3.5f, 0, 0});
            w.goTo(second, {-9, 0, 7});
            w.update(agentFrame);
            return w.state(second).velocity;
        };
        const Vector3 alone = secondVelocity(false), together = secondVelocity(true);
        ASSERT_GT(len(alone), 0.0f);
        EXPECT_EQ(alone.x != together.x || alone.z != together.z, r.firstWalks);
    }
}

// A goal out of reach: every agent ends at the reachable point closest to it from where it
// stands, whether another agent found the same goal out of reach in the same update or not.
TEST_F(NavAgents, AgentsHeadingForOneUnreachableGoalEachEndWhereTheirOwnSearchWould) {
    struct Row {
        const char* name;
        Vector3 goal;
        uint32_t mask;
    };
    const uint32_t noCover = navAnyArea & ~(1u << NavFixture::coverArea);
    const Row rows[] = {
        {"on the island", {0, 0, 16}, navAnyArea},
        {"in an area the agents may not enter", {-6, 0, -6}, noCover},
    };
    const Vector3 starts[] = {{-8, 0, 8}, {8, 0, 8}, {16, 0, 0}, {-8, 0, 2}, {16, 0, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NavAgentParams p;
        p.areaMask = r.mask;
        p.avoidance = false;
        std::vector<int> agents;
        for (const Vector3& s : starts) {
            agents.push_back(spawn(s, p));
            ASSERT_TRUE(world.state(agents.back()).onMesh);
            world.goTo(agents.back(), r.goal);
        }
        world.update(agentFrame);
        for (size_t i = 0; i < agents.size(); ++i) {
            SCOPED_TRACE(i);
            NavWorld fresh;  // the same search on its own
            fresh.setAreas(NavFixture::config().areas);
            fresh.addMesh(*blob);
            const int h = fresh.addAgent(p, 1);
            fresh.place(h, starts[i]);
            fresh.goTo(h, r.goal);
            fresh.update(agentFrame);
            const int n = world.cornerCount(agents[i]);
            ASSERT_EQ(n, fresh.cornerCount(h));
            EXPECT_EQ(world.state(agents[i]).routeStatus, NavPathStatus::Partial);
            EXPECT_LT(dist(world.corner(agents[i], n - 1), fresh.corner(h, n - 1)), 1e-4f);
            EXPECT_NEAR(world.state(agents[i]).distanceLeft, fresh.state(h).distanceLeft, 1e-3f);
        }
        for (int h : agents) world.removeAgent(h);
    }
}

// The searches of an update stop once they opened the node budget (the first always runs);
// the rest wait in order, so every request is planned within a bounded number of updates and a
// big search delays the small ones behind it by one update only.
TEST_F(NavAgents, SearchNodeBudgetDefersTheRestInOrder) {
    NavAgentParams p;
    p.avoidance = false;
    std::vector<int> agents;
    // An unreachable goal floods the whole floor; the others are short walks.
    agents.push_back(spawn({-8, 0, 8}, p));
    world.goTo(agents[0], {0, 0, 16});
    for (int i = 0; i < 6; ++i) {
        agents.push_back(spawn({-8.0f + static_cast<float>(i), 0, 6}, p));
        world.goTo(agents.back(), {-8.0f + static_cast<float>(i), 0, 7});
    }
    world.setSearchBudget(64, 20);  // fewer nodes than the flood, more than two short walks
    std::vector<int> plannedAt(agents.size(), -1);
    for (int update = 0; update < 10; ++update) {
        world.update(agentFrame);
        for (size_t i = 0; i < agents.size(); ++i)
            if (plannedAt[i] < 0 && !world.state(agents[i]).planning) plannedAt[i] = update;
    }
    EXPECT_EQ(plannedAt[0], 0);  // alone in its update
    EXPECT_EQ(plannedAt[1], 1);
    for (size_t i = 1; i < agents.size(); ++i) {
        EXPECT_GE(plannedAt[i], plannedAt[i - 1]) << i;  // in request order
        EXPECT_GE(plannedAt[i], 0) << i;
        EXPECT_LE(plannedAt[i], 6) << i;
    }
    EXPECT_GT(std::count(plannedAt.begin(), plannedAt.end(), plannedAt[1]), 1);  // several small ones share an update
    EXPECT_EQ(world.pendingSearches(), 0);
}

// An agent's corners are kept from one update to the next while its corridor beyond the next
// turn stays; a new destination, or walking past turns, must still give the corners and the
// distance a fresh path from where it stands gives.
TEST_F(NavAgents, CornersAndDistanceLeftFollowTheWalkAndANewDestination) {
    NavAgentParams p;
    p.avoidance = false;
    const int h = spawn({-8, 0, -1}, p);
    auto check = [&](Vector3 goal, const char* when) {
        SCOPED_TRACE(when);
        NavPath fresh;
        ASSERT_TRUE(world.computeAgentPath(h, goal, fresh));
        const int n = world.cornerCount(h);
        ASSERT_EQ(static_cast<size_t>(n), fresh.corners.size());
        for (int i = 1; i < n; ++i) EXPECT_LT(dist(world.corner(h, i), fresh.corners[static_cast<size_t>(i)]), 1e-3f) << i;
        EXPECT_NEAR(world.state(h).distanceLeft, fresh.length(), 1e-2f);
    };
    // From the west, (8, 0, 1) and (3, 0, 3) both turn first at the block's north-west corner.
    const Vector3 east{8, 0, 1}, nearer{3, 0, 3}, eastLower{8, 0, 0.5f};
    world.goTo(h, east);
    for (int i = 0; i < 30; ++i) world.update(agentFrame);
    check(east, "walking towards the first turn");
    world.goTo(h, nearer);
    world.update(agentFrame);
    check(nearer, "the same first turn, another corridor after it");
    world.goTo(h, east);
    world.update(agentFrame);
    check(east, "back to the first destination");
    world.goTo(h, eastLower);
    world.update(agentFrame);
    check(eastLower, "another end point");
    for (int i = 0; i < 150; ++i) world.update(agentFrame);
    check(eastLower, "past the turns");
}

}  // namespace
}  // namespace engine
