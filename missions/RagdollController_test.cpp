/*
 * Checks in a mission scene that the dummy's eleven bodies start kinematic, turn dynamic with
 * interpolation through EnableRagdoll or the Space key, and then really fall.
 */
#include "missions/RagdollController.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "missions/testing/MissionScene.h"

namespace {

using mission_test::MissionScene;

RagdollController& ragdoll() { return *MissionScene::object("RagdollDummy").find<RagdollController>(); }

// Counts bodies that match both flags; an empty reference never counts, so a result of 11 means
// every one of the eleven is present and switched.
int bodies(bool kinematic, bool interpolated) {
    int n = 0;
    for (const auto& body : ragdoll()._rigidbodies)
        n += body && body->isKinematic() == kinematic && body->interpolate == interpolated;
    return n;
}

TEST(RagdollController, AnimatedFromWakeUntilPhysicsTakesOver) {
    MissionScene s;
    ASSERT_EQ(ragdoll()._rigidbodies.size(), 11u);
    EXPECT_EQ(bodies(true, false), 11);
    ragdoll().EnableRagdoll();
    EXPECT_EQ(bodies(false, true), 11);
    ragdoll().EnableRagdoll();
    EXPECT_EQ(ragdoll()._rigidbodies.size(), 11u);  // collected once
    const float pelvis = MissionScene::object("Pelvis").transform().position().y;
    // The height was read before these frames, so only movement during them counts.
    s.frames(60);
    EXPECT_LT(MissionScene::object("Pelvis").transform().position().y, pelvis - 0.1f);
}

TEST(RagdollController, SpaceKeyDropsTheRagdoll) {
    MissionScene s;
    cover_test::CoverScene::press(engine::Key::Space);
    s.frame();
    EXPECT_EQ(bodies(false, true), 11);
}

}  // namespace
