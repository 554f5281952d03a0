/*
 * Checks the generator, the engine source and Rng against pinned numbers, range limits and
 * repeated seeds. The fixture seeds the engine source with 1 before a test and resets it
 * afterwards, so its tests do not depend on their order, and loops with thousands of draws give
 * the same outcome in each run. Tests without the fixture do not touch the engine source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reset.h"

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Random::seed(1); }
    void TearDown() override { Random::resetForTests(); }
};

TEST(RandomPcg, MatchesTheReferenceGenerator) {
    // Published output of the reference PCG32 seeded with (42, 54).
    Pcg32 gen(42, 54);
    const std::array<std::uint32_t, 6> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                                   0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (const std::uint32_t e : expected) EXPECT_EQ(gen.next(), e);
}

TEST_F(RandomTest, SeedOneSequenceIsPinned) {
    // Changing these breaks every recorded run: only do it on purpose.
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < 4; ++i) bits.push_back(Random::nextBits());
    const std::vector<std::uint32_t> expectedBits = {0x54352d7fu, 0x6ac20236u, 0x0768dd4cu, 0x75560a43u};
    EXPECT_EQ(bits, expectedBits);
    std::vector<int> ints;
    // These carry on from the four raw draws above, so adding or removing a draw before them
    // changes the expected list.
    for (int i = 0; i < 8; ++i) ints.push_back(Random::range(0, 100));
    const std::vector<int> expectedInts = {14, 8, 49, 10, 19, 60, 24, 38};
    EXPECT_EQ(ints, expectedInts);
    EXPECT_FLOAT_EQ(Random::value(), 0.650895894f);
}

TEST_F(RandomTest, EngineResetReseedsWithOne) {
    const std::uint64_t seedOne = Random::state();
    Random::seed(99);
    // Moves the state on from the new seed as well, so the reset has to undo both a reseed and a
    // draw.
    Random::range(0, 10);
    runResets();
    EXPECT_EQ(Random::state(), seedOne);
}

TEST_F(RandomTest, StateRestoresTheSequence) {
    // Leaves the freshly seeded state first, so the saved state is one from the middle of a
    // sequence.
    Random::range(0, 10);
    const std::uint64_t saved = Random::state();
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random::range(-50, 50));
    Random::setState(saved);
    std::vector<int> again;
    for (int i = 0; i < 5; ++i) again.push_back(Random::range(-50, 50));
    EXPECT_EQ(first, again);
    Random::seed(1);
    const int a = Random::range(0, 1000);
    // Takes the source through another seed before going back to 1. The two results are not
    // required to differ, since two seeds may give the same number below 1000.
    Random::seed(2);
    const int b = Random::range(0, 1000);
    Random::seed(1);
    EXPECT_EQ(Random::range(0, 1000), a);
    (void)b;
}

struct IntRangeCase {
    int a;
    int b;
    int lo;  // smallest value expected
    int hi;  // largest value expected
};

class RandomIntRange : public RandomTest, public ::testing::WithParamInterface<IntRangeCase> {};

TEST_P(RandomIntRange, CoversEveryValueButTheMax) {
    const IntRangeCase& c = GetParam();
    // One slot for each value from lo to hi: -100 to 99 gives 200 slots, with -100 counted in slot
    // 0. 100000 draws make about 500 a slot.
    std::vector<int> seen(static_cast<std::size_t>(c.hi - c.lo + 1), 0);
    for (int i = 0; i < 100000; ++i) {
        const int v = Random::range(c.a, c.b);
        // ASSERT rather than EXPECT, as a value outside the limits would index outside the vector.
        ASSERT_GE(v, c.lo);
        ASSERT_LE(v, c.hi);
        ++seen[static_cast<std::size_t>(v - c.lo)];
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << "value " << c.lo + static_cast<int>(i);
}

INSTANTIATE_TEST_SUITE_P(Rows, RandomIntRange,
                         ::testing::Values(IntRangeCase{5, 5, 5, 5}, IntRangeCase{0, 1, 0, 0},
                                           IntRangeCase{-100, 100, -100, 99},
                                           // Reversed bounds read as [b, a).
                                           IntRangeCase{10, 7, 7, 9}));

TEST(RandomMapping, FloatEndsAreReachable) {
    EXPECT_EQ(unitFromBits(0u), 0.0f);
    EXPECT_EQ(unitFromBits(0xFFFFFFFFu), 1.0f);
    // 0x100 is the smallest input that gives more than 0, since the low 8 bits are dropped.
    // 0xFFFFFEFF becomes 16777214, one step below the top.
    EXPECT_GT(unitFromBits(0x100u), 0.0f);
    EXPECT_LT(unitFromBits(0xFFFFFEFFu), 1.0f);
}

TEST_F(RandomTest, FloatRangeStaysInsideAndSpreads) {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // About 100 of the 100000 draws are to be expected in each outer thousandth of the range.
    EXPECT_LT(lo, 2.001f);
    EXPECT_GT(hi, 2.999f);
}

TEST_F(RandomTest, SpherePointsAreWhereTheySay) {
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
        // Scaling to length 1 rounds, so this needs a tolerance, while the two checks above repeat
        // the exact test that accepted the point.
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
    }
}

TEST_F(RandomTest, PickFromEmptyWarnsAndGivesNone) {
    LogCapture capture;
    const std::vector<int> empty;
    EXPECT_FALSE(Random::pick(empty).has_value());
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    const std::vector<int> items = {4, 8, 15};
    for (int i = 0; i < 100; ++i) {
        const auto v = Random::pick(items);
        ASSERT_TRUE(v.has_value());
        EXPECT_TRUE(*v == 4 || *v == 8 || *v == 15);
    }
}

TEST_F(RandomTest, ShuffleIsAPermutationAndDependsOnTheSeed) {
    std::vector<int> a(20);
    for (int i = 0; i < 20; ++i) a[static_cast<std::size_t>(i)] = i;
    // Keeps the ordered list, both to compare with the sorted shuffle and to be shuffled itself
    // further down.
    std::vector<int> b = a;
    Random::shuffle(a);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, b);
    EXPECT_NE(a, b);
    // a was shuffled straight after SetUp seeded with 1, so the same seed must bring b into the
    // same order.
    Random::seed(1);
    Random::shuffle(b);
    EXPECT_EQ(a, b);
}

TEST_F(RandomTest, RngIsSeededFromTheEngineSource) {
    Rng first;
    // Building first took two draws from the engine source; without this reseed, second would
    // start from a different seed.
    Random::seed(1);
    Rng second;
    for (int i = 0; i < 10; ++i) {
        const double d = first.nextDouble();
        EXPECT_EQ(d, second.nextDouble());
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    Rng fixed(7);
    Rng fixedAgain(7);
    for (int i = 0; i < 10; ++i) {
        const int v = fixed.nextInt(3, 9);
        EXPECT_EQ(v, fixedAgain.nextInt(3, 9));
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 9);
    }
    // Equal ends give that value, although the upper end is otherwise left out.
    EXPECT_EQ(fixed.nextInt(4, 4), 4);
}

}  // namespace
}  // namespace engine
