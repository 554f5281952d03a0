/*
 * Checks that one call to greybox::solid yields a collider, a navigation source and a drawn child
 * that agree in size and layer. The same checks run over a small table of area and layer pairs,
 * each in its own world.
 */
#include "content/scenes/greybox.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"

namespace {

// A solid blocks what moves, bakes into the navigation as its area and is drawn, all on its layer.
TEST(Greybox, SolidCollidesBakesAndShowsOnItsLayer) {
    struct SolidCase {
        int area;
        int layer;
    };
    // Layer 0 is the default; the other two show that a layer is passed on both with a blocking
    // area and with area 0.
    for (const SolidCase c : {SolidCase{0, 0}, SolidCase{engine::NavAreaTable::notWalkable, 9}, SolidCase{0, 20}}) {
        SCOPED_TRACE(c.layer);
        engine::test::World world;
        // The three sides differ, so swapped axes would fail the size checks.
        const engine::Vector3 centre{4, 1.5f, -2}, size{12, 3, 0.4f};
        engine::Ref<engine::SceneObject> o =
            greybox::solid("Wall", centre, size, c.area, "GreyboxTestWall", {0.5f, 0.3f, 0.28f, 1}, c.layer);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->layer(), c.layer);
        EXPECT_EQ(o->transform().position(), centre);
        const auto* collider = o->find<engine::BoxCollider>();
        ASSERT_TRUE(collider);
        EXPECT_EQ(collider->size(), size);
        const auto* source = o->find<engine::NavSource>();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->area, c.area);
        EXPECT_EQ(source->size, size);
        // Asserted rather than expected, because child(0) below needs the look to exist.
        ASSERT_EQ(o->transform().childCount(), 1u);
        const engine::SceneObject& look = o->transform().child(0).object();
        EXPECT_EQ(look.layer(), c.layer);  // a ray on the layer sees what is drawn
        EXPECT_EQ(look.transform().localScale(), size);
        EXPECT_TRUE(look.find<engine::MeshRenderer>());
    }
}

}  // namespace
