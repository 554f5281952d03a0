/*
 * Checks the scalar math helpers, mostly through tables of inputs and expected outputs that a
 * parameterised fixture runs row by row. Comparisons are exact where the arithmetic is, and carry
 * a tolerance where wrapping or angles may round. The convergence tests instead simulate fixed
 * 1/60 s frames, feeding each result and the same velocity variable into the next call, as a
 * caller must.
 */
#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {
namespace {

struct Pair {
    float in;
    float out;
};

class MathfRoundHalfEven : public ::testing::TestWithParam<Pair> {};
TEST_P(MathfRoundHalfEven, Rounds) {
    EXPECT_EQ(mathf::round(GetParam().in), GetParam().out);
    EXPECT_EQ(mathf::roundToInt(GetParam().in), static_cast<int>(GetParam().out));
}
// Rounding halves up, down or away from zero would each fail some row: 2.5 must give 2, and so
// must 1.5. The two values right beside 2.5 check that only the exact half takes the even rule.
INSTANTIATE_TEST_SUITE_P(Rows, MathfRoundHalfEven,
                         ::testing::Values(Pair{0.5f, 0}, Pair{1.5f, 2}, Pair{2.5f, 2}, Pair{-1.5f, -2},
                                           Pair{-0.5f, 0}, Pair{-2.5f, -2}, Pair{3.5f, 4},
                                           Pair{2.4999998f, 2}, Pair{2.5000002f, 3}, Pair{-2.6f, -3},
                                           Pair{7.0f, 7}));

struct AngleCase {
    float current;
    float target;
    float delta;
};
class MathfDeltaAngle : public ::testing::TestWithParam<AngleCase> {};
TEST_P(MathfDeltaAngle, ShortestWayInHalfOpenRange) {
    EXPECT_NEAR(mathf::deltaAngle(GetParam().current, GetParam().target), GetParam().delta, 1e-4f);
}
// Rows cross the 0/360 seam both ways, and one starts two turns away: from -720 to 30 is 750,
// which wraps to 30.
INSTANTIATE_TEST_SUITE_P(Rows, MathfDeltaAngle,
                         ::testing::Values(AngleCase{0, 90, 90}, AngleCase{0, 270, -90},
                                           AngleCase{350, 10, 20}, AngleCase{10, 350, -20},
                                           // Exactly opposite is +180, never -180.
                                           AngleCase{0, 180, 180}, AngleCase{180, 0, 180},
                                           AngleCase{-720, 30, 30}, AngleCase{45, 45, 0}));

// One input with both expected results. They differ because pingPong has twice the period: for t =
// -0.5 and length 2, repeat gives 1.5, while pingPong wraps to 3.5 within 0..4 and folds that to
// 0.5.
struct WrapCase {
    float t;
    float length;
    float repeat;
    float pingPong;
};
class MathfWrap : public ::testing::TestWithParam<WrapCase> {};
TEST_P(MathfWrap, RepeatAndPingPong) {
    const WrapCase& c = GetParam();
    EXPECT_NEAR(mathf::repeat(c.t, c.length), c.repeat, 1e-5f);
    EXPECT_NEAR(mathf::pingPong(c.t, c.length), c.pingPong, 1e-5f);
    EXPECT_GE(mathf::repeat(c.t, c.length), 0.0f);
    // Strict upper bound: in the -1e-9 row the float sum rounds to 360 itself, which repeat has to
    // turn into 0.
    EXPECT_LT(mathf::repeat(c.t, c.length), c.length);
}
INSTANTIATE_TEST_SUITE_P(Rows, MathfWrap,
                         ::testing::Values(WrapCase{0.5f, 2, 0.5f, 0.5f}, WrapCase{2.5f, 2, 0.5f, 1.5f},
                                           WrapCase{-0.5f, 2, 1.5f, 0.5f}, WrapCase{-3, 2, 1, 1},
                                           WrapCase{4, 2, 0, 0}, WrapCase{-1e-9f, 360, 0, 0},
                                           WrapCase{-370, 360, 350, 350}, WrapCase{-10, 360, 350, 10}));

TEST(Mathf, ScalarHelpers) {
    EXPECT_EQ(mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-3.0f), -1.0f);
    EXPECT_EQ(mathf::clamp01(1.5f), 1.0f);
    EXPECT_EQ(mathf::lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(mathf::inverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(mathf::inverseLerp(0, 10, 2.5f), 0.25f);
    EXPECT_EQ(mathf::moveTowards(0, 1, 5), 1.0f);
    EXPECT_EQ(mathf::moveTowards(0, -10, 3), -3.0f);
    // 350 plus half of the 20 degree difference; the result runs on to 360 instead of wrapping to
    // 0.
    EXPECT_NEAR(mathf::lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(mathf::moveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    EXPECT_EQ(mathf::floorToInt(-0.5f), -1);
    EXPECT_EQ(mathf::ceilToInt(-0.5f), 0);
    EXPECT_EQ(mathf::truncate(-1.7f), -1.0f);
    // Reachable unqualified through engine:: too.
    EXPECT_EQ(engine::clamp(5, 0, 3), 3);
}

struct DampCase {
    float from;
    float to;
    float smoothTime;
    float maxSpeed;
};
class MathfSmoothDamp : public ::testing::TestWithParam<DampCase> {};
TEST_P(MathfSmoothDamp, ConvergesWithoutOvershoot) {
    const DampCase& c = GetParam();
    float x = c.from;
    float velocity = 0;
    const float dt = 1.0f / 60.0f;
    // 600 frames are 10 s of simulated time, enough for the capped row too: 100 units at 40 per
    // second need at least 2.5 s.
    for (int frame = 0; frame < 600; ++frame) {
        x = mathf::smoothDamp(x, c.to, velocity, c.smoothTime, dt, c.maxSpeed);
        // Which side counts as overshoot depends on the direction of travel. ASSERT ends the row
        // at the first bad frame, so the message names where it began.
        if (c.to > c.from) {
            ASSERT_LE(x, c.to) << "frame " << frame;
        } else {
            ASSERT_GE(x, c.to) << "frame " << frame;
        }
    }
    EXPECT_NEAR(x, c.to, 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Rows, MathfSmoothDamp,
                         ::testing::Values(DampCase{0, 10, 0.3f, mathf::infinity},
                                           DampCase{10, -5, 0.05f, mathf::infinity},
                                           DampCase{0, 1, 0.0f, mathf::infinity},  // tiny time
                                           DampCase{0, 100, 0.5f, 40.0f}));

TEST(Mathf, SmoothDampHonoursMaxSpeedAndZeroStep) {
    float v = 0;
    // The cap limits the pull to 10 * 0.5 = 5 units, and this first step from rest moves about
    // 0.31.
    const float x = mathf::smoothDamp(0, 100, v, 0.5f, 0.1f, 10.0f);
    EXPECT_LE(x, 1.0f + 1e-4f);  // at most 10 units/s for 0.1 s
    float v2 = 3;
    // A zero step returns before velocity is touched, so both values can be compared exactly.
    EXPECT_EQ(mathf::smoothDamp(5, 10, v2, 0.2f, 0.0f), 5.0f);
    EXPECT_EQ(v2, 3.0f);
}

TEST(Mathf, SmoothDampAngleTakesTheShortWay) {
    float v = 0;
    float a = 350;
    for (int i = 0; i < 300; ++i) a = mathf::smoothDampAngle(a, 10, v, 0.2f, 1.0f / 60.0f);
    // The angle settles near 370, not 10, so the two are compared through deltaAngle.
    EXPECT_NEAR(mathf::deltaAngle(a, 10), 0.0f, 1e-2f);
    EXPECT_GT(a, 350.0f);  // went up through 360, not down through 180
}

TEST(Mathf, VectorSmoothDampStopsOnTarget) {
    Vector3 v;
    Vector3 p{0, 0, 0};
    const Vector3 target{3, -4, 0};
    for (int i = 0; i < 600; ++i) {
        p = Vector3::smoothDamp(p, target, v, 0.2f, 1.0f / 60.0f);
        // Projects p onto the direction of the target, which is 5 units long; a larger value means
        // p went past it.
        ASSERT_LE(Vector3::dot(p - Vector3{}, target.normalized()), 5.0f + 1e-4f);
    }
    EXPECT_TRUE(p == target);
}

}  // namespace
}  // namespace engine
