/*
 * Pins down the conventions the math types share: left-handed axes with Y up, angles in degrees,
 * Euler order, tolerances of equality and the results of degenerate input. Most cases compare a
 * computed value with one worked out by hand. Rotations are compared as rotations where several
 * angle triples or quaternion signs can describe the same one. Other code relies on these exact
 * thresholds and signs, so a changed expectation here means changed behaviour for callers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"

namespace engine {
namespace {

// Compares each component on its own, so a failure names the axis that is off.
void expectNear(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angle in degrees between two rotations, fine enough for tiny differences (Quaternion::angle
// reads anything below about 0.16 degrees as 0).
float separation(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so b is flipped into a's hemisphere before subtracting.
    const float d = Quaternion::dot(a, b) < 0 ? -1.0f : 1.0f;
    const float dx = a.x - d * b.x, dy = a.y - d * b.y, dz = a.z - d * b.z, dw = a.w - d * b.w;
    // For a rotation apart by angle t the four-dimensional distance is 2 sin(t / 4), so twice that
    // is close to t when t is small. Large angles read low: 180 degrees comes out as about 162.
    return 2.0f * std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw) * mathf::rad2Deg;
}

TEST(MathAxes, PositiveYawTurnsForwardToRight) {
    expectNear(Quaternion::fromEuler(0, 90, 0) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
}

TEST(MathAxes, PositivePitchTurnsForwardDown) {
    expectNear(Quaternion::fromEuler(90, 0, 0) * Vector3::forward(), Vector3::down());
}

TEST(MathAxes, CrossFollowsLeftHandedRule) {
    expectNear(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
    expectNear(Vector3::cross(Vector3::forward(), Vector3::right()), Vector3::up());
}

TEST(MathEuler, AppliesZThenXThenY) {
    const Quaternion q = Quaternion::fromEuler(30, 40, 50);
    // The rightmost factor acts on a vector first, so this product rolls about Z, then pitches
    // about X, then yaws about Y.
    const Quaternion manual = Quaternion::angleAxis(40, Vector3::up()) *
                              Quaternion::angleAxis(30, Vector3::right()) *
                              Quaternion::angleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
}

// Euler angles in degrees given to the quaternion, and the possibly different triple expected
// back.
struct EulerCase {
    Vector3 in;
    Vector3 readBack;
};

class MathEulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(MathEulerRoundTrip, ReadsBackInZeroTo360) {
    const EulerCase& c = GetParam();
    const Vector3 e = Quaternion::fromEuler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
        // The range is half open: a full turn has to read as 0, not 360.
        EXPECT_GE(e[i], 0.0f);
        EXPECT_LT(e[i], 360.0f);
    }
    expectNear(e, c.readBack, 2e-3f);
    // The read-back describes the same rotation.
    EXPECT_LT(separation(Quaternion::fromEuler(e), Quaternion::fromEuler(c.in)), 0.001f);
}

// In the straight-down row yaw and roll turn about the same axis, so only their difference
// survives: 30 - 20 = 10, with roll reported as 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, MathEulerRoundTrip,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-10, -20, -30}, {350, 340, 330}},
                      EulerCase{{0, 370, 0}, {0, 10, 0}}, EulerCase{{45, 180, 0}, {45, 180, 0}},
                      EulerCase{{0, -90, 0}, {0, 270, 0}},
                      // Pitch beyond 90 reads back as the equivalent in-range pitch.
                      EulerCase{{120, 0, 0}, {60, 180, 180}},
                      // Straight down: the roll folds into the yaw.
                      EulerCase{{90, 30, 20}, {90, 10, 0}},
                      EulerCase{{270, 0, 0}, {270, 0, 0}}));

TEST(MathEuler, ReadBackIsTheSameRotationEverywhere) {
    // Includes pitches just short of straight up/down, where the read-back must stay exact.
    const float pitches[] = {-135, -90, -89.9f, -89.5f, -45, 0, 30, 89.5f, 89.9f, 90, 91, 180, 269.9f};
    // Keeps only the worst error over 13 pitches, 9 yaws and 7 rolls, 819 rotations in all.
    float worst = 0;
    for (const float x : pitches)
        for (float y = -180; y <= 180; y += 45)
            for (float z = -180; z <= 180; z += 60) {
                const Quaternion q = Quaternion::fromEuler(x, y, z);
                // The angles themselves may differ from the input, so the rebuilt rotation is what
                // gets compared.
                worst = std::max(worst, separation(q, Quaternion::fromEuler(q.eulerAngles())));
            }
    EXPECT_LT(worst, 0.001f);
}

TEST(MathLookRotation, FacesForwardWithUpKept) {
    const Vector3 dir = Vector3{1, 0, 1}.normalized();
    const Quaternion q = Quaternion::lookRotation(dir);
    expectNear(q * Vector3::forward(), dir);
    // The direction is level, so up can be kept exactly; a tilted direction would tilt it too.
    expectNear(q * Vector3::up(), Vector3::up());
    expectNear(q.eulerAngles(), {0, 45, 0}, 1e-3f);
}

TEST(MathLookRotation, ZeroForwardGivesIdentityAndWarns) {
    LogCapture capture;
    EXPECT_TRUE(Quaternion::lookRotation(Vector3::zero()) == Quaternion::identity());
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
}

// With forward along the up direction the roll is not determined, so only the facing is checked.
TEST(MathLookRotation, ForwardParallelToUpStillFacesForward) {
    const Quaternion q = Quaternion::lookRotation(Vector3::up());
    expectNear(q * Vector3::forward(), Vector3::up());
}

TEST(MathQuaternion, FromToAndInverse) {
    // The second vector has length sqrt(2), so the inputs need not be normalized.
    const Quaternion q = Quaternion::fromToRotation(Vector3::right(), Vector3{0, 1, 1});
    expectNear(q * Vector3::right(), Vector3{0, 1, 1}.normalized());
    expectNear(Quaternion::inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3});
    // Opposite vectors have a zero cross product and give no turning axis, so this half turn needs
    // a choice of its own.
    const Quaternion flip = Quaternion::fromToRotation(Vector3::forward(), Vector3::back());
    expectNear(flip * Vector3::forward(), Vector3::back());
}

TEST(MathQuaternion, SlerpAndRotateTowardsStopAtTarget) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::fromEuler(0, 90, 0);
    EXPECT_NEAR(Quaternion::angle(a, Quaternion::slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    // Halfway between the ends, normalized lerp and slerp agree by symmetry; at other fractions
    // they would differ.
    EXPECT_NEAR(Quaternion::angle(a, Quaternion::lerp(a, b, 0.5f)), 45.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::angle(a, Quaternion::rotateTowards(a, b, 30)), 30.0f, 1e-3f);
    // A step larger than the remaining angle lands on the target.
    EXPECT_TRUE(Quaternion::rotateTowards(a, b, 1000) == b);
    // Equality is the plain dot product above 0.999999: tiny differences pass, the other
    // hemisphere does not (though angle() sees the same rotation).
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_FALSE(negB == b);
    EXPECT_EQ(Quaternion::angle(negB, b), 0.0f);
    EXPECT_TRUE(Quaternion::fromEuler(0, 0.05f, 0) == a);   // dot = cos(0.025 deg)
    // The dot product is the cosine of half the angle: cos(0.1 deg) is about 0.9999985, just below
    // the limit of 0.999999.
    EXPECT_FALSE(Quaternion::fromEuler(0, 0.2f, 0) == a);
}

// The cut-off length lies between 5e-6 and 2e-5; below it the result is zero rather than a
// direction made of rounding noise.
TEST(MathVector, NormalizeTinyGivesZero) {
    EXPECT_TRUE(Vector3(5e-6f, 0, 0).normalized() == Vector3::zero());
    expectNear(Vector3(2e-5f, 0, 0).normalized(), Vector3::right());
    EXPECT_TRUE(Vector2(0, 5e-6f).normalized() == Vector2::zero());
}

TEST(MathVector, AngleOfTinyVectorsIsZero) {
    EXPECT_EQ(Vector3::angle({1e-4f, 0, 0}, {0, 1e-4f, 0}), 0.0f);   // product 1e-16
    // Ten times longer vectors have a product of squared lengths of 1e-12, which is enough for a
    // real angle.
    EXPECT_NEAR(Vector3::angle({1e-3f, 0, 0}, {0, 1e-3f, 0}), 90.0f, 1e-3f);
    // Positive about up is the turn from forward to right, the same sense as a positive yaw.
    EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-3f);
}

TEST(MathVector, EqualityUsesSquaredDifference) {
    // The squared difference is about 8e-11 here and 4e-10 in the next line, and the limit lies
    // between them.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
}

TEST(MathVector, MoveTowardsNeverOvershoots) {
    expectNear(Vector3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    expectNear(Vector3::moveTowards({9, 0, 0}, {10, 0, 0}, 3), {10, 0, 0});
    expectNear(Vector3::clampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
    // The plane normal has length 5, so the projection must allow for a normal that is not a unit
    // vector.
    expectNear(Vector3::projectOnPlane({1, 2, 3}, Vector3::up() * 5), {1, 0, 3});
    expectNear(Vector3::reflect({1, -1, 0}, Vector3::up()), {1, 1, 0});
}

TEST(MathMatrix, TrsAndInverse) {
    const Quaternion r = Quaternion::fromEuler(10, 20, 30);
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, r, {2, 2, 2});
    // Scale acts first, then rotation, then translation, so the unit X vector is doubled before it
    // is turned.
    expectNear(m.multiplyPoint3x4({1, 0, 0}), Vector3{1, 2, 3} + r * Vector3{2, 0, 0});
    expectNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4({4, 5, 6})), {4, 5, 6});
    EXPECT_TRUE(m * m.inverse() == Matrix4x4::identity());
    EXPECT_LT(Quaternion::angle(m.rotation(), r), 0.01f);
    expectNear(m.lossyScale(), {2, 2, 2});
    // Column-major storage: translation lives in elements 12..14.
    EXPECT_EQ(m.m[12], 1.0f);
    // Arguments are row, then column: row 1 of column 3 is the Y translation.
    EXPECT_EQ(m(1, 3), 2.0f);
    // A rotation leaves volume unchanged, so only the scale counts: 2 * 2 * 2 = 8.
    EXPECT_NEAR(m.determinant(), 8.0f, 1e-4f);
}

// Excluding the far edges means that two rects side by side never both claim a point on their
// shared edge.
TEST(MathShapes, RectContainsMinInclusiveMaxExclusive) {
    const Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_FALSE(r.contains({10, 2}));
    EXPECT_FALSE(r.contains({2, 5}));
    EXPECT_TRUE(r.contains({9.99f, 4.99f}));
}

TEST(MathShapes, BoundsPlaneAndRay) {
    Bounds b{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(b.contains({1, 1, 1}));
    // The box then spans -1 to 3 on X. Its near face stays at -1, so the ray from -5 enters after
    // 4.
    b.encapsulate(Vector3{3, 0, 0});
    expectNear(b.max(), {3, 1, 1});
    float d = 0;
    EXPECT_TRUE(b.intersectRay(Ray{{-5, 0, 0}, {1, 0, 0}}, d));
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    // The plane lies at y = 2 with its normal up, so the ray from y = 5 meets it after 3 and the
    // point at y = 3 is 1 above it.
    const Plane p{Vector3::up(), Vector3{0, 2, 0}};
    EXPECT_TRUE(p.raycast(Ray{{0, 5, 0}, Vector3::down()}, d));
    EXPECT_NEAR(d, 3.0f, 1e-5f);
    EXPECT_NEAR(p.distanceToPoint({7, 3, 1}), 1.0f, 1e-5f);
}

TEST(MathColor, LerpAndEquality) {
    // Black and white both have alpha 1, so the blend stays opaque.
    EXPECT_TRUE(Color::lerp(Color::black(), Color::white(), 0.5f) == (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(Color::red() == Color::green());
}

TEST(MathMatrix, ProjectionsMapClipDepth) {
    // View space looks down -Z; near maps to -1, far to +1.
    const Matrix4x4 p = Matrix4x4::perspective(60, 2, 0.5f, 100);
    EXPECT_NEAR(p.multiplyPoint({0, 0, -0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.multiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    // The top edge of the view at distance d sits at d * tan(30 deg).
    const float d = 10;
    // The 60 degrees are the full vertical field of view, hence half of it here; the aspect of 2
    // doubles the extent sideways in the next check.
    EXPECT_NEAR(p.multiplyPoint({0, d * std::tan(30 * mathf::deg2Rad), -d}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.multiplyPoint({2 * d * std::tan(30 * mathf::deg2Rad), 0, -d}).x, 1.0f, 1e-5f);
    const Matrix4x4 o = Matrix4x4::ortho(-4, 4, -2, 2, 1, 11);
    // Opposite corners of the view volume must land on opposite corners of the clip cube, with the
    // near distance 1 at -1 and the far distance 11 at +1.
    expectNear(o.multiplyPoint({4, -2, -1}), {1, -1, -1});
    expectNear(o.multiplyPoint({-4, 2, -11}), {-1, 1, 1});
    // A zero scale on one axis cannot be undone, and the inverse is then the zero matrix.
    EXPECT_TRUE(Matrix4x4::scale({0, 1, 1}).inverse() == Matrix4x4::zero());
}

TEST(MathShapes, BoundsEdgeCases) {
    const Bounds b{{0, 0, 0}, {2, 2, 2}};
    float d = -1;
    EXPECT_TRUE(b.intersectRay(Ray{{0, 0, 0}, {0, 1, 0}}, d));
    EXPECT_EQ(d, 0.0f);  // starting inside
    // The ray passes at y = 3, above the box's top at 1.
    EXPECT_FALSE(b.intersectRay(Ray{{-5, 3, 0}, {1, 0, 0}}, d));
    EXPECT_FALSE(b.intersectRay(Ray{{5, 0, 0}, {1, 0, 0}}, d));  // box behind the ray
    // Each axis is clamped by itself: 5 to 1, 0.5 left alone, -3 to -1.
    expectNear(b.closestPoint({5, 0.5f, -3}), {1, 0.5f, -1});
    // The nearest face is at x = 1, so the distance is 2 and its square 4.
    EXPECT_NEAR(b.sqrDistance({3, 0, 0}), 4.0f, 1e-5f);
    EXPECT_TRUE(b.intersects(Bounds{{2, 0, 0}, {2, 2, 2}}));  // touching faces
    EXPECT_FALSE(b.intersects(Bounds{{2.1f, 0, 0}, {2, 2, 2}}));
    EXPECT_TRUE(b.contains({1, 1, 1}));
    EXPECT_FALSE(b.contains({1.01f, 0, 0}));
}

TEST(MathShapes, PlaneFromPointsAndSides) {
    const Plane p{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}};
    // The order of the three points sets the normal: (1,0,0) cross (0,0,1) points down. Swapping
    // the last two would flip it, and with it the positive side tested below.
    expectNear(p.normal, Vector3::down());
    EXPECT_TRUE(p.side({0, -1, 0}));
    EXPECT_FALSE(p.sameSide({0, 1, 0}, {0, -1, 0}));
    expectNear(p.closestPoint({3, 5, 2}), {3, 0, 2});
    float enter = 1;
    EXPECT_FALSE(p.raycast(Ray{{0, 1, 0}, {1, 0, 0}}, enter));  // parallel
    // Starting from 1 shows that a parallel ray really writes 0.
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(p.raycast(Ray{{0, 1, 0}, {0, 1, 0}}, enter));  // plane behind
    // A plane behind the ray reports false but still stores the signed distance.
    EXPECT_NEAR(enter, -1.0f, 1e-5f);
}

TEST(MathVector, TwoDimensionalAngles) {
    // In two dimensions a counterclockwise turn from right to up is positive.
    EXPECT_NEAR(Vector2::signedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::signedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-4f);
    EXPECT_EQ(Vector2::angle({1e-4f, 0}, {0, 1e-4f}), 0.0f);
    // The target is 5 away, less than the step of 10, so it is reached and not passed.
    EXPECT_TRUE(Vector2::moveTowards({0, 0}, {3, 4}, 10) == (Vector2{3, 4}));
    // Length 5 is limited to 2.5, which halves both components and keeps the direction.
    EXPECT_TRUE(Vector2::clampMagnitude({3, 4}, 2.5f) == (Vector2{1.5f, 2}));
}

}  // namespace
}  // namespace engine
