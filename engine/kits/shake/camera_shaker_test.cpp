/*
 * Checks that shake bursts follow their fade envelope, stay inside their magnitude, add up and
 * repeat from the seed. The tests queue bursts, step the shaker with small fixed time steps and
 * read the offsets after each step. Shakers built from one seed must give equal noise, so separate
 * instances can be compared step by step.
 */
#include "engine/kits/shake/camera_shaker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// With a 0.5 s rise and a 1 s fall, age 1.0 is 0.5 s into the fall and gives 1 - 0.5 / 1 = 0.5. A
// zero fade-out still gives the full 1 at age 0.5 itself.
TEST(KitsCameraShake, EnvelopeRisesThenFalls) {
    struct Case {
        float age, fadeIn, fadeOut, want;
    } cases[] = {
        {-0.1f, 0.5f, 1.0f, 0.0f}, {0.25f, 0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}, {1.0f, 0.5f, 1.0f, 0.5f},
        {1.5f, 0.5f, 1.0f, 0.0f},  {3.0f, 0.5f, 1.0f, 0.0f},  {0.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f},
        {0.5f, 0.5f, 0.0f, 1.0f},  {0.6f, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "age " << c.age << " in " << c.fadeIn << " out " << c.fadeOut);
        EXPECT_NEAR(CameraShaker::envelope(c.age, c.fadeIn, c.fadeOut), c.want, 1e-6f);
    }
}

// Largest position offset component over a burst, relative to magnitude × influence.
float peakOver(CameraShaker& s, float seconds, float dt = 0.01f) {
    float peak = 0.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
        s.update(dt);
        const Vector3 p = s.positionOffset();
        peak = std::max({peak, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return peak;
}

TEST(KitsCameraShake, BurstStaysWithinItsMagnitudeAndEnds) {
    CameraShaker s(3);
    s.positionInfluence = {1, 1, 1};
    s.burst(2.0f, 4.0f, 0.2f, 0.5f);
    const float peak = peakOver(s, 0.7f);
    EXPECT_GT(peak, 0.0f);
    EXPECT_LE(peak, 2.0f);
    // The steps above add up to about 0.7 s, the burst's whole life, but rounding can leave its
    // age just short of that; this step puts it past the end.
    s.update(0.05f);
    EXPECT_EQ(s.positionOffset(), Vector3::zero());
    EXPECT_EQ(s.activeBursts(), 0);
}

TEST(KitsCameraShake, BurstsAddAndZeroMagnitudeDoesNothing) {
    CameraShaker a(5), b(5), both(5);
    a.burst(1.0f, 3.0f, 0.1f, 1.0f);
    b.burst(1.0f, 3.0f, 0.1f, 1.0f);
    both.burst(1.0f, 3.0f, 0.1f, 1.0f);
    CameraShaker second(5);
    second.burst(1.0f, 3.0f, 0.1f, 1.0f);  // consumes the first burst seed
    // The clear must leave the seed sequence where it is, so that the next burst gets the seed of
    // the second burst in `both`.
    second.clear();
    second.burst(0.5f, 7.0f, 0.0f, 1.0f);
    both.burst(0.5f, 7.0f, 0.0f, 1.0f);
    for (int i = 0; i < 30; ++i) {
        a.update(0.02f);
        second.update(0.02f);
        both.update(0.02f);
        const Vector3 sum = a.positionOffset() + second.positionOffset();
        EXPECT_NEAR(both.positionOffset().x, sum.x, 1e-5f);
        EXPECT_NEAR(both.rotationOffset().y, a.rotationOffset().y + second.rotationOffset().y, 1e-5f);
    }

    CameraShaker none(5);
    none.burst(0.0f, 3.0f, 0.1f, 1.0f);
    // One step drops the empty burst, although its fades would last 1.1 s.
    none.update(0.1f);
    EXPECT_EQ(none.positionOffset(), Vector3::zero());
    EXPECT_EQ(none.activeBursts(), 0);
}

TEST(KitsCameraShake, SameSeedSameOffsetsAndRoughnessZeroIsConstant) {
    CameraShaker a(11), b(11), c(12);
    for (auto* s : {&a, &b, &c}) s->burst(1.0f, 5.0f, 0.0f, 2.0f);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        a.update(0.03f);
        b.update(0.03f);
        c.update(0.03f);
        EXPECT_EQ(a.positionOffset(), b.positionOffset());
        differs = differs || !(a.positionOffset() == c.positionOffset());
    }
    EXPECT_TRUE(differs) << "another seed shakes differently";

    CameraShaker steady(2);
    steady.positionInfluence = {1, 1, 1};
    steady.burst(1.0f, 0.0f, 0.0f, 10.0f);
    steady.update(0.1f);
    // Dividing by the envelope, 0.99 at 0.1 s and 0.95 at 0.5 s, leaves the bare noise to compare.
    const Vector3 first = steady.positionOffset() / (1.0f - 0.1f / 10.0f);
    steady.update(0.4f);
    const Vector3 later = steady.positionOffset() / (1.0f - 0.5f / 10.0f);
    EXPECT_NE(first, Vector3::zero());
    EXPECT_NEAR(first.x, later.x, 1e-5f);
    EXPECT_NEAR(first.z, later.z, 1e-5f);
}

}  // namespace
}  // namespace engine
