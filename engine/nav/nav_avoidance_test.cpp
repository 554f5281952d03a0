#include "engine/nav/nav_avoidance.h"

#include <DetourObstacleAvoidance.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/testing/lcg.h"

namespace engine {
namespace {

struct AvoidNeighbour {
    float pos[3], radius, vel[3], desired[3];
};

struct AvoidScene {
    float pos[3], radius, vmax, vel[3], desired[3];
    std::vector<AvoidNeighbour> near;
};

dtObstacleAvoidanceParams detourParams(const NavAvoidanceParams& p) {
    dtObstacleAvoidanceParams d{};
    d.velBias = p.velBias;
    d.weightDesVel = p.weightDesVel;
    d.weightCurVel = p.weightCurVel;
    d.weightSide = p.weightSide;
    d.weightToi = p.weightToi;
    d.horizTime = p.horizTime;
    d.gridSize = 33;
    d.adaptiveDivs = static_cast<unsigned char>(p.adaptiveDivs);
    d.adaptiveRings = static_cast<unsigned char>(p.adaptiveRings);
    d.adaptiveDepth = static_cast<unsigned char>(p.adaptiveDepth);
    return d;
}

using SamplerLanes = NavVelocitySampler::Lanes;

// Every width of sampling this machine runs, one by one first.
std::vector<SamplerLanes> lanesHere() {
    std::vector<SamplerLanes> all;
    for (SamplerLanes l : {SamplerLanes::One, SamplerLanes::Four, SamplerLanes::Eight})
        if (NavVelocitySampler::runs(l)) all.push_back(l);
    return all;
}

// Detour's answer and ours for one scene, as raw bits, with every width this machine runs (and
// each width also against the one-by-one sampling).
void expectSameAsDetour(const AvoidScene& s, const NavAvoidanceParams& params) {
    dtObstacleAvoidanceQuery query;
    ASSERT_TRUE(query.init(NavVelocitySampler::maxCircles, 0));
    for (const AvoidNeighbour& n : s.near) query.addCircle(n.pos, n.radius, n.vel, n.desired);
    const dtObstacleAvoidanceParams dp = detourParams(params);
    float expected[3] = {1, 1, 1};
    query.sampleVelocityAdaptive(s.pos, s.radius, s.vmax, s.vel, s.desired, expected, &dp, nullptr);
    float plain[3] = {3, 3, 3};
    for (SamplerLanes lanes : lanesHere()) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(lanes) << " at a time");
        NavVelocitySampler ours(params);
        ASSERT_TRUE(ours.useLanes(lanes));
        ours.begin(s.pos, s.radius, s.desired);
        for (const AvoidNeighbour& n : s.near) ours.addCircle(n.pos, n.radius, n.vel, n.desired);
        float got[3] = {2, 2, 2};
        ours.sample(s.vmax, s.vel, got);
        EXPECT_EQ(std::memcmp(expected, got, sizeof expected), 0)
            << "detour (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ") ours (" << got[0]
            << ", " << got[1] << ", " << got[2] << ")";
        if (lanes == SamplerLanes::One)
            std::memcpy(plain, got, sizeof plain);
        else
            EXPECT_EQ(std::memcmp(plain, got, sizeof plain), 0)
                << "one by one (" << plain[0] << ", " << plain[2] << ") ours (" << got[0] << ", " << got[2] << ")";
    }
}

void randomVelocity(test::Lcg& r, float speed, float* v) {
    v[0] = r.range(-speed, speed);
    v[1] = 0.0f;
    v[2] = r.range(-speed, speed);
}

// Crowds drawn at random around the agent: neighbours from touching to a few metres away,
// standing, walking along, crossing and coming head-on, with up to two more than the cap.
// `count` neighbours, or a random count when it is negative.
AvoidScene randomScene(test::Lcg& r, int count = -1) {
    AvoidScene s{};
    s.pos[0] = r.range(-90, 90);
    s.pos[1] = r.range(-1, 1);
    s.pos[2] = r.range(-90, 90);
    s.radius = r.range(0.2f, 1.0f);
    s.vmax = r.range(0.5f, 6.0f);
    randomVelocity(r, s.vmax * 0.7f, s.vel);
    if (r.next() < 0.9f) randomVelocity(r, s.vmax * 0.7f, s.desired);
    if (count < 0) count = static_cast<int>(r.range(1, NavVelocitySampler::maxCircles + 3));
    for (int i = 0; i < count; ++i) {
        AvoidNeighbour n{};
        const float reach = r.next() < 0.2f ? 1.0f : 6.0f;
        n.pos[0] = s.pos[0] + r.range(-reach, reach);
        n.pos[1] = s.pos[1];
        n.pos[2] = s.pos[2] + r.range(-reach, reach);
        n.radius = r.range(0.2f, 1.0f);
        const float kind = r.next();
        if (kind < 0.15f) {
            // standing still
        } else if (kind < 0.3f) {
            std::memcpy(n.vel, s.vel, sizeof n.vel);  // walking along
        } else if (kind < 0.45f) {
            for (int k = 0; k < 3; ++k) n.vel[k] = -s.vel[k];  // head-on
        } else {
            randomVelocity(r, s.vmax, n.vel);
        }
        if (r.next() < 0.8f) randomVelocity(r, s.vmax, n.desired);
        s.near.push_back(n);
    }
    return s;
}

TEST(NavVelocitySampler, PicksWhatDetourPicksInRandomCrowds) {
    test::Lcg r{2024};
    for (int i = 0; i < 4000; ++i) {
        SCOPED_TRACE(i);
        expectSameAsDetour(randomScene(r), {});
    }
}

TEST(NavVelocitySampler, PicksWhatDetourPicksWithOtherPatterns) {
    struct Pattern {
        int divs, rings, depth;
    };
    // Also patterns that fill whole steps of four and eight candidates (7 x 1, 5 x 3, 15 x 1: 8
    // or 16 with the origin), the widest and the deepest.
    const Pattern patterns[] = {{1, 1, 1}, {3, 1, 2}, {7, 3, 3}, {9, 4, 1}, {5, 2, 0},  {31, 4, 2},
                                {7, 1, 2}, {5, 3, 2}, {15, 1, 3}, {31, 4, 5}, {1, 4, 2}, {31, 1, 1}};
    test::Lcg r{77};
    for (const Pattern& pt : patterns) {
        NavAvoidanceParams p;
        p.adaptiveDivs = pt.divs;
        p.adaptiveRings = pt.rings;
        p.adaptiveDepth = pt.depth;
        p.horizTime = r.range(1.0f, 4.0f);
        p.velBias = r.range(0.0f, 0.8f);
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(::testing::Message() << pt.divs << "x" << pt.rings << "x" << pt.depth << " #" << i);
            expectSameAsDetour(randomScene(r), p);
        }
    }
}

TEST(NavVelocitySampler, PicksWhatDetourPicksForEveryNeighbourCount) {
    test::Lcg r{313};
    for (int count = 0; count <= NavVelocitySampler::maxCircles + 2; ++count)
        for (int i = 0; i < 250; ++i) {
            SCOPED_TRACE(::testing::Message() << count << " neighbours #" << i);
            expectSameAsDetour(randomScene(r, count), {});
        }
}

// Weights that favour one penalty, weigh nothing or push the other way: the candidates passed
// over without their times of impact must still be those that could never win.
TEST(NavVelocitySampler, PicksWhatDetourPicksWithOtherWeights) {
    struct Weights {
        float desVel, curVel, side, toi;
    };
    const Weights weights[] = {{2.0f, 0.75f, 0.75f, 0.5f},  {0.1f, 0.1f, 3.0f, 2.5f}, {6.0f, 0.0f, 0.0f, 2.5f},
                               {0.0f, 0.0f, 0.75f, 0.0f},   {2.0f, 0.75f, -1.5f, 2.5f}, {2.0f, 0.75f, 0.75f, -2.5f},
                               {-2.0f, -0.75f, 0.75f, 2.5f}};
    test::Lcg r{91};
    for (const Weights& w : weights) {
        NavAvoidanceParams p;
        p.weightDesVel = w.desVel;
        p.weightCurVel = w.curVel;
        p.weightSide = w.side;
        p.weightToi = w.toi;
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(::testing::Message() << w.desVel << "/" << w.curVel << "/" << w.side << "/" << w.toi << " #" << i);
            expectSameAsDetour(randomScene(r), p);
        }
    }
}

// Hand-made edges: the cases where a shortcut or a changed rounding would show first.
TEST(NavVelocitySampler, PicksWhatDetourPicksAtTheEdges) {
    const AvoidNeighbour standing{{1, 0, 0}, 0.5f, {0, 0, 0}, {0, 0, 0}};
    const AvoidScene scenes[] = {
        // head-on at walking speed
        {{0, 0, 0}, 0.5f, 3.5f, {3.5f, 0, 0}, {3.5f, 0, 0}, {{{3, 0, 0}, 0.5f, {-3.5f, 0, 0}, {-3.5f, 0, 0}}}},
        // overlapping, both standing, both wanting through each other
        {{0, 0, 0}, 0.5f, 3.5f, {0, 0, 0}, {2, 0, 0}, {{{0.4f, 0, 0}, 0.5f, {0, 0, 0}, {-2, 0, 0}}}},
        // neighbour exactly on the agent
        {{5, 0, 5}, 0.5f, 3.5f, {1, 0, 0}, {1, 0, 1}, {{{5, 0, 5}, 0.5f, {0, 0, 0}, {0, 0, 0}}}},
        // standing agent that wants nothing next to a standing neighbour
        {{0, 0, 0}, 0.5f, 3.5f, {0, 0, 0}, {0, 0, 0}, {standing}},
        // no top speed
        {{0, 0, 0}, 0.5f, 0.0f, {0, 0, 0}, {1, 0, 0}, {standing}},
        // walking away from a neighbour behind, and one far ahead walking the same way
        {{0, 0, 0}, 0.5f, 3.5f, {3, 0, 0}, {3, 0, 0},
         {{{-1.5f, 0, 0}, 0.5f, {0, 0, 0}, {0, 0, 0}}, {{5.5f, 0, 0.2f}, 0.5f, {3, 0, 0}, {3, 0, 0}}}},
        // grazing: the neighbour passes exactly at the sum of the radii
        {{0, 0, 0}, 0.5f, 3.5f, {0, 0, 0}, {2, 0, 0}, {{{4, 0, 1}, 0.5f, {-2, 0, 0}, {-2, 0, 0}}}},
        // a wanted velocity too small to square
        {{0, 0, 0}, 0.5f, 3.5f, {0, 0, 0}, {1e-30f, 0, 0}, {standing}},
        // tiny velocities next to the stillness threshold
        {{0, 0, 0}, 0.5f, 0.02f, {0.005f, 0, 0}, {0.01f, 0, 0}, {{{1, 0, 0}, 0.5f, {-0.005f, 0, 0}, {0, 0, 0}}}},
        // nobody around
        {{3, 0, 4}, 0.5f, 3.5f, {1, 0, 1}, {2, 0, -1}, {}},
        // two neighbours on one spot ahead, one standing and one coming
        {{0, 0, 0}, 0.5f, 3.5f, {2, 0, 0}, {3, 0, 0},
         {{{1.2f, 0, 0.1f}, 0.5f, {0, 0, 0}, {0, 0, 0}}, {{1.2f, 0, 0.1f}, 0.5f, {-1, 0, 0}, {-1, 0, 0}}}},
        // deep in a neighbour that walks the same way, and in one that walks off
        {{0, 0, 0}, 0.5f, 3.5f, {1, 0, 0}, {1, 0, 0},
         {{{0.1f, 0, 0.05f}, 0.5f, {1, 0, 0}, {1, 0, 0}}, {{-0.2f, 0, 0.1f}, 0.5f, {0, 0, 2}, {0, 0, 2}}}},
        // a huge top speed, and a tiny one
        {{0, 0, 0}, 0.5f, 1e30f, {1e29f, 0, 0}, {1e30f, 0, 0}, {standing}},
        {{0, 0, 0}, 0.5f, 1e-30f, {0, 0, 0}, {1e-30f, 0, 0}, {standing}},
        // a wanted velocity that is not a number, and one that is infinite
        {{0, 0, 0}, 0.5f, 3.5f, {1, 0, 0}, {NAN, 0, 1}, {standing}},
        {{0, 0, 0}, 0.5f, 3.5f, {1, 0, 0}, {INFINITY, 0, 0}, {standing}},
        // a neighbour moving infinitely fast, and one whose velocity is not a number
        {{0, 0, 0}, 0.5f, 3.5f, {1, 0, 0}, {2, 0, 0},
         {{{2, 0, 0}, 0.5f, {-INFINITY, 0, 0}, {0, 0, 0}}, {{0, 0, 2}, 0.5f, {0, 0, NAN}, {0, 0, 0}}}},
        // no radius at all, grazing a neighbour of no radius
        {{0, 0, 0}, 0.0f, 3.5f, {0, 0, 0}, {2, 0, 0}, {{{3, 0, 0}, 0.0f, {-1, 0, 0}, {-1, 0, 0}}}},
    };
    for (size_t i = 0; i < std::size(scenes); ++i) {
        SCOPED_TRACE(i);
        expectSameAsDetour(scenes[i], {});
    }
}

TEST(NavVelocitySampler, SamplesWithTheWidestLanesThisMachineRuns) {
    EXPECT_EQ(NavVelocitySampler().lanes(), NavVelocitySampler::widestLanes());
    EXPECT_TRUE(NavVelocitySampler::runs(SamplerLanes::One));
    EXPECT_TRUE(NavVelocitySampler::runs(SamplerLanes::Four));
#if defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(NavVelocitySampler::runs(SamplerLanes::Eight), __builtin_cpu_supports("avx2") != 0);
#endif
}

TEST(NavVelocitySampler, SteersAroundAStandingNeighbourAndIgnoresExtras) {
    NavVelocitySampler s;
    const float pos[3] = {0, 0, 0}, want[3] = {3, 0, 0}, zero[3] = {0, 0, 0};
    s.begin(pos, 0.5f, want);
    const float ahead[3] = {1.5f, 0, 0};
    s.addCircle(ahead, 0.5f, zero, zero);
    float out[3];
    s.sample(3.5f, want, out);
    EXPECT_NE(out[2], 0.0f);  // turns aside
    EXPECT_EQ(out[1], 0.0f);
    for (int i = 0; i < NavVelocitySampler::maxCircles + 2; ++i) s.addCircle(ahead, 0.5f, zero, zero);
    EXPECT_EQ(s.circleCount(), NavVelocitySampler::maxCircles);
    s.begin(pos, 0.5f, want);
    EXPECT_EQ(s.circleCount(), 0);
}

}  // namespace
}  // namespace engine
