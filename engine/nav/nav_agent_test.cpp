/*
 * Drives navigation agents the way a game does, through scenes, objects and whole frames, and
 * checks what reaches the transform, the log and the agent's queries. The fixture loads a level
 * and runs a frame so that its mesh exists before a test spawns agents. Planning and walking need
 * world.frame(), while warps, route clearing and enabling show at once. Table tests share one
 * world between their rows, so each row deactivates its agent before the next one starts.
 */
#include "engine/nav/nav_agent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/testing/nav_fixture.h"
#include "engine/testing/world.h"

ENGINE_SCENE(NavTestLevel) { engine::test::NavFixture::buildObjects(); }

ENGINE_SCENE(NavTestLevelWithAgent) {
    engine::test::NavFixture::buildObjects();
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Walker");
    // Starts 0.3 above the floor, so a test can tell that waking snapped it down to y 0.
    o->transform().setPosition({-6, 0.3f, 6});
    o->add<engine::NavAgent>();
}

ENGINE_SCENE(NavEmptyLevel) {}

namespace engine {
namespace {

// Must match the step of world.frame(), as the per-frame bounds on turning and walking are
// computed from it.
constexpr float frame = 1.0f / 60.0f;

class NavAgentComponent : public ::testing::Test {
protected:
    void SetUp() override {
        Nav::setCacheFolder("");
        ASSERT_TRUE(Scenes::load("NavTestLevel"));
        world.frame();
        ASSERT_EQ(Nav::meshCount(), 1);
    }
    // The position is set before the component is added, because add enables the agent at once and
    // that is when it looks for the mesh.
    Ref<NavAgent> spawnAgent(Vector3 at, const char* name = "Agent") {
        Ref<SceneObject> o = world.spawnObject(name);
        o->transform().setPosition(at);
        return Ref<NavAgent>(&o->add<NavAgent>());
    }
    // Frames until the agent stands at its route's end (or the limit).
    int runToArrival(NavAgent& a, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            world.frame();
            // All three conditions are needed: right after a first goTo the distance and the
            // velocity are both 0, and only planning() tells that apart from arrival.
            if (!a.planning() && a.distanceLeft() <= a.stoppingDistance && a.velocity().sqrMagnitude() == 0.0f)
                return i;
        }
        return -1;
    }
    test::World world;
};

TEST_F(NavAgentComponent, SceneIsBakedBeforeItsObjectsWakeAndDroppedOnUnload) {
    // Taken as a baseline because SetUp has already loaded a level; only the difference counts.
    const int bakes = Nav::bakeCount();
    ASSERT_TRUE(Scenes::load("NavTestLevelWithAgent"));
    // Capturing starts before the frame in which the walker wakes, so a warning from its onEnable
    // would be caught.
    LogCapture log;
    world.frame();
    EXPECT_EQ(Nav::bakeCount(), bakes + 1);
    SceneObject* walker = nullptr;
    Scene* scene = Scenes::active();
    ASSERT_NE(scene, nullptr);
    for (size_t i = 0; i < scene->rootCount(); ++i)
        if (scene->root(i).name() == "Walker") walker = &scene->root(i);
    ASSERT_NE(walker, nullptr);
    NavAgent* agent = walker->find<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->onMesh());
    EXPECT_FALSE(log.contains("not on the navigation mesh"));
    EXPECT_NEAR(walker->transform().position().y, 0.0f, 0.05f);  // snapped onto the floor

    ASSERT_TRUE(Scenes::load("NavEmptyLevel"));
    world.frame();
    EXPECT_EQ(Nav::meshCount(), 0);
    // The same spot was on the floor of the level before, so an empty answer shows that the old
    // mesh is gone.
    EXPECT_FALSE(Nav::nearestPoint({-6, 0, 6}, 1.0f));
}

TEST_F(NavAgentComponent, CacheHitSkipsTheBake) {
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal below clears leftovers of an earlier process with the same id.
    const auto folder = std::filesystem::temp_directory_path() / ("nav_agent_component_cache_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Nav::setCacheFolder(folder.string());
    const int before = Nav::bakeCount();
    Scenes::load("NavTestLevel");
    world.frame();
    EXPECT_EQ(Nav::bakeCount(), before + 1);
    // Loads the same level again with the folder now filled: the bake count must stay, yet a mesh
    // must still be there.
    Scenes::load("NavTestLevel");
    world.frame();
    EXPECT_EQ(Nav::bakeCount(), before + 1);
    EXPECT_EQ(Nav::meshCount(), 1);
    std::filesystem::remove_all(folder);
}

TEST_F(NavAgentComponent, OffTheMeshEveryMoveFailsWithALine) {
    LogCapture log;
    Ref<NavAgent> a = spawnAgent({0, 0, 40}, "Stray");
    EXPECT_FALSE(a->onMesh());
    EXPECT_TRUE(log.contains("Stray"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_FALSE(a->goTo({-6, 0, 6}));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_FALSE(a->warp({0, 0, 45}));
    a->setEnabled(false);
    EXPECT_FALSE(a->goTo({-6, 0, 6}));
    // The two errors are the goTo off the mesh and the goTo while disabled; the failed warp
    // between them reports only through its result.
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST_F(NavAgentComponent, PlacementTable) {
    // act runs on an agent held at (-6, 0, 6) with a planned route to (8, 0, 6); expected is where
    // both the transform and the simulated position must end.
    struct Case {
        const char* name;
        void (*act)(NavAgent&);
        Vector3 expected;
        bool routeKept;
    };
    const Case cases[] = {
        {"disabled, moved, enabled again: snapped at the new spot",
         [](NavAgent& a) {
             a.setEnabled(false);
             a.transform().setPosition({5, 0.4f, -8});
             a.setEnabled(true);
         },
         {5, 0, -8}, false},
        {"warp onto the island",
         [](NavAgent& a) { EXPECT_TRUE(a.warp({0, 0.5f, 16})); }, {0, 0, 16}, false},
        {"warp far from any mesh fails and stays",
         [](NavAgent& a) { EXPECT_FALSE(a.warp({0, 0, 60})); }, {-6, 0, 6}, true},
        {"a transform write is a warp",
         [](NavAgent& a) { a.transform().setPosition({6, 0.2f, -6}); }, {6, 0, -6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<NavAgent> a = spawnAgent({-6, 0, 6});
        a->stopped = true;  // a route without motion, to see whether it is kept
        ASSERT_TRUE(a->goTo({8, 0, 6}));
        world.frame();
        ASSERT_TRUE(a->hasRoute());
        c.act(*a);
        // The row that only writes the transform needs this frame, since the navigation phase is
        // what notices the move.
        world.frame();
        EXPECT_TRUE(a->onMesh());
        EXPECT_EQ(a->hasRoute(), c.routeKept);
        EXPECT_LT(Vector3::distance(a->transform().position(), c.expected), 0.05f);
        EXPECT_LT(Vector3::distance(a->simPosition(), c.expected), 0.05f);
        // Rows spawn at the same point, and an agent left active there would take part in the next
        // row's avoidance.
        a->object().setActive(false);
    }
}

TEST_F(NavAgentComponent, PlanningLastsUntilTheFramesNavigationPhase) {
    Ref<NavAgent> a = spawnAgent({-7, 0, 6});
    ASSERT_TRUE(a->goTo({7, 0, 6}));
    EXPECT_TRUE(a->planning());
    EXPECT_FALSE(a->hasRoute());
    EXPECT_EQ(a->distanceLeft(), 0.0f);
    world.frame();
    EXPECT_FALSE(a->planning());
    EXPECT_TRUE(a->hasRoute());
    EXPECT_EQ(a->routeStatus(), NavPathStatus::Complete);
    // The way from x -7 to x 7 is straight and free, so it measures 14 m; the tolerance is one
    // percent.
    EXPECT_NEAR(a->distanceLeft(), 14.0f, 0.14f);
    // A straight route has just the agent's position and the end, which makes the end the next
    // corner.
    ASSERT_EQ(a->corners().size(), 2u);
    EXPECT_LT(Vector3::distance(a->nextCorner(), {7, 0, 6}), 0.05f);

    // A new destination keeps the old route's remaining distance until it is planned.
    world.runFrames(30);
    const float left = a->distanceLeft();
    a->goTo({7, 0, 8});
    EXPECT_TRUE(a->planning());
    EXPECT_EQ(a->distanceLeft(), left);

    ASSERT_GT(runToArrival(*a), 0);
    EXPECT_LT(Vector3::distance(a->transform().position(), {7, 0, 8}), 0.05f);
    // Arriving does not drop the route; clearRoute does, without waiting for a frame.
    EXPECT_TRUE(a->hasRoute());
    a->clearRoute();
    EXPECT_FALSE(a->hasRoute());
    EXPECT_TRUE(a->corners().empty());
}

TEST_F(NavAgentComponent, TurningTable) {
    struct Case {
        const char* name;
        bool updateRotation;
        float angularSpeed;
    };
    const Case cases[] = {{"turns at its angular speed", true, 120.0f},
                          {"turns quickly", true, 720.0f},
                          {"left to the game", false, 120.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<NavAgent> a = spawnAgent({-7, 0, 6});
        a->transform().setEuler({0, 270, 0});  // facing -x, walking towards +x
        a->updateRotation = c.updateRotation;
        a->angularSpeed = c.angularSpeed;
        a->goTo({7, 0, 6});
        float yaw = a->transform().euler().y;
        // 240 frames are 4 s, and the half turn from 270 to 90 takes 1.5 s at 120 degrees/s, so
        // the turn is over before the loop ends.
        for (int i = 0; i < 240; ++i) {
            world.frame();
            const float now = a->transform().euler().y;
            // At 120 degrees/s a frame may turn by 2 degrees, at 720 by 12. deltaAngle keeps the
            // comparison right when the yaw wraps past 360.
            EXPECT_LE(std::fabs(deltaAngle(yaw, now)), c.angularSpeed * frame + 0.01f);
            yaw = now;
            EXPECT_NEAR(a->transform().euler().x, 0.0f, 0.01f);
        }
        if (c.updateRotation)
            EXPECT_NEAR(deltaAngle(yaw, 90.0f), 0.0f, 0.5f);
        else
            EXPECT_NEAR(deltaAngle(yaw, 270.0f), 0.0f, 0.01f);
        a->object().setActive(false);
    }
}

TEST_F(NavAgentComponent, TimeScaleTable) {
    struct Case {
        const char* name;
        float scale;
        float expected;  // metres over 60 frames at cruise speed
    };
    const Case cases[] = {{"normal", 1.0f, 3.5f}, {"half", 0.5f, 1.75f}, {"stopped clock", 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTimeScale(1.0f);
        Ref<NavAgent> a = spawnAgent({-7, 0, 6});
        // Cruise speed is reached within one frame, so the distance is simply 3.5 m/s times the
        // scaled second, without a ramp.
        a->acceleration = 1000.0f;
        a->goTo({7, 0, 6});
        world.frame();  // planned
        setTimeScale(c.scale);
        // Measured after the planning frame, which already walks a step of its own.
        const float x0 = a->transform().position().x;
        world.runFrames(60);
        EXPECT_NEAR(a->transform().position().x - x0, c.expected, 0.05f);
        // The scale is global and would otherwise carry over into later tests.
        setTimeScale(1.0f);
        a->object().setActive(false);
    }
}

TEST_F(NavAgentComponent, WithoutUpdatePositionTheAgentFollowsTheBody) {
    Ref<NavAgent> a = spawnAgent({-7, 0, 6});
    a->updatePosition = false;
    a->goTo({7, 0, 6});
    world.frame();
    ASSERT_TRUE(a->hasRoute());
    // With updatePosition off this copy is the only thing that moves the body, so any difference
    // from it would be the agent's doing.
    Vector3 body = a->transform().position();
    float left = a->distanceLeft();
    for (int i = 0; i < 60; ++i) {
        world.frame();
        // The agent never moves the body...
        EXPECT_EQ(a->transform().position().x, body.x);
        EXPECT_GT(a->wantedVelocity().x, 0.0f);
        // ...which the game walks along the wanted velocity.
        body.x += 0.05f;
        // 0.05 m a frame is 3 m/s, a little slower than the agent's 3.5, and adds up to 3 m over
        // the loop.
        a->transform().setPosition(body);
    }
    world.frame();
    // Re-synced from the body at the phase's start, then one step of its own.
    EXPECT_NEAR(a->simPosition().x, body.x, a->speed * frame + 0.01f);
    EXPECT_GT(a->simPosition().x, body.x);
    EXPECT_NEAR(a->distanceLeft(), 7.0f - a->simPosition().x, 0.05f);
    // The body covered 3 m, so at least 2.9 m must be gone from the route, leaving 0.1 m of slack.
    EXPECT_LT(a->distanceLeft(), left - 2.9f);
    EXPECT_TRUE(a->hasRoute());
}

TEST_F(NavAgentComponent, ShiftOriginKeepsTheWalkGoing) {
    Ref<NavAgent> a = spawnAgent({-7, 0, 6});
    a->goTo({7, 0, 6});
    world.runFrames(40);
    const Vector3 offset{-50, 0, 20};
    const Vector3 cornerBefore = a->corners().back();
    const float left = a->distanceLeft();
    // What world recentring does: move the roots, then tell navigation.
    a->transform().setPosition(a->transform().position() + offset);
    // Has to follow the transform move before the next frame, because a transform write alone
    // counts as a warp and would drop the route.
    Nav::shiftOrigin(offset);
    EXPECT_LT(Vector3::distance(a->corners().back(), cornerBefore + offset), 1e-3f);
    EXPECT_LT(Vector3::distance(a->destination(), Vector3{7, 0, 6} + offset), 1e-3f);
    world.frame();
    EXPECT_TRUE(a->hasRoute());
    EXPECT_LT(a->distanceLeft(), left);
    // One frame walks about 0.06 m, so a larger drop would mean that the route was lost or
    // measured from the wrong place.
    EXPECT_GT(a->distanceLeft(), left - 0.2f);
    // Ends when the agent rests or after 5 s; planning() staying false shows that the shifted
    // route is walked on without a new search.
    for (int i = 0; i < 300 && a->velocity().sqrMagnitude() > 0; ++i) {
        world.frame();
        EXPECT_FALSE(a->planning());
    }
    EXPECT_LT(Vector3::distance(a->transform().position(), Vector3{7, 0, 6} + offset), 0.05f);
}

TEST_F(NavAgentComponent, DisablingDropsTheRouteKeepsTheSettings) {
    Ref<NavAgent> a = spawnAgent({-7, 0, 6});
    a->speed = 5.0f;
    a->goTo({7, 0, 6});
    world.runFrames(30);
    a->object().setActive(false);
    EXPECT_FALSE(a->hasRoute());
    EXPECT_FALSE(a->onMesh());
    // Moved while inactive, so the agent has to register again at the new spot and not where it
    // left off.
    a->transform().setPosition({-6, 0, -6});
    a->object().setActive(true);
    EXPECT_TRUE(a->onMesh());
    EXPECT_FALSE(a->hasRoute());
    // Settings live in the component, not in the record dropped on disabling, so they survive.
    EXPECT_EQ(a->speed, 5.0f);
    EXPECT_LT(Vector3::distance(a->simPosition(), {-6, 0, -6}), 0.05f);
}

}  // namespace
}  // namespace engine
