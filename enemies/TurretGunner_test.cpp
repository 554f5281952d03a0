/*
 * Checks the gunner inside a small test world: the lean value for targets on different sides, the
 * hand goals against the handles, what stays untouched when links are absent, and that steady
 * running allocates nothing. Each test creates its World first, then builds the scene with
 * makeGunner, moves the target, runs frames and reads the results back from the animator and the
 * gunner's public fields.
 */
#include "enemies/TurretGunner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

namespace {

using engine::IkGoal;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A gunner at the origin facing +z (its right is +x) at a gun whose handles sit either side.
struct Gunner {
    Ref<SceneObject> figure, target, left, right;
    Ref<TurretGunner> gunner;
    Ref<engine::Animator> animator;
};

// The target is left at its default position, so a test that needs another one sets it before
// running frames. Only the figure is turned by `yaw`; the gun is not its child, so the handles
// stay where they are.
Gunner makeGunner(float yaw = 0.0f) {
    Gunner g;
    g.figure = SceneObject::create("Gunner");
    g.figure->transform().setRotation(Quaternion::fromEuler(0, yaw, 0));
    auto& animator = g.figure->add<engine::Animator>();
    animator.setController("TurretGunner");
    g.animator = animator;
    g.gunner = g.figure->add<TurretGunner>();
    Ref<SceneObject> gun = SceneObject::create("Gun");
    // With this offset the left handle ends up at {-0.3, 1.2, 0.8} in the world and the right one
    // at {0.3, 1.2, 0.8}. Their opposite 30 degree tilts make a swapped or unset hand rotation
    // show up.
    gun->transform().setPosition({0, 1.2f, 0.8f});
    g.left = SceneObject::create("Left Handle", *gun);
    g.left->transform().setLocalPosition({-0.3f, 0, 0});
    g.left->transform().setLocalRotation(Quaternion::fromEuler(0, 0, 30));
    g.right = SceneObject::create("Right Handle", *gun);
    g.right->transform().setLocalPosition({0.3f, 0, 0});
    g.right->transform().setLocalRotation(Quaternion::fromEuler(0, 0, -30));
    g.gunner->leftHandTransform = g.left->transform();
    g.gunner->rightHandTransform = g.right->transform();
    g.target = SceneObject::create("Target");
    g.gunner->targetTransform = g.target->transform();
    return g;
}

// The weights are compared exactly because they are written as the literal 1; the position and
// rotation come through the handle's parent, so they get a small tolerance.
void expectAt(const engine::Animator& a, IkGoal hand, const engine::Transform& handle) {
    EXPECT_EQ(a.ikPositionWeight(hand), 1.0f);
    EXPECT_EQ(a.ikRotationWeight(hand), 1.0f);
    const Vector3 p = a.ikPosition(hand), want = handle.position();
    EXPECT_NEAR(p.x, want.x, 1e-5f);
    EXPECT_NEAR(p.y, want.y, 1e-5f);
    EXPECT_NEAR(p.z, want.z, 1e-5f);
    EXPECT_NEAR(Quaternion::angle(a.ikRotation(hand), handle.rotation()), 0.0f, 0.01f);
}

TEST(TurretGunner, LeansByTheTargetsSideOffsetAndHoldsBothHandles) {
    struct Case {
        const char* name;
        float yaw;
        Vector3 target;
        float strafing;
    };
    // In the last case a yaw of 90 turns the right axis from +x to -z, so the offset {0, 0, -4}
    // projects to 4.
    for (const Case& c : {Case{"10 m to the right", 0, {10, 0, 0}, 10.0f},
                          Case{"2 m to the left", 0, {-2, 0, 0}, -2.0f},
                          Case{"straight ahead", 0, {0, 0, 25}, 0.0f},
                          Case{"straight behind", 0, {0, 0, -7}, 0.0f},
                          Case{"above and to the right: height changes nothing", 0, {10, 6, 0}, 10.0f},
                          Case{"ahead and to the right: the side offset only", 0, {3, 0, 40}, 3.0f},
                          Case{"turned a quarter right, the target at its right", 90, {0, 0, -4}, 4.0f}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Gunner g = makeGunner(c.yaw);
        g.target->transform().setPosition(c.target);
        world.runFrames(2);
        EXPECT_NEAR(g.gunner->signedProjection, c.strafing, 1e-4f);
        EXPECT_NEAR(g.animator->getFloat("Strafing"), c.strafing, 1e-4f);
        EXPECT_NEAR(g.gunner->directionVector.y, 0.0f, 1e-6f);
        // Only the clamp writes this field, so it keeps its initial 0 whatever the lean is.
        EXPECT_EQ(g.gunner->blendValue, 0.0f);
        expectAt(*g.animator, IkGoal::LeftHand, g.left->transform());
        expectAt(*g.animator, IkGoal::RightHand, g.right->transform());
    }
}

TEST(TurretGunner, WithoutATargetOrAHandleThoseValuesAreLeftAlone) {
    struct Case {
        const char* name;
        bool target, left, right;
    };
    for (const Case& c : {Case{"no target: nothing written", false, true, true},
                          Case{"no left handle: the left goal is left alone", true, false, true},
                          Case{"no handles", true, false, false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Gunner g = makeGunner();
        g.target->transform().setPosition({5, 0, 0});
        if (!c.target) g.gunner->targetTransform = {};
        if (!c.left) g.gunner->leftHandTransform = {};
        if (!c.right) g.gunner->rightHandTransform = {};
        // Starting values the gunner would not write itself: its lean here would be 5 and a held
        // hand's weight 1. Finding -3, 0.25 or {9, 9, 9} afterwards therefore proves that nothing
        // was written.
        g.animator->set("Strafing", -3.0f);
        for (IkGoal hand : {IkGoal::LeftHand, IkGoal::RightHand}) {
            g.animator->setIkPosition(hand, {9, 9, 9});
            g.animator->setIkPositionWeight(hand, 0.25f);
        }
        world.runFrames(3);
        // The lean depends on the target alone, so it reaches 5 even when both handles are absent.
        EXPECT_EQ(g.animator->getFloat("Strafing"), c.target ? 5.0f : -3.0f);
        const bool leftHeld = c.target && c.left, rightHeld = c.target && c.right;
        EXPECT_EQ(g.animator->ikPositionWeight(IkGoal::LeftHand), leftHeld ? 1.0f : 0.25f);
        EXPECT_EQ(g.animator->ikPositionWeight(IkGoal::RightHand), rightHeld ? 1.0f : 0.25f);
        if (!leftHeld) {
            EXPECT_EQ(g.animator->ikPosition(IkGoal::LeftHand), (Vector3{9, 9, 9}));
        }
    }
}

TEST(TurretGunner, SteadyLeaningAllocatesNothing) {
    engine::test::World world;
    Gunner g = makeGunner();
    // Start-up work happens in these frames, before counting begins, so that only the steady state
    // is measured.
    world.runFrames(3);
    engine::test::AllocationScope scope;
    // 300 steps of 0.02 rad make about 6 rad, nearly a full circle of 10 m radius, so the lean
    // passes through both signs and its whole range.
    for (int f = 0; f < 300; ++f) {
        const float a = static_cast<float>(f) * 0.02f;
        g.target->transform().setPosition({10.0f * std::cos(a), 0, 10.0f * std::sin(a)});
        world.frame();
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
