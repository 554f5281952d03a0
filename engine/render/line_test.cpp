#include "engine/render/line.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(Line, PositionsByIndex) {
    test::World world;
    Line& l = world.spawnObject("Laser")->add<Line>();
    l.setPositionCount(2);
    l.setPosition(1, {0, 0, 30});
    l.setPosition(5, {9, 9, 9});   // ignored
    EXPECT_EQ(l.position(1), Vector3(0, 0, 30));
    EXPECT_EQ(l.position(5), Vector3());
    l.setPositions({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(l.positionCount(), 3);
}

TEST(Trail, AddsPointsPastTheMinimumDistanceAndDropsOldOnes) {
    test::World world;
    Trail& t = world.spawnObject("Arrow")->add<Trail>();
    t.time = 0.25f;
    t.minVertexDistance = 0.5f;
    world.frame();
    ASSERT_EQ(t.points().size(), 1u);
    for (int i = 1; i <= 6; ++i) {   // 0.2 per frame: a point every third frame
        t.transform().setPosition({0.2f * static_cast<float>(i), 0, 0});
        world.frame();
    }
    // Frames of 1/60 s: nothing is old yet; points at 0, 0.6 and 1.2.
    ASSERT_EQ(t.points().size(), 3u);
    EXPECT_NEAR(t.points()[1].position.x, 0.6f, 1e-5f);
    t.emitting = false;
    world.runFrames(20);
    EXPECT_TRUE(t.points().empty());
}

}  // namespace
}  // namespace engine
