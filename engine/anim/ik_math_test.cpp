/*
 * Checks the pose functions with small numeric cases: weights and clamps row by row, then target
 * matching both as a walk over several steps and as a single full step. The matching tests rebuild
 * the bone's world position from the returned root, since the functions move only the root.
 */
#include "engine/anim/ik_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void expectCloseTo(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(AnimIk, GoalWeightsPullTheBone) {
    const Pose bone{{0, 1, 0}, Quaternion::identity()};
    const Pose goal{{2, 1, 0}, Quaternion::angleAxis(90.0f, Vector3::up())};
    struct Row {
        float weight;
        float x;
        float angle;
    };
    // The row with weight 2 expects the same result as weight 1, because weights are clamped to
    // 0..1.
    for (const Row& r : {Row{0.0f, 0.0f, 0.0f}, Row{0.5f, 1.0f, 45.0f}, Row{1.0f, 2.0f, 90.0f}, Row{2.0f, 2.0f, 90.0f}}) {
        SCOPED_TRACE(r.weight);
        const Pose p = applyIkGoal(bone, goal, r.weight, r.weight);
        expectCloseTo(p.position, {r.x, 1, 0});
        EXPECT_NEAR(Quaternion::angle(bone.rotation, p.rotation), r.angle, 1e-2f);
    }
}

TEST(AnimIk, LookAtTurnsTheHeadWithinTheClamp) {
    const Pose head{{0, 0, 0}, Quaternion::identity()};
    const Vector3 right{1, 0, 0};   // 90° off the head's forward
    struct Row {
        const char* name;
        float weight, headWeight, clamp;
        float angle;
    };
    // The clamp rows follow (1 - clamp) × 180: 0.75 allows 45 of the 90 degrees, and 1 allows
    // none.
    const Row rows[] = {
        {"full turn", 1, 1, 0, 90},      {"half weight", 0.5f, 1, 0, 45}, {"head weight scales", 1, 0.5f, 0, 45},
        {"clamp 0.75 limits to 45", 1, 1, 0.75f, 45}, {"clamp 1 holds still", 1, 1, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Quaternion q = lookAtRotation(head, right, r.weight, r.headWeight, r.clamp);
        EXPECT_NEAR(Quaternion::angle(head.rotation, q), r.angle, 1e-2f);
        // It turns towards the target, about the vertical.
        const Vector3 f = q * Vector3::forward();
        EXPECT_NEAR(f.y, 0.0f, 1e-4f);
        // With no turn the forward axis keeps x at 0, so the strict comparison applies only to
        // rows that turn.
        if (r.angle > 0) {
            EXPECT_GT(f.x, 0.0f);
        }
    }
}

TEST(AnimIk, TargetMatchingMeetsTheTargetAtTheEnd) {
    // The hand sits 0.5 m right of and 1 m above the root; the target is a ledge ahead.
    for (const Vector3 weights : {Vector3{1, 1, 1}, Vector3{1, 0, 1}}) {
        SCOPED_TRACE(weights.y);
        Pose root{{0, 0, 0}, Quaternion::identity()};
        const Vector3 handLocal{0.5f, 1, 0};
        const Pose target{{1, 2, 3}, Quaternion::identity()};
        const float start = 0.05f, end = 0.2f;
        float prev = 0.0f;
        // Steps of 0.03 do not land on the window's edges: 0.04 is before the start and is
        // skipped, and 0.22 is past the end.
        for (float nt = 0.04f; nt < 0.3f; nt += 0.03f) {
            // Testing the previous time against the end lets the step that crosses the end still
            // run.
            if (nt >= start && prev <= end) {
                // The hand is rebuilt from the moved root each step, because matchTargetStep works
                // on the offset that remains.
                const Pose hand{root.position + root.rotation * handLocal, root.rotation};
                // The fraction grows as the window closes: the first step gives (0.07 - 0.04) /
                // (0.2 - 0.04) = 0.1875, and the last gives (0.2 - 0.19) / (0.2 - 0.19) = 1, which
                // covers whatever offset is left.
                root = matchTargetStep(root, hand, target, weights, 0.0f,
                                       (std::min(nt, end) - prev) / (end - prev));
            }
            prev = nt;
            if (nt >= end) break;
        }
        // The rotation weight was 0, so the root never turned and the local offset can be added
        // directly.
        const Vector3 hand = root.position + handLocal;
        EXPECT_NEAR(hand.x, 1.0f, 1e-4f);
        EXPECT_NEAR(hand.z, 3.0f, 1e-4f);
        EXPECT_NEAR(hand.y, weights.y > 0 ? 2.0f : 1.0f, 1e-4f);   // weight 0 leaves the height alone
    }
}

TEST(AnimIk, TargetMatchingWithRotationStillLandsTheBone) {
    const Pose root{{0, 0, 0}, Quaternion::identity()};
    const Vector3 footLocal{0, 0, 1};
    const Pose foot{footLocal, Quaternion::identity()};
    const Pose target{{3, 0, 0}, Quaternion::angleAxis(90.0f, Vector3::up())};
    // The full 90 degree turn swings the foot from (0, 0, 1) to (1, 0, 0), so the root has to end
    // at (2, 0, 0) for the foot to reach x = 3.
    const Pose out = matchTargetStep(root, foot, target, {1, 1, 1}, 1.0f, 1.0f);
    expectCloseTo(out.position + out.rotation * footLocal, target.position);
    EXPECT_NEAR(Quaternion::angle(out.rotation, target.rotation), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
