/*
 * Checks evaluateEase against a table of known values, and the name lookup in both directions.
 * Both tests walk the same rows, so a new ease is covered once it has a row. Curve has no row.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Values worked out by hand from the textbook curves; the ends are checked for every ease.
struct EaseRow { Ease ease; float at25; float at50; };

// Each row names its ease, so the order is free. The InOut rows give 0.5 at the half, where their
// two parts meet; InOutQuad at a quarter is 2 * 0.0625 = 0.125.
const EaseRow easeRows[] = {
    {Ease::Linear, 0.25f, 0.5f},
    {Ease::InSine, 0.0761205f, 0.2928932f},
    {Ease::OutSine, 0.3826834f, 0.7071068f},
    {Ease::InOutSine, 0.1464466f, 0.5f},
    {Ease::InQuad, 0.0625f, 0.25f},
    {Ease::OutQuad, 0.4375f, 0.75f},
    {Ease::InOutQuad, 0.125f, 0.5f},
    {Ease::InCubic, 0.015625f, 0.125f},
    {Ease::OutCubic, 0.578125f, 0.875f},
    {Ease::InOutCubic, 0.0625f, 0.5f},
    {Ease::InQuart, 0.00390625f, 0.0625f},
    {Ease::OutQuart, 0.68359375f, 0.9375f},
    {Ease::InOutQuart, 0.03125f, 0.5f},
    {Ease::InQuint, 0.0009765625f, 0.03125f},
    {Ease::OutQuint, 0.7626953f, 0.96875f},
    {Ease::InOutQuint, 0.015625f, 0.5f},
    {Ease::InExpo, 0.0055243f, 0.03125f},
    {Ease::OutExpo, 0.8232233f, 0.96875f},
    {Ease::InOutExpo, 0.015625f, 0.5f},
    {Ease::InCirc, 0.0317541f, 0.1339746f},
    {Ease::OutCirc, 0.6614378f, 0.8660254f},
    {Ease::InOutCirc, 0.0669873f, 0.5f},
    {Ease::InBack, -0.0641366f, -0.0876975f},
    {Ease::OutBack, 0.8174097f, 1.0876975f},
    {Ease::InOutBack, -0.0996818f, 0.5f},
    {Ease::InElastic, -0.0055243f, -0.015625f},
    {Ease::OutElastic, 0.9116117f, 1.015625f},
    {Ease::InOutElastic, 0.0119694f, 0.5f},
    {Ease::InBounce, 0.0273438f, 0.234375f},
    {Ease::OutBounce, 0.4726563f, 0.765625f},
    {Ease::InOutBounce, 0.1171875f, 0.5f},
};

TEST(TweenEase, ValuesAtQuarterHalfAndEnds) {
    for (const EaseRow& row : easeRows) {
        SCOPED_TRACE(easeName(row.ease));
        // Exact comparison works at the ends because evaluateEase returns plain 0 and 1 there; the
        // points between need room for float rounding.
        EXPECT_EQ(evaluateEase(row.ease, 0.0f), 0.0f);
        EXPECT_NEAR(evaluateEase(row.ease, 0.25f), row.at25, 1e-5f);
        EXPECT_NEAR(evaluateEase(row.ease, 0.5f), row.at50, 1e-5f);
        EXPECT_EQ(evaluateEase(row.ease, 1.0f), 1.0f);
    }
}

TEST(TweenEase, NamesRoundTripAndUnknownIsRejected) {
    for (const EaseRow& row : easeRows) {
        // Starting from a value no row holds exposes a parse that returns true without writing.
        Ease parsed = Ease::Curve;
        ASSERT_TRUE(parseEase(easeName(row.ease), parsed));
        EXPECT_EQ(parsed, row.ease);
    }
    Ease untouched = Ease::InBack;
    // A known name with extra letters must fail too, which rules out prefix matching.
    EXPECT_FALSE(parseEase("OutQuadratic", untouched));
    EXPECT_FALSE(parseEase(nullptr, untouched));
    EXPECT_EQ(untouched, Ease::InBack);
}

}  // namespace
}  // namespace engine
