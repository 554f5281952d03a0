/*
 * Copies the "DemoBullet" template in a fresh world and checks that the copy starts inactive and
 * keeps no reference into the template's own objects.
 */
#include <gtest/gtest.h>

#include "engine/core/templates.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/world.h"

using namespace engine;

TEST(CoreDemoContent, BulletCopiesPointOnlyAtTheirOwnParts) {
    test::World world;
    SceneObject* proto = Templates::get("DemoBullet");
    ASSERT_NE(proto, nullptr);
    auto copy = create(*proto);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->activeSelf());  // the template is inactive
    EXPECT_EQ(test::refsIntoSource(*proto, *copy), std::vector<std::string>{});
}
