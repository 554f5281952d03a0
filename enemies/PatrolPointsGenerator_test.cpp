/*
 * Checks the path tool in small test worlds: placed points gather under one group, CreateGroup
 * lets that group go, and the two helpers that choose and test points give the expected answers.
 * The helper tests run tables of cases, and the table for choosing a point builds a new world for
 * each row because the call reorders the tool's list.
 */
#include "enemies/PatrolPointsGenerator.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/MWaypointGroup.h"

namespace {

using engine::Ref;
using engine::Vector3;

TEST(PatrolPointsGenerator, PlacedPointsBecomeNodesOfOneWaypointGroup) {
    engine::test::World world;
    auto tool = world.spawn<PatrolPointsGenerator>("Tool");
    tool->CreateObject({1, 0, 2});
    tool->CreateObject({3, 0, 4});
    ASSERT_TRUE(tool->waypointParent);
    engine::SceneObject& group = *tool->waypointParent;
    EXPECT_EQ(group.name(), "Waypoint Group");
    EXPECT_TRUE(group.find<MWaypointGroup>());
    ASSERT_EQ(group.transform().childCount(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(group.transform().child(i).object().name(), "Node");
    EXPECT_EQ(group.transform().child(1).position(), Vector3(3, 0, 4));
    // `wayPoints` belongs to the group component, not to the tool, so a frame passes before it is
    // read.
    world.frame();
    EXPECT_EQ(group.find<MWaypointGroup>()->wayPoints.size(), 2u);
}

TEST(PatrolPointsGenerator, CreateGroupForgetsTheGroupBeingBuilt) {
    engine::test::World world;
    auto tool = world.spawn<PatrolPointsGenerator>("Tool");
    tool->CreateObject({1, 0, 2});
    // A second reference, so the old group can still be examined once the tool has dropped its
    // own.
    Ref<engine::SceneObject> first = tool->waypointParent;
    // Both lists get an entry by hand; otherwise finding them empty later would prove nothing.
    tool->m_Nodes.push_back(first);
    tool->m_wanderPoints = {{1, 0, 0}};
    tool->CreateGroup();
    world.frame();
    EXPECT_FALSE(tool->waypointParent);
    EXPECT_TRUE(tool->m_Nodes.empty());
    EXPECT_TRUE(tool->m_wanderPoints.empty());
    // The next point starts a new group; the old one stays in the scene.
    tool->CreateObject({5, 0, 5});
    EXPECT_TRUE(first);
    EXPECT_NE(tool->waypointParent, first);
}

TEST(PatrolPointsGenerator, ClosestRandomPointIsTheOneOfTheNearestNearerTheEnd) {
    struct Case {
        const char* name;
        int n;
        bool withEnd;
        Vector3 expected;
    };
    // Points 1, 2 and 3 m from the origin; the end point lies beyond the 2 m one.
    const Case cases[] = {
        {"the two nearest, nearer the end", 2, true, {0, 0, 2}},
        {"only the nearest", 1, true, {1, 0, 0}},
        {"all three", 5, true, {0, 0, 2}},
        {"no end point: the nearest", 2, false, {1, 0, 0}},
        {"none asked for", 0, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto tool = world.spawn<PatrolPointsGenerator>("Tool");
        // Stored farthest first, so an unsorted list would give the wrong answer. Seen from the
        // end point at z 6, the squared distances are 45, 16 and 37: with `n` 2 the candidates are
        // the last two and 16 wins, while `n` 5 is cut to the three there are.
        tool->m_wanderPoints = {{-3, 0, 0}, {0, 0, 2}, {1, 0, 0}};
        if (c.withEnd) {
            Ref<engine::SceneObject> end = world.spawnObject("End");
            end->transform().setPosition({0, 0, 6});
            tool->EndPoint = end->transform();
        }
        EXPECT_EQ(tool->GetClosestRandomPoint({0, 0, 0}, c.n), c.expected);
    }
}

TEST(PatrolPointsGenerator, ClosestRandomPointWithoutPointsWarns) {
    engine::test::World world;
    auto tool = world.spawn<PatrolPointsGenerator>("Tool");
    engine::LogCapture log;
    // The query point is not the origin, so a call that merely returned its input would fail here.
    EXPECT_EQ(tool->GetClosestRandomPoint({4, 0, 4}, 3), Vector3::zero());
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "m_wanderPoints is empty!"), 1);
}

TEST(PatrolPointsGenerator, ForwardDirectionTest) {
    struct Case {
        const char* name;
        Vector3 newPoint, current, previous;
        bool forward;
    };
    // In the first row the vector from `previous` to `newPoint` is 3 long and the one from
    // `newPoint` to `current` is 1, so the projection 3 exceeds 1. In the second they are 1 and 2,
    // and 1 is too short. The sideways row has a dot product of 0, the one behind a negative one.
    const Case cases[] = {
        {"ahead and beyond", {3, 0, 0}, {4, 0, 0}, {0, 0, 0}, true},
        {"ahead but short of the step", {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, false},
        {"sideways", {0, 0, 3}, {4, 0, 3}, {0, 0, 0}, false},
        {"behind the previous point", {-2, 0, 0}, {4, 0, 0}, {0, 0, 0}, false},
        {"zero-length step", {3, 0, 0}, {3, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PatrolPointsGenerator::IsPointInForwardDirection(c.newPoint, c.current, c.previous), c.forward);
    }
}

}  // namespace
