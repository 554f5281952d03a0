/*
 * Runs the shake components in a test world and compares the camera's pose during and after a
 * shake. Rest is checked with exact equality, so any drift left by adding and removing offsets
 * would fail.
 */
#include "engine/kits/shake/camera_shake.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsCameraShakeComponent, BurstOffsetsThenReturnsExactlyToRest) {
    test::World world;
    auto shake = world.spawn<CameraShake>("Camera");
    shake->transform().setLocalPosition({1, 2, 3});
    ASSERT_EQ(CameraShake::instance(), shake.get());
    CameraShake::instance()->burst(1.0f, 5.0f, 0.1f, 0.4f);
    // The burst lasts 0.1 + 0.4 = 0.5 seconds, so this is about midway through the fade-out, with
    // the envelope near 1 - 0.17 / 0.4 = 0.58.
    world.runUntil(0.27);
    EXPECT_GT((shake->transform().localPosition() - Vector3{1, 2, 3}).magnitude(), 1e-3f);
    world.runUntil(1.0);
    EXPECT_EQ(shake->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(shake->transform().localRotation(), Quaternion::identity());
}

TEST(KitsCameraShakeComponent, SustainedShakeEasesBackToRestOrCuts) {
    for (bool ease : {true, false}) {
        SCOPED_TRACE(ease);
        test::World world;
        auto camera = world.spawn<CameraShake>("Camera");
        auto aim = world.spawnObject("Aim");
        aim->setActive(false);
        auto& sustained = aim->add<SustainedShake>();
        sustained.returnToRest = ease;
        sustained.restSeconds = 0.5f;
        // Activated only now, because enabling copies the magnitude and roughness to the camera.
        aim->setActive(true);
        world.runUntil(0.5);
        EXPECT_GT(camera->positionOffset().magnitude(), 0.0f);
        aim->setActive(false);
        world.frame();
        // One frame after release the ease has only begun, while the cut is already at zero.
        const float rightAfter = camera->positionOffset().magnitude();
        if (ease) {
            EXPECT_GT(rightAfter, 0.0f);
        } else {
            EXPECT_EQ(rightAfter, 0.0f);
        }
        // Released at about 0.5 with a 0.5 second ease, the shake is over near 1.0.
        world.runUntil(1.2);
        EXPECT_EQ(camera->positionOffset(), Vector3::zero());
        EXPECT_EQ(camera->transform().localPosition(), Vector3::zero());
    }
}

TEST(KitsCameraShakeComponent, NoSharedInstanceMeansNoShake) {
    test::World world;
    EXPECT_EQ(CameraShake::instance(), nullptr);
    auto aim = world.spawn<SustainedShake>("Aim");  // finds nothing to drive, does nothing
    world.runFrames(3);
    EXPECT_TRUE(aim);
}

}  // namespace
}  // namespace engine
