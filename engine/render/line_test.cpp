/*
 * Tests line indexing and the life of trail points. The first trail test runs world frames, so it
 * also covers the registration and the system that steps trails. The blending test calls step()
 * itself with chosen times, which makes each point's age exact and the expected widths and colours
 * easy to work out.
 */
#include "engine/render/line.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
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
    // The read falls back to a default vector, and the ignored write above has not grown the line.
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
    // An empty trail takes its first point at once, without any movement.
    ASSERT_EQ(t.points().size(), 1u);
    for (int i = 1; i <= 6; ++i) {   // 0.2 per frame: a point every third frame
        t.transform().setPosition({0.2f * static_cast<float>(i), 0, 0});
        world.frame();
    }
    // Frames of 1/60 s: nothing is old yet; points at 0, 0.6 and 1.2.
    ASSERT_EQ(t.points().size(), 3u);
    EXPECT_NEAR(t.points()[1].position.x, 0.6f, 1e-5f);
    t.emitting = false;
    // Twenty frames last about 0.33 s, longer than the 0.25 s lifetime, so even the newest point
    // expires. Emission has to be off, or the resting object would leave a new point once the list
    // emptied.
    world.runFrames(20);
    EXPECT_TRUE(t.points().empty());
}

TEST(Trail, WidthAndColourBlendFromHeadToTailByAge) {
    test::World world;
    Trail& t = world.spawnObject("Rocket")->add<Trail>();
    t.time = 1.0f;
    t.minVertexDistance = 0.5f;
    t.startWidth = 0.4f;
    t.endWidth = 0.0f;
    t.widthMultiplier = 2.0f;
    t.startColor = Color(1, 0, 0, 1);
    t.endColor = Color(0, 0, 1, 0);
    t.clear();
    // A step of zero leaves a point at the origin with age 0. The next two steps age it by 0.5 and
    // 0.25, and each adds a point after the ageing.
    t.step(0.0f);
    t.transform().setPosition({1, 0, 0});
    t.step(0.5f);
    t.transform().setPosition({2, 0, 0});
    t.step(0.25f);
    ASSERT_EQ(t.points().size(), 3u);   // ages 0.75, 0.25 and 0, oldest first

    struct Expect { int index; float width; Color color; };
    // Index 1 has t = 0.25, so its width is (0.4 - 0.1) * 2 = 0.6, red and alpha fall to 0.75 and
    // blue rises to 0.25. Indices 3 and -1 lie just outside the two ends.
    for (const Expect& e : {Expect{0, 0.2f, Color(0.25f, 0, 0.75f, 0.25f)}, Expect{1, 0.6f, Color(0.75f, 0, 0.25f, 0.75f)},
                            Expect{2, 0.8f, Color(1, 0, 0, 1)}, Expect{3, 0.0f, Color::clear()},
                            Expect{-1, 0.0f, Color::clear()}}) {
        SCOPED_TRACE(e.index);
        EXPECT_NEAR(t.widthAt(e.index), e.width, 1e-5f);
        const Color c = t.colorAt(e.index);
        EXPECT_NEAR(c.r, e.color.r, 1e-5f);
        EXPECT_NEAR(c.b, e.color.b, 1e-5f);
        EXPECT_NEAR(c.a, e.color.a, 1e-5f);
    }
}

}  // namespace
}  // namespace engine
