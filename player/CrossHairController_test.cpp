#include "player/CrossHairController.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/testing/world.h"

TEST(CrossHairController, HitMarkerShowsFullyAtEveryHitAndFades) {
    engine::test::World world;
    auto cross = world.spawn<CrossHairController>("CrossHair");
    cross->hitMarketAlphsSlowDown = 2.0f;
    world.frame();
    EXPECT_EQ(CrossHairController::instance.get(), cross.get());
    for (int hit = 0; hit < 2; ++hit) {
        cross->ActivateHitMarker();
        EXPECT_FLOAT_EQ(cross->hitMarkerOpacity, 1.0f);
        world.runFrames(15);
        EXPECT_NEAR(cross->hitMarketAlpha, 0.5f, 0.05f);
    }
    world.runFrames(60);
    EXPECT_FLOAT_EQ(cross->hitMarkerOpacity, 0.0f);  // shown opacity never below 0
}

TEST(CrossHairController, KillFlashGrowsAndFadesOverFourTenths) {
    engine::test::World world;
    auto cross = world.spawn<CrossHairController>("CrossHair");
    world.frame();
    engine::LogCapture log;
    cross->ShowKillFlash();
    EXPECT_EQ(log.lines().front().text, "showing kill flash");
    EXPECT_FLOAT_EQ(cross->killFlashSizeDelta, 1.0f);
    EXPECT_FLOAT_EQ(cross->killFlashAlpha, 1.0f);
    world.runFrames(12);  // 0.2 s
    EXPECT_NEAR(cross->killFlashSizeDelta, 2.0f, 0.05f);
    EXPECT_NEAR(cross->killFlashAlpha, 0.5f, 0.03f);
    world.runFrames(20);
    EXPECT_FLOAT_EQ(cross->killFlashSizeDelta, 3.0f);
    EXPECT_FLOAT_EQ(cross->killFlashAlpha, 0.0f);
}

TEST(CrossHairController, ReticlePulsesForOneShotThenRests) {
    engine::test::World world;
    auto cross = world.spawn<CrossHairController>("CrossHair");
    cross->animationSpeedMoving = 20.0f;
    cross->reticleScaleMoving = 4.0f;
    world.frame();
    cross->ActivateReticle(false);
    EXPECT_FLOAT_EQ(cross->animationSpeed, 20.0f);
    EXPECT_FLOAT_EQ(cross->reticleScale, 4.0f);
    world.frame();
    EXPECT_NE(cross->updatedSize, 0.0f);
    world.runFrames(15);  // past 0.2 s
    EXPECT_FLOAT_EQ(cross->updatedSize, 0.0f);
    EXPECT_FLOAT_EQ(cross->speed, 1.0f);
    cross->ActivateReticle(true);
    EXPECT_FLOAT_EQ(cross->animationSpeed, 50.0f);
    EXPECT_FLOAT_EQ(cross->reticleScale, 10.0f);
}
