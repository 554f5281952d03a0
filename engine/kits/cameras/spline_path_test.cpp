/*
 * Checks the camera helpers: path length and poses, cart movement, the choice of live camera and
 * the noise. Lengths are compared with shapes whose size is known or can be bounded, since the
 * path measures itself by sampling. Exact comparisons are kept for results that clamping, wrapping
 * or repeated evaluation must reproduce to the bit.
 */
#include "engine/kits/cameras/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/kits/cameras/live_camera.h"
#include "engine/kits/cameras/smooth_noise.h"

namespace engine {
namespace {

TEST(KitsSplinePath, LengthsOfKnownShapes) {
    SplinePath line;
    line.setPoints({{0, 0, 0}, {0, 0, 20}}, false);
    EXPECT_NEAR(line.length(), 20.0f, 1e-3f);

    std::vector<Vector3> circle;
    for (int i = 0; i < 12; ++i) {
        const float a = 2.0f * mathf::pi * static_cast<float>(i) / 12.0f;
        circle.push_back({10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)});
    }
    SplinePath ring;
    ring.setPoints(circle, true);
    // Twelve points only approximate the circle, so 0.5 percent of 62.8 is allowed, about 0.31.
    EXPECT_NEAR(ring.length(), 2.0f * mathf::pi * 10.0f, 2.0f * mathf::pi * 10.0f * 0.005f);

    SplinePath square;
    square.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    SplinePath open;
    open.setPoints(square.points(), false);
    // A closed curve through the corners is at least their perimeter, and this one bulges less
    // than the circle through them.
    EXPECT_GT(square.length(), 40.0f);
    // The corners lie on a circle of radius 5√2, whose length is about 44.4, so the curve must
    // measure between 40 and that.
    EXPECT_LT(square.length(), 2.0f * mathf::pi * 5.0f * std::sqrt(2.0f));
    float nearestToCorner = 1e9f;
    for (float d = 0.0f; d < square.length(); d += 0.05f)
        nearestToCorner = std::min(nearestToCorner, (square.positionAt(d) - Vector3{10, 0, 10}).magnitude());
    EXPECT_LT(nearestToCorner, 0.05f) << "the path runs through its points";
    // The loop adds a fourth side of roughly 10; the margin allows for the open path's differently
    // shaped ends.
    EXPECT_GT(square.length() - open.length(), 9.0f) << "a loop closes back to its first point";

    SplinePath one;
    // A single point has no segment, so every distance gives that point.
    one.setPoints({{1, 2, 3}}, false);
    EXPECT_EQ(one.length(), 0.0f);
    EXPECT_EQ(one.positionAt(5.0f), (Vector3{1, 2, 3}));
}

TEST(KitsSplinePath, PosesFollowThePath) {
    SplinePath line;
    line.setPoints({{0, 0, 0}, {0, 0, 20}}, false);
    EXPECT_EQ(line.positionAt(5.0f), (Vector3{0, 0, 5}));
    EXPECT_EQ(line.positionAt(-3.0f), (Vector3{0, 0, 0}));
    EXPECT_EQ(line.positionAt(30.0f), (Vector3{0, 0, 20}));
    EXPECT_EQ(line.tangentAt(10.0f), Vector3::forward());

    SplinePath square;
    square.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    // The full length wraps to distance 0, so both calls evaluate the same parameter.
    EXPECT_EQ(square.positionAt(square.length()), square.positionAt(0.0f)) << "wraps";
    EXPECT_EQ(square.positionAt(0.0f), (Vector3{0, 0, 0}));
}

TEST(KitsSplinePath, CartClampsExactlyOrWraps) {
    float position = 0.0f;
    // 200 steps of 0.1 nominally make 20, but float sums drift; the clamp is what makes the end
    // exact.
    for (int frame = 0; frame < 200; ++frame) position = advanceAlongTrack(position, 5.0f * 0.02f, 20.0f, false);
    EXPECT_EQ(position, 20.0f) << "ends exactly at the length and stays";
    EXPECT_EQ(advanceAlongTrack(1.0f, -3.0f, 20.0f, false), 0.0f);
    EXPECT_NEAR(advanceAlongTrack(19.0f, 3.0f, 20.0f, true), 2.0f, 1e-5f);
    EXPECT_NEAR(advanceAlongTrack(1.0f, -3.0f, 20.0f, true), 18.0f, 1e-5f);
    EXPECT_EQ(advanceAlongTrack(3.0f, 1.0f, 0.0f, true), 0.0f) << "no track, no ride";
}

TEST(KitsLiveCamera, HighestPriorityThenLatestActivation) {
    struct Case {
        const char* name;
        // Each entry lists priority, activation serial and live flag. In the tie the winner sits
        // in the middle, so neither the first nor the last index passes by luck.
        std::vector<VirtualCameraState> cameras;
        int live;
    } cases[] = {
        {"none", {}, -1},
        {"none live", {{10, 1, false}, {20, 2, false}}, -1},
        {"higher priority wins", {{10, 5, true}, {20, 1, true}}, 1},
        {"tie goes to the latest", {{10, 1, true}, {10, 3, true}, {10, 2, true}}, 1},
        {"a dead high one is skipped", {{50, 9, false}, {10, 1, true}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseLiveCamera(c.cameras), c.live);
    }
}

TEST(KitsSmoothNoise, BoundedSmoothAndSeeded) {
    float largest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        // The step does not line up with whole numbers, where the noise is zero, and covers x from
        // 0 to about 74.
        const float x = static_cast<float>(i) * 0.037f;
        const float v = smoothNoise(7, x);
        largest = std::max(largest, std::fabs(v));
        EXPECT_NEAR(smoothNoise(7, x + 1e-3f), v, 0.02f) << "smooth at " << x;
        EXPECT_EQ(smoothNoise(7, x), v) << "same seed, same value";
    }
    EXPECT_LE(largest, 1.0f);
    // Guards against a nearly flat result, which the upper bound and the smoothness check would
    // accept.
    EXPECT_GT(largest, 0.3f);
    // Compared at a half because every seed gives 0 at whole numbers.
    EXPECT_NE(smoothNoise(7, 0.5f), smoothNoise(8, 0.5f));
}

}  // namespace
}  // namespace engine
