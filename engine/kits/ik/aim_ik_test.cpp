/*
 * Checks the aim and look-at solvers and the aim driver on small rigs, each in a fresh world. The
 * solving tests set the target together with hasTarget and call solve() directly, so they need no
 * frame pass. The driver test runs frames instead, as following and fading need time to pass. The
 * copy test solves nothing and only compares which bones the copied solver refers to.
 */
#include "engine/kits/ik/aim_ik.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// A chain of `n` bones one unit apart along +y, with the aim transform (a muzzle) on the last one
// pointing along the bone's +z.
struct Chain {
    std::vector<Ref<SceneObject>> bones;
    Ref<SceneObject> muzzle;
    Ref<AimSolver> solver;

    // Each bone is a child of the one before it, so the vector is root first, the order the
    // solver's list wants. Bone0 is made outside the loop, so even n = 1 gives a usable chain.
    // With n = 3 the last bone sits 2 units above the root and the muzzle 2.5 above and 0.2 in
    // front.
    Chain(test::World& world, int n) {
        bones.push_back(world.spawnObject("Bone0"));
        for (int i = 1; i < n; ++i) {
            bones.push_back(SceneObject::create("Bone" + std::to_string(i), *bones.back()));
            bones.back()->transform().setLocalPosition({0, 1, 0});
        }
        muzzle = SceneObject::create("Muzzle", *bones.back());
        // The offset means that turning a bone also moves the muzzle, so the direction to the
        // target shifts with each turn and the solver has to close in over several iterations.
        muzzle->transform().setLocalPosition({0, 0.5f, 0.2f});
        solver = world.spawn<AimSolver>("Solver");
        for (auto& b : bones) solver->bones.push_back({b->transform().self(), 1.0f});
        solver->aimTransform = muzzle->transform().self();
    }
    // Measured from where the muzzle is now, not from the root, as that is the line the solver has
    // to bring round. It uses forward, the solver's default axis; a test that sets another axis
    // needs another measure.
    float errorDegrees(Vector3 target) const {
        const Transform& m = muzzle->transform();
        return Vector3::angle(m.rotation() * Vector3::forward(), target - m.position());
    }
};

TEST(KitsAimIk, WeightZeroLeavesThePoseAlone) {
    test::World world;
    Chain chain(world, 2);
    chain.solver->target = {5, 1, 0};
    chain.solver->hasTarget = true;
    chain.solver->weight = 0.0f;
    // Bone1 inherits Bone0's turn, so its world rotation shows a change made to either of them.
    const Quaternion before = chain.bones[1]->transform().rotation();
    chain.solver->solve();
    EXPECT_EQ(chain.bones[1]->transform().rotation(), before);
}

TEST(KitsAimIk, ChainsReachTheTarget) {
    struct Case {
        int bones;
        float toleranceDegrees;
    } cases[] = {{1, 0.5f}, {3, 1.0f}};
    // Each case gets its own world, so the second chain starts unturned. From the rest pose the
    // muzzle is about 65 degrees off this target in both cases, far outside the tolerances.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bones);
        test::World world;
        Chain chain(world, c.bones);
        const Vector3 target{6, 2, 3};
        chain.solver->target = target;
        chain.solver->hasTarget = true;
        chain.solver->iterations = 4;
        chain.solver->solve();
        EXPECT_LT(chain.errorDegrees(target), c.toleranceDegrees);
    }
}

TEST(KitsAimIk, TargetAtTheAimOriginChangesNothingAndStaysFinite) {
    test::World world;
    Chain chain(world, 2);
    // The direction from the muzzle to the target has zero length here, so there is nothing to
    // normalise or turn towards.
    chain.solver->target = chain.muzzle->transform().position();
    chain.solver->hasTarget = true;
    chain.solver->solve();
    const Quaternion q = chain.bones[0]->transform().rotation();
    // Tested apart from the identity check so that a division by the zero length is told from a
    // merely wrong turn.
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    EXPECT_EQ(q, Quaternion::identity());
}

TEST(KitsLookAtIk, ClampHoldsForATargetBehind) {
    for (float clamp : {90.0f, 30.0f}) {
        SCOPED_TRACE(clamp);
        test::World world;
        auto head = world.spawnObject("Head");
        auto solver = world.spawn<LookAtSolver>("LookAt");
        solver->head = head->transform().self();
        // Straight behind is 180 degrees from forward, so both clamps must bind and the final
        // angle equals the clamp itself. Which side the head turns to is open for an exactly
        // opposite target, so only the size of the angle is checked.
        solver->target = {0.0f, 0.0f, -10.0f};
        solver->hasTarget = true;
        solver->clampDegrees = clamp;
        solver->solve();
        EXPECT_NEAR(Vector3::angle(head->transform().forward(), Vector3::forward()), clamp, 0.1f);
    }
}

// A copied rig (a template's enemy) aims with its own bones, not with the original's.
TEST(KitsAimIk, ACopyTurnsItsOwnBones) {
    test::World world;
    Chain chain(world, 2);
    Ref<SceneObject> rig = world.spawnObject("Rig");
    // The chain and the solver go under one parent so that a single copy takes both; the muzzle
    // comes along as a child of Bone1.
    chain.bones[0]->transform().setParent(&rig->transform());
    chain.solver->object().transform().setParent(&rig->transform());
    Ref<SceneObject> copy = create(*rig);
    ASSERT_TRUE(copy);
    AimSolver& solver = *copy->findInChildren<AimSolver>();
    ASSERT_EQ(solver.bones.size(), 2u);
    // The expected bones are looked up by name under the copy, so a reference still pointing into
    // the original rig fails the pointer comparison.
    EXPECT_EQ(solver.bones[0].transform.get(), copy->transform().find("Bone0"));
    EXPECT_EQ(solver.bones[1].transform.get(), copy->transform().find("Bone0")->find("Bone1"));
    EXPECT_EQ(solver.bones[1].weight, 1.0f);
}

TEST(KitsAimIk, DriverFollowsSmoothlyAndFadesWhenTheTargetIsLost) {
    test::World world;
    // This solver has no bones or aim transform, as only the values the driver writes to it are
    // read.
    auto solver = world.spawn<AimSolver>("Solver");
    auto target = world.spawnObject("Target");
    target->transform().setPosition({0, 0, 10});
    auto driver = world.spawn<AimDriver>("Driver");
    driver->solver = solver;
    driver->target = target->transform().self();
    world.runUntil(1.0);
    EXPECT_NEAR(solver->weight, 1.0f, 0.01f);
    target->transform().setPosition({10, 0, 10});
    // Just one frame, since after many the point would be close to 10 and the upper bound would
    // say little about smoothing.
    world.frame();
    EXPECT_GT(solver->target.x, 0.0f);
    EXPECT_LT(solver->target.x, 10.0f) << "the point follows, it does not jump";
    driver->target = {};
    world.runUntil(3.0);
    // The comparison is exact: the fade has to arrive at zero, not merely approach it.
    EXPECT_EQ(solver->weight, 0.0f);
    EXPECT_FALSE(solver->hasTarget);
}

}  // namespace
}  // namespace engine
