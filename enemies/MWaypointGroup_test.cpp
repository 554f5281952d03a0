#include "enemies/MWaypointGroup.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

TEST(MWaypointGroup, CollectsItsChildrenInChildOrderAtStart) {
    engine::test::World world;
    auto group = world.spawn<MWaypointGroup>("Path");
    for (const char* name : {"C", "A", "B"}) engine::SceneObject::create(name, group->object());
    EXPECT_TRUE(group->wayPoints.empty());
    world.frame();
    ASSERT_EQ(group->wayPoints.size(), 3u);
    EXPECT_EQ(group->wayPoints[0]->object().name(), "C");
    EXPECT_EQ(group->wayPoints[1]->object().name(), "A");
    EXPECT_EQ(group->wayPoints[2]->object().name(), "B");
}
