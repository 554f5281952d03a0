#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"
#include "missions/BreakableBarrier.h"

namespace cover_yard_test {

// The yard's crate wall lies inside the barrier's own collider: 0.3 s in, every crate has stopped
// touching that collider and the player's body, so a crate its band releases falls off rather
// than being thrown out of the barrier, and the player walks through fallen crates.
TEST(CoverYard, TheCratesStopTouchingTheBarrierAndThePlayer) {
    engine::test::World world;
    engine::Scenes::load("CoverYard");
    world.runUntil(1.0);
    const BreakableBarrier* barrier = engine::findFirstOfType<BreakableBarrier>();
    ASSERT_NE(barrier, nullptr);
    ASSERT_TRUE(barrier->rootCollider);
    engine::SceneObject* player = engine::findWithTag("Player");
    ASSERT_NE(player, nullptr);
    const engine::Collider* body = player->find<engine::Collider>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(barrier->MeshRendererComponents.size(), 6u);
    for (const engine::Ref<engine::MeshRenderer>& piece : barrier->MeshRendererComponents) {
        ASSERT_TRUE(piece);
        // The crate the model shows: the body that carries it.
        const engine::Transform* crate = piece->transform().parent();
        ASSERT_NE(crate, nullptr);
        const engine::Collider* own = crate->object().findInChildren<engine::Collider>(true);
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(engine::Physics::pairIgnored(*own, *barrier->rootCollider)) << crate->object().path();
        EXPECT_TRUE(engine::Physics::pairIgnored(*own, *body)) << crate->object().path();
    }
}

}  // namespace cover_yard_test
