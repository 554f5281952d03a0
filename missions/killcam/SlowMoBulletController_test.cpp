// The slow-motion bullet camera on its range fixture: the flight's time scale, the speed's growth,
// the pre-hit slow-down and camera step, the hit's effects, and the camera path.
#include "missions/killcam/SlowMoBulletController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"
#include "missions/killcam/BulletCameraAnimation.h"

namespace slow_mo_bullet_controller_test {

struct Range {
    engine::test::World world;
    SlowMoBulletController* controller = nullptr;
    BulletCameraAnimation* path = nullptr;

    Range() {
        engine::Scenes::load("SlowMoBulletTest");
        world.runFrames(2);
        controller = engine::findFirstOfType<SlowMoBulletController>(true);
        path = engine::findFirstOfType<BulletCameraAnimation>(true);
    }
    // The shot's hit on the target, or on whatever lies `distance` ahead of the muzzle.
    engine::Hit aimedHit(float distance = 0.0f) const {
        engine::Hit hit;
        const engine::Vector3 from = controller->bulletOrigin->position();
        engine::Physics::castRay(from, {0.0f, 0.0f, 1.0f}, hit, 100.0f);
        if (distance > 0.0f) hit.point = from + engine::Vector3{0.0f, 0.0f, distance};
        return hit;
    }
    void fire(const engine::Hit& hit) { controller->startRoutine(controller->InstantiateBulletMotion(hit, {})); }
    float toHit(const engine::Hit& hit) const { return (controller->bulletOrigin->position() - hit.point).magnitude(); }
};

TEST(SlowMoBulletController, FliesInExtremeSlowMotionAndSlowsFurtherJustBeforeTheHit) {
    Range r;
    ASSERT_TRUE(r.controller && r.path);
    engine::LogCapture log;
    const engine::Hit hit = r.aimedHit();
    ASSERT_TRUE(hit.collider);
    r.fire(hit);
    // The bullet cameras take over, the bullet shows and its camera path runs.
    EXPECT_TRUE(r.controller->bulletCam->object().activeSelf());
    EXPECT_FALSE(r.controller->weaponCam->object().activeSelf());
    EXPECT_FALSE(r.controller->mainCamera->object().activeSelf());
    EXPECT_TRUE(r.controller->bulletMesh->object().find<engine::MeshRenderer>()->enabled());
    EXPECT_TRUE(r.path->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0025f);
    EXPECT_NEAR(engine::fixedStep(), 0.0025f * 0.02f, 1e-7f);

    // The pre-hit step comes in the frame after the move that first brought the bullet within 10
    // of the hit.
    float lensLowest = 60.0f;
    float before = r.toHit(hit), beforeThat = before;
    for (int i = 0; i < 600 && !r.controller->finalHitCamInitiated; ++i) {
        beforeThat = before;
        before = r.toHit(hit);
        r.world.frame();
        lensLowest = std::min(lensLowest, r.controller->bulletCam->fieldOfView);
    }
    ASSERT_TRUE(r.controller->finalHitCamInitiated);
    EXPECT_LE(before, 10.0f);
    EXPECT_GT(beforeThat, 10.0f);
    EXPECT_EQ(r.path->curretNode, 2);  // the path's own step to 1, and the pre-hit step
    EXPECT_LT(lensLowest, 60.0f);      // the lens has been closing in
    EXPECT_TRUE(log.contains(engine::toText(r.controller->moveFactor)));

    // Deeper slow-down, then speeding up past the flight's scale until the hit.
    float slowest = 1.0f;
    for (int i = 0; i < 1200 && !r.controller->bulletInteracted; ++i) {
        r.world.frame();
        slowest = std::min(slowest, r.controller->beforeHitSlowDown);
    }
    ASSERT_TRUE(r.controller->bulletInteracted);
    EXPECT_LE(slowest, 0.075f);
    EXPECT_GT(slowest, 0.05f);
    r.world.frame();
    EXPECT_NEAR((r.controller->bloodFx->transform().position() - hit.point).magnitude(), 0.0f, 1e-4f);
    EXPECT_TRUE(r.controller->bloodFx->isPlaying());
    EXPECT_FALSE(r.controller->bulletMesh->object().find<engine::MeshRenderer>()->enabled());
    EXPECT_EQ(r.controller->transform().parent(), &hit.collider->transform());
    EXPECT_FALSE(r.controller->bulletTraveSound->isPlaying());
    // The flight sound fades to nothing, and Reset gives the gameplay cameras back.
    r.world.runFrames(30);
    EXPECT_FLOAT_EQ(r.controller->bulletTraveSound->volume(), 0.0f);
    r.controller->Reset();
    EXPECT_TRUE(r.controller->mainCamera->object().activeSelf());
    EXPECT_FALSE(r.controller->bulletCam->object().activeSelf());
}

// Until the pre-hit step the speed grows by reductionFactor times itself per second of game time;
// at the step it is held to at most 4879.
TEST(SlowMoBulletController, TheSpeedGrowsWithGameTimeAndIsHeldAtTheStep) {
    struct Case {
        float speed, reduction;
        bool capped;
    };
    for (const Case& c : {Case{3000.0f, 2.0f, false}, Case{1500.0f, 0.0f, false}, Case{6000.0f, 2.0f, true}}) {
        SCOPED_TRACE(c.speed);
        Range r;
        r.controller->bulletSpeed = c.speed;
        r.controller->reductionFactor = c.reduction;
        const engine::Hit hit = r.aimedHit();
        r.fire(hit);
        r.world.frame();  // the flight's first move
        const float startSpeed = r.controller->moveFactor;
        const float startTime = engine::time();
        for (int i = 0; i < 30; ++i) r.world.frame();
        ASSERT_FALSE(r.controller->finalHitCamInitiated);
        const float grown = std::log(r.controller->moveFactor / startSpeed);
        EXPECT_NEAR(grown, c.reduction * (engine::time() - startTime), 1e-3f);
        for (int i = 0; i < 600 && !r.controller->finalHitCamInitiated; ++i) r.world.frame();
        ASSERT_TRUE(r.controller->finalHitCamInitiated);
        if (c.capped) {
            EXPECT_FLOAT_EQ(r.controller->moveFactor, 4879.0f);
        } else {
            EXPECT_LT(r.controller->moveFactor, 4879.0f);
        }
        const float atStep = r.controller->moveFactor;
        r.world.runFrames(10);
        EXPECT_FLOAT_EQ(r.controller->moveFactor, atStep);  // no more growth after the step
    }
}

TEST(SlowMoBulletController, AHitCloserThanTheSlowDistanceStepsAfterTheFirstMove) {
    Range r;
    const engine::Hit hit = r.aimedHit(6.0f);
    const float before = r.toHit(hit);
    r.fire(hit);
    EXPECT_FLOAT_EQ(r.toHit(hit), before);
    EXPECT_FALSE(r.controller->finalHitCamInitiated);
    r.world.frame();  // the flight's first move
    EXPECT_LT(r.toHit(hit), before);
    r.world.frame();  // its first look at the distance steps at once
    EXPECT_TRUE(r.controller->finalHitCamInitiated);
    EXPECT_EQ(r.path->curretNode, 1);
}

// The camera starts at its group's pose and rides the first leg of that group's path.
TEST(BulletCameraAnimation, RidesTheChosenGroupsPath) {
    for (const int group : {0, 1}) {
        SCOPED_TRACE(group);
        Range r;
        r.path->IstestingMode = true;
        r.path->groupToPlay = group;
        r.controller->ActivateOtherCams(false);  // the bullet camera's object comes on
        r.path->setEnabled(true);
        const std::string first = group == 0 ? "Right1" : "Left1";
        ASSERT_FALSE(r.path->waypoints.empty());
        EXPECT_EQ(r.path->waypoints[0]->object().name(), first);
        if (group == 0) {
            // From its group's start pose, the first step of the way to the path's first point.
            const engine::Vector3 start{1.2f, 1.6f, 1.0f}, firstPoint{1.5f, 1.8f, 4.0f};
            const engine::Vector3 expected = start + (firstPoint - start) * (2.0f * engine::unscaledFrameTime());
            EXPECT_NEAR((r.path->transform().position() - expected).magnitude(), 0.0f, 1e-4f);
        }
        r.world.runUntil(engine::unscaledTime() + 4.0);
        EXPECT_EQ(r.path->curretNode, 1);  // reached the first point, on its way to the second
        const engine::Vector3 towardsBullet = (r.path->bullet->position() - r.path->transform().position()).normalized();
        EXPECT_GT(engine::Vector3::dot(r.path->transform().forward(), towardsBullet), 0.999f);
        // Told to stop following, the camera glides to within 0.1 of the pre-hit place.
        r.path->stopFollowBullet = true;
        r.path->startRoutine(r.path->InitiateFinalCameraMOtion());
        r.world.runUntil(engine::unscaledTime() + 12.0);
        EXPECT_LT((r.path->transform().position() - r.path->beforeHitFinalPosition->position()).magnitude(), 0.1f);
    }
}

}  // namespace slow_mo_bullet_controller_test
