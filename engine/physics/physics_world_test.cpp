#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_settings.h"

using namespace engine::phys;

TEST(PhysicsWorldSmoke, BoxFallsOntoFloor) {
    resetSettings();
    World w;
    ColliderDesc floor;
    floor.shape.halfExtents = {10, 0.5f, 10};
    floor.pose.position = {0, -0.5f, 0};
    w.createCollider(floor);
    BodyId b = w.createBody(BodyDesc{}, Pose{{0, 2, 0}, {}});
    ColliderDesc box;
    box.body = b;
    w.createCollider(box);
    for (int i = 0; i < 200; ++i) w.step(0.02f);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.5f, 0.05f);
}
