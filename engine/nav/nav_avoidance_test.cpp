#include "engine/nav/nav_avoidance.h"

#include <DetourObstacleAvoidance.h>
#include <gtest/gtest.h>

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

// Detour's answer and ours for one scene, as raw bits.
void expectSameAsDetour(const AvoidScene& s, const NavAvoidanceParams& params) {
    dtObstacleAvoidanceQuery query;
    ASSERT_TRUE(query.init(NavVelocitySampler::maxCircles, 0));
    NavVelocitySampler ours(params);
    ours.begin(s.pos, s.radius, s.desired);
    for (const AvoidNeighbour& n : s.near) {
        query.addCircle(n.pos, n.radius, n.vel, n.desired);
        ours.addCircle(n.pos, n.radius, n.vel, n.desired);
    }
    const dtObstacleAvoidanceParams dp = detourParams(params);
    float expected[3] = {1, 1, 1}, got[3] = {2, 2, 2};
    query.sampleVelocityAdaptive(s.pos, s.radius, s.vmax, s.vel, s.desired, expected, &dp, nullptr);
    ours.sample(s.vmax, s.vel, got);
    EXPECT_EQ(std::memcmp(expected, got, sizeof expected), 0)
        << "detour (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ") ours (" << got[0] << ", "
        << got[1] << ", " << got[2] << ")";
}

void randomVelocity(test::Lcg& r, float speed, float* v) {
    v[0] = r.range(-speed, speed);
    v[1] = 0.0f;
    v[2] = r.range(-speed, speed);
}

// Crowds drawn at random around the agent: neighbours from touching to a few metres away,
// standing, walking along, crossing and coming head-on, with up to two more than the cap.
AvoidScene randomScene(test::Lcg& r) {
    AvoidScene s{};
    s.pos[0] = r.range(-90, 90);
    s.pos[1] = r.range(-1, 1);
    s.pos[2] = r.range(-90, 90);
    s.radius = r.range(0.2f, 1.0f);
    s.vmax = r.range(0.5f, 6.0f);
    randomVelocity(r, s.vmax * 0.7f, s.vel);
    if (r.next() < 0.9f) randomVelocity(r, s.vmax * 0.7f, s.desired);
    const int count = static_cast<int>(r.range(1, NavVelocitySampler::maxCircles + 3));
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
    const Pattern patterns[] = {{1, 1, 1}, {3, 1, 2}, {7, 3, 3}, {9, 4, 1}, {5, 2, 0}, {31, 4, 2}};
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
    };
    for (size_t i = 0; i < std::size(scenes); ++i) {
        SCOPED_TRACE(i);
        expectSameAsDetour(scenes[i], {});
    }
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
