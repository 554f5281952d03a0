// Steady-state navigation allocates nothing: 200 walking agents and 20 new destinations a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_world.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/nav_system.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

ENGINE_SCENE(NavAllocLevel) {
    engine::Ref<engine::SceneObject> floor = engine::SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::NavSource>().setBox({}, {60, 1, 60});
}

namespace engine {
namespace {

Vector3 spot(int i, int salt) {
    // A fixed scatter over the floor, away from its edges.
    const unsigned h = static_cast<unsigned>(i * 7919 + salt * 104729) * 2654435761u;
    return {-27.0f + static_cast<float>(h % 540u) * 0.1f, 0, -27.0f + static_cast<float>((h / 540u) % 540u) * 0.1f};
}

TEST(NavAllocation, SteadyStateAllocatesNothing) {
    test::World world;
    Nav::setCacheFolder("");
    ASSERT_TRUE(Scenes::load("NavAllocLevel"));
    world.runFrames(2);  // past the first frame, which lasts 0
    NavSystem::get().world().reserveAgents(200);
    std::vector<Ref<NavAgent>> agents;
    for (int i = 0; i < 200; ++i) {
        Ref<SceneObject> o = world.spawnObject("Agent");
        o->transform().setPosition({-27.0f + static_cast<float>(i % 20) * 2.8f, 0, -27.0f + static_cast<float>(i / 20) * 5.6f});
        agents.push_back(Ref<NavAgent>(&o->add<NavAgent>()));
        ASSERT_TRUE(agents.back()->onMesh());
    }
    int round = 0;
    auto frameOfWork = [&] {
        for (int k = 0; k < 20; ++k) {
            const int i = (round * 20 + k) % 200;
            agents[static_cast<size_t>(i)]->goTo(spot(i, round));
        }
        NavSystem::get().navigationUpdate();
        ++round;
    };
    for (auto& a : agents) a->goTo(spot(static_cast<int>(&a - agents.data()), 0));
    for (int i = 0; i < 120; ++i) frameOfWork();  // warm-up: buffers reach their size

    // The counters themselves see allocations (Detour allocates with malloc, which only the
    // malloc scope sees).
    {
        test::AllocationScope scope;
        test::MallocScope mallocs;
        int* volatile probe = new int(1);  // volatile: the pair may not be optimised away
        delete probe;
        ASSERT_GE(scope.count(), 1u);
        if (test::MallocScope::watching()) {
            ASSERT_EQ(mallocs.count(), 1);
        }
    }

    test::AllocationScope scope;
    test::MallocScope mallocs;
    for (int i = 0; i < 60; ++i) frameOfWork();
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(mallocs.count(), 0);
    int moving = 0;
    for (auto& a : agents) moving += a->velocity().sqrMagnitude() > 0 ? 1 : 0;
    EXPECT_GT(moving, 150);
}

// A crowd that starts packed in a corner and spreads over the whole floor: the neighbour search
// covers an ever larger area, and still nothing is allocated once the crowd is in place.
TEST(NavAllocation, SpreadingCrowdAllocatesNothing) {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {30, 0.5f, 30}, 0);
    NavWorld world;
    ASSERT_GE(world.addMesh(bakeNavMesh(g, NavConfig{})), 0);
    constexpr int count = 40;
    world.reserveAgents(count);
    std::vector<int> agents;
    for (int i = 0; i < count; ++i) {
        const int h = world.addAgent({}, static_cast<uint64_t>(i));
        ASSERT_TRUE(world.place(h, {-27.0f + static_cast<float>(i % 8) * 0.9f, 0, -27.0f + static_cast<float>(i / 8) * 0.9f}));
        world.goTo(h, {-25.0f + static_cast<float>(i % 8) * 7.0f, 0, -25.0f + static_cast<float>(i / 8) * 12.0f});
        agents.push_back(h);
    }
    for (int i = 0; i < 3; ++i) world.update(1.0f / 60.0f);  // paths planned, buffers sized

    test::AllocationScope scope;
    test::MallocScope mallocs;
    for (int i = 0; i < 600; ++i) world.update(1.0f / 60.0f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(mallocs.count(), 0);
    float minX = 1e9f, maxX = -1e9f;
    for (int h : agents) {
        minX = std::min(minX, world.state(h).position.x);
        maxX = std::max(maxX, world.state(h).position.x);
    }
    EXPECT_GT(maxX - minX, 30.0f);  // the crowd did spread
}

}  // namespace
}  // namespace engine
