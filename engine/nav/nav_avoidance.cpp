#include "engine/nav/nav_avoidance.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace engine {
namespace nav_avoidance_setup {

// The trigonometry of a value the compiler cannot fold, so that it comes from the same library
// routine at every optimisation level.
void cosSin(float angle, float& c, float& s) {
    volatile float kept = angle;
    const float a = kept;
    c = std::cos(a);
    s = std::sin(a);
}

}  // namespace nav_avoidance_setup

// The sampling for every machine: one candidate at a time, and four with the SSE builtins where
// they exist (plain vector arithmetic elsewhere).
namespace nav_avoidance_portable {

struct LanesOne {
    static constexpr int width = 1;
    using F = float __attribute__((vector_size(4)));
    using I = int __attribute__((vector_size(4)));
    static F splat(float v) { return F{v}; }
    static I splatInt(int v) { return I{v}; }
    static I index() { return I{0}; }
    static F load(const float* p) { return F{*p}; }
    static F sqrt(F v) { return F{std::sqrt(v[0])}; }
    static int bits(I m) { return m[0] & 1; }
    static F pick(I m, F yes, F no) {
        return __builtin_bit_cast(F, (__builtin_bit_cast(I, yes) & m) | (__builtin_bit_cast(I, no) & ~m));
    }
    // a < b ? a : b and a > b ? a : b, NaN and signed zeros included.
    static F min(F a, F b) { return pick(a < b, a, b); }
    static F max(F a, F b) { return pick(a > b, a, b); }
};

struct LanesFour {
    static constexpr int width = 4;
    using F = float __attribute__((vector_size(16)));
    using I = int __attribute__((vector_size(16)));
    static F splat(float v) { return F{v, v, v, v}; }
    static I splatInt(int v) { return I{v, v, v, v}; }
    static I index() { return I{0, 1, 2, 3}; }
    static F load(const float* p) {
        F v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
#if defined(__SSE__)
    static F sqrt(F v) { return __builtin_ia32_sqrtps(v); }
    static int bits(I m) { return __builtin_ia32_movmskps(__builtin_bit_cast(F, m)); }
    static F min(F a, F b) { return __builtin_ia32_minps(a, b); }
    static F max(F a, F b) { return __builtin_ia32_maxps(a, b); }
#else
    static F sqrt(F v) { return F{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])}; }
    static int bits(I m) { return (m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8); }
    static F min(F a, F b) { return pick(a < b, a, b); }
    static F max(F a, F b) { return pick(a > b, a, b); }
#endif
    static F pick(I m, F yes, F no) {
        return __builtin_bit_cast(F, (__builtin_bit_cast(I, yes) & m) | (__builtin_bit_cast(I, no) & ~m));
    }
};

#include "engine/nav/nav_avoidance_lanes.inl"

}  // namespace nav_avoidance_portable

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
#define ENGINE_NAV_AVOIDANCE_AVX2 1
// Eight candidates at a time, for machines with AVX2 (chosen at run time; built by GCC, whose
// target pragma it needs). No FMA: a fused multiply-add rounds once where the search rounds twice.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace nav_avoidance_avx2 {

struct LanesEight {
    static constexpr int width = 8;
    using F = float __attribute__((vector_size(32)));
    using I = int __attribute__((vector_size(32)));
    static F splat(float v) { return F{v, v, v, v, v, v, v, v}; }
    static I splatInt(int v) { return I{v, v, v, v, v, v, v, v}; }
    static I index() { return I{0, 1, 2, 3, 4, 5, 6, 7}; }
    static F load(const float* p) {
        F v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
    static F sqrt(F v) { return __builtin_ia32_sqrtps256(v); }
    static int bits(I m) { return __builtin_ia32_movmskps256(__builtin_bit_cast(F, m)); }
    static F min(F a, F b) { return __builtin_ia32_minps256(a, b); }
    static F max(F a, F b) { return __builtin_ia32_maxps256(a, b); }
    static F pick(I m, F yes, F no) { return m ? yes : no; }
};

#include "engine/nav/nav_avoidance_lanes.inl"

}  // namespace nav_avoidance_avx2
#pragma GCC pop_options
#endif

namespace nav_avoidance_setup {

bool machineRunsAvx2() {
#if defined(ENGINE_NAV_AVOIDANCE_AVX2)
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return runs;
#else
    return false;
#endif
}

}  // namespace nav_avoidance_setup

NavVelocitySampler::Lanes NavVelocitySampler::widestLanes() {
    return nav_avoidance_setup::machineRunsAvx2() ? Lanes::Eight : Lanes::Four;
}

bool NavVelocitySampler::runs(Lanes lanes) {
    return lanes == Lanes::One || lanes == Lanes::Four || (lanes == Lanes::Eight && nav_avoidance_setup::machineRunsAvx2());
}

NavVelocitySampler::NavVelocitySampler(const NavAvoidanceParams& params) {
    NavAvoidanceParams& p = setup_.params;
    p = params;
    p.adaptiveDivs = std::clamp(p.adaptiveDivs, 1, maxDivs) | 1;
    p.adaptiveRings = std::clamp(p.adaptiveRings, 1, maxRings);
    p.adaptiveDepth = std::max(p.adaptiveDepth, 0);
    setup_.invHorizTime = 1.0f / p.horizTime;
    const float da = (1.0f / static_cast<float>(p.adaptiveDivs)) * mathf::pi * 2;
    nav_avoidance_setup::cosSin(da, setup_.patCos, setup_.patSin);
    nav_avoidance_setup::cosSin(da * 0.5f, setup_.halfCos, setup_.halfSin);
    // A time penalty is never below the one of no impact within the horizon (a hair less, so
    // that a sum rounded another way still bounds the whole penalty from below). With weights
    // that can make a penalty negative there is no such bound, and no candidate is passed over.
    const bool bounded = p.weightToi >= 0.0f && p.weightSide >= 0.0f && p.horizTime > 0.0f;
    setup_.leastTimePenalty =
        bounded ? p.weightToi * (1.0f / (0.1f + p.horizTime * setup_.invHorizTime)) * (1.0f - 1e-5f) : -INFINITY;
    useLanes(widestLanes());
}

bool NavVelocitySampler::useLanes(Lanes lanes) {
    if (!runs(lanes)) return false;
    switch (lanes) {
        case Lanes::One:
            sampleWith_ = &nav_avoidance_portable::sampleLanes<nav_avoidance_portable::LanesOne, Setup>;
            break;
        case Lanes::Four:
            sampleWith_ = &nav_avoidance_portable::sampleLanes<nav_avoidance_portable::LanesFour, Setup>;
            break;
        case Lanes::Eight:
#if defined(ENGINE_NAV_AVOIDANCE_AVX2)
            sampleWith_ = &nav_avoidance_avx2::sampleLanes<nav_avoidance_avx2::LanesEight, Setup>;
            break;
#else
            return false;
#endif
    }
    lanes_ = lanes;
    return true;
}

void NavVelocitySampler::begin(const float* pos, float radius, const float* desired) {
    for (int k = 0; k < 3; ++k) {
        setup_.pos[k] = pos[k];
        setup_.desired[k] = desired[k];
    }
    setup_.radius = radius;
    setup_.ncircles = 0;
}

void NavVelocitySampler::addCircle(const float* pos, float radius, const float* vel, const float* desired) {
    if (setup_.ncircles >= maxCircles) return;
    Circle& c = setup_.circles[setup_.ncircles++];
    c.vx = vel[0];
    c.vz = vel[2];
    c.sx = pos[0] - setup_.pos[0];
    c.sz = pos[2] - setup_.pos[2];
    const float r = setup_.radius + radius;
    c.gap = (c.sx * c.sx + c.sz * c.sz) - r * r;
    // The side to pass on: the direction to the neighbour turned towards where the two wants
    // diverge. No guard for a neighbour right on the agent: its terms turn NaN and no candidate
    // wins, which stops the agent, as the library does. The crowd never hands it one.
    const float d = 1.0f / std::sqrt(c.sx * c.sx + c.sz * c.sz);
    c.dpx = c.sx * d;
    c.dpz = c.sz * d;
    const float dvx = desired[0] - setup_.desired[0], dvz = desired[2] - setup_.desired[2];
    const bool left = dvx * c.dpz - c.dpx * dvz < 0.01f;
    c.npx = left ? -c.dpz : c.dpz;
    c.npz = left ? c.dpx : -c.dpx;
}

}  // namespace engine
