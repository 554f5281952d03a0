#include "engine/nav/nav_avoidance.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace engine {
namespace {


// The trigonometry of a value the compiler cannot fold, so that it comes from the same library
// routine at every optimisation level.
void cosSin(float angle, float& c, float& s) {
    volatile float kept = angle;
    const float a = kept;
    c = std::cos(a);
    s = std::sin(a);
}

}  // namespace

NavVelocitySampler::NavVelocitySampler(const NavAvoidanceParams& params) : params_(params) {
    params_.adaptiveDivs = std::clamp(params_.adaptiveDivs, 1, maxDivs) | 1;
    params_.adaptiveRings = std::clamp(params_.adaptiveRings, 1, maxRings);
    params_.adaptiveDepth = std::max(params_.adaptiveDepth, 0);
    invHorizTime_ = 1.0f / params_.horizTime;
    const float da = (1.0f / static_cast<float>(params_.adaptiveDivs)) * mathf::pi * 2;
    cosSin(da, patCos_, patSin_);
    cosSin(da * 0.5f, halfCos_, halfSin_);
    // A time penalty is never below the one of no impact within the horizon (a hair less, so
    // that a sum rounded another way still bounds the whole penalty from below). With weights
    // that can make a penalty negative there is no such bound, and no candidate is passed over.
    const bool bounded = params_.weightToi >= 0.0f && params_.weightSide >= 0.0f && params_.horizTime > 0.0f;
    leastTimePenalty_ = bounded ? params_.weightToi * (1.0f / (0.1f + params_.horizTime * invHorizTime_)) * (1.0f - 1e-5f)
                                : -INFINITY;
}

void NavVelocitySampler::begin(const float* pos, float radius, const float* desired) {
    for (int k = 0; k < 3; ++k) {
        pos_[k] = pos[k];
        desired_[k] = desired[k];
    }
    radius_ = radius;
    ncircles_ = 0;
}

void NavVelocitySampler::addCircle(const float* pos, float radius, const float* vel, const float* desired) {
    if (ncircles_ >= maxCircles) return;
    Circle& c = circles_[ncircles_++];
    c.vel[0] = vel[0];
    c.vel[1] = vel[2];
    c.s[0] = pos[0] - pos_[0];
    c.s[1] = pos[2] - pos_[2];
    const float r = radius_ + radius;
    c.gap = (c.s[0] * c.s[0] + c.s[1] * c.s[1]) - r * r;
    // The side to pass on: the direction to the neighbour turned towards where the two wants
    // diverge.
    c.dp[0] = c.s[0];
    c.dp[1] = c.s[1];
    // No guard for a neighbour right on the agent: its terms turn NaN and no candidate wins,
    // which stops the agent, as the library does. The crowd never hands it one.
    const float d = 1.0f / std::sqrt(c.dp[0] * c.dp[0] + c.dp[1] * c.dp[1]);
    c.dp[0] *= d;
    c.dp[1] *= d;
    const float dv[2] = {desired[0] - desired_[0], desired[2] - desired_[2]};
    const float area = dv[0] * c.dp[1] - c.dp[0] * dv[1];
    if (area < 0.01f) {
        c.np[0] = -c.dp[1];
        c.np[1] = c.dp[0];
    } else {
        c.np[0] = c.dp[1];
        c.np[1] = -c.dp[0];
    }
    const float terms[laneTerms] = {c.vel[0], c.vel[1], c.dp[0], c.dp[1], c.np[0], c.np[1], c.s[0], c.s[1], c.gap};
    for (int t = 0; t < laneTerms; ++t)
        for (int l = 0; l < 4; ++l) lanes_[ncircles_ - 1][t][l] = terms[t];
}

// Four candidates at a time, lane by lane exactly the scalar float operations.
namespace {

using F4 = float __attribute__((vector_size(16), may_alias));
using I4 = int __attribute__((vector_size(16)));

F4 splat(float v) { return F4{v, v, v, v}; }
F4 pick(I4 mask, F4 yes, F4 no) {
    return std::bit_cast<F4>((std::bit_cast<I4>(yes) & mask) | (std::bit_cast<I4>(no) & ~mask));
}
// One bit per lane whose mask is set.
int laneBits(I4 mask) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(std::bit_cast<F4>(mask));
#else
    return (mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8);
#endif
}
F4 sqrt4(F4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// A circle's terms, each in all four lanes.
struct SamplerLanes {
    F4 vx, vz, dpx, dpz, npx, npz, sx, sz, gap;
};
static_assert(sizeof(SamplerLanes) == sizeof(float) * 4 * 9);

}  // namespace

// Per candidate, four at a time: the penalties for straying from the wanted and the current
// velocity. `count` is a multiple of four.
void NavVelocitySampler::speedPenalties(const float* cx, const float* cz, int count, const float* vel, float invVmax,
                                        Costs& out) const {
    const NavAvoidanceParams& p = params_;
    for (int i = 0; i < count; i += 4) {
        F4 x, z;
        __builtin_memcpy(&x, cx + i, sizeof x);
        __builtin_memcpy(&z, cz + i, sizeof z);
        const F4 ddx = splat(desired_[0]) - x, ddz = splat(desired_[2]) - z;
        const F4 vpen = splat(p.weightDesVel) * (sqrt4(ddx * ddx + ddz * ddz) * splat(invVmax));
        const F4 cdx = splat(vel[0]) - x, cdz = splat(vel[2]) - z;
        const F4 vcpen = splat(p.weightCurVel) * (sqrt4(cdx * cdx + cdz * cdz) * splat(invVmax));
        __builtin_memcpy(out.vpen + i, &vpen, sizeof vpen);
        __builtin_memcpy(out.vcpen + i, &vcpen, sizeof vcpen);
    }
}

// The penalty for passing the circles on the wrong side, added into `part` for the candidates of
// the listed groups of four.
void NavVelocitySampler::sidePenalties(const float* cx, const float* cz, const int* groups, int ngroups,
                                       const float* vel, Costs& out) const {
    const NavAvoidanceParams& p = params_;
    const F4 half = splat(0.5f), two = splat(2.0f), zero = splat(0.0f), one = splat(1.0f);
    const float sides = static_cast<float>(ncircles_);
    for (int n = 0; n < ngroups; ++n) {
        const int i = groups[n] * 4;
        F4 x, z;
        __builtin_memcpy(&x, cx + i, sizeof x);
        __builtin_memcpy(&z, cz + i, sizeof z);
        const F4 wx = x * two - splat(vel[0]), wz = z * two - splat(vel[2]);
        F4 side = zero;
        for (int k = 0; k < ncircles_; ++k) {
            const SamplerLanes& c = *reinterpret_cast<const SamplerLanes*>(lanes_[k]);
            const F4 vx = wx - c.vx, vz = wz - c.vz;
            const F4 s1 = (c.dpx * vx + c.dpz * vz) * half + half;
            const F4 s2 = (c.npx * vx + c.npz * vz) * two;
            const F4 m = pick(s1 < s2, s1, s2);
            side += pick(m < zero, zero, pick(m > one, one, m));
        }
        if (ncircles_ > 0) side = side / splat(sides);
        const F4 spen = splat(p.weightSide) * side;
        F4 vpen, vcpen;
        __builtin_memcpy(&vpen, out.vpen + i, sizeof vpen);
        __builtin_memcpy(&vcpen, out.vcpen + i, sizeof vcpen);
        const F4 part = vpen + vcpen + spen;
        __builtin_memcpy(out.part + i, &part, sizeof part);
    }
}

// The earliest time of impact (horizTime when none) and the whole penalty of the candidates of
// the listed groups of four. Up to four groups go through each circle together, so that their
// square roots and divisions overlap.
void NavVelocitySampler::impactPenalties(const float* cx, const float* cz, const int* groups, int ngroups,
                                         const float* vel, Costs& out) const {
    const NavAvoidanceParams& p = params_;
    const F4 half = splat(0.5f), two = splat(2.0f), zero = splat(0.0f), one = splat(1.0f);
    const F4 still = splat(0.0001f);
    constexpr int block = 4;
    for (int g0 = 0; g0 < ngroups; g0 += block) {
        const int n = std::min(block, ngroups - g0);
        F4 wx[block], wz[block], tmin[block];
        for (int g = 0; g < n; ++g) {
            const int i = groups[g0 + g] * 4;
            F4 x, z;
            __builtin_memcpy(&x, cx + i, sizeof x);
            __builtin_memcpy(&z, cz + i, sizeof z);
            wx[g] = x * two - splat(vel[0]);
            wz[g] = z * two - splat(vel[2]);
            tmin[g] = splat(p.horizTime);
        }
        for (int k = 0; k < ncircles_; ++k) {
            const SamplerLanes& c = *reinterpret_cast<const SamplerLanes*>(lanes_[k]);
            const F4 cvx = c.vx, cvz = c.vz, sx = c.sx, sz = c.sz, gap = c.gap;
            for (int g = 0; g < n; ++g) {
                const F4 vx = wx[g] - cvx, vz = wz[g] - cvz;
                const F4 a = vx * vx + vz * vz;
                const F4 b = vx * sx + vz * sz;
                const F4 d = b * b - a * gap;
                // Moving relative to it (a at least the stillness threshold) and touching it some time.
                const I4 hits = ~(a < still) & ~(d < zero);
                const F4 inv = one / a;
                const F4 rd = sqrt4(d);
                F4 htmin = (b - rd) * inv;
                const F4 htmax = (b + rd) * inv;
                htmin = pick((htmin < zero) & (htmax > zero), -htmin * half, htmin);  // overlapping: avoid more
                tmin[g] = pick(hits & (htmin >= zero) & (htmin < tmin[g]), htmin, tmin[g]);
            }
        }
        for (int g = 0; g < n; ++g) {
            const int i = groups[g0 + g] * 4;
            F4 part;
            __builtin_memcpy(&part, out.part + i, sizeof part);
            const F4 tpen = splat(p.weightToi) * (one / (splat(0.1f) + tmin[g] * splat(invHorizTime_)));
            const F4 full = part + tpen;
            __builtin_memcpy(out.tmin + i, &tmin[g], sizeof full);
            __builtin_memcpy(out.full + i, &full, sizeof full);
        }
    }
}

void NavVelocitySampler::sample(float vmax, const float* vel, float* out) const {
    const NavAvoidanceParams& p = params_;
    const float invVmax = vmax > 0 ? 1.0f / vmax : FLT_MAX;

    // The pattern: the origin, then per ring `divs` points around it, the first along the wanted
    // direction (turned by half a step on every other ring), the outer ring first.
    float pat[maxPattern * 2];
    int npat = 0;
    const int nd = p.adaptiveDivs, nr = p.adaptiveRings;
    float dir[4] = {desired_[0], desired_[2], 0.0f, 0.0f};
    const float len = 1.0f / std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    dir[0] *= len;
    dir[1] *= len;
    dir[2] = dir[0] * halfCos_ - dir[1] * halfSin_;
    dir[3] = dir[0] * halfSin_ + dir[1] * halfCos_;
    pat[npat * 2 + 0] = 0;
    pat[npat * 2 + 1] = 0;
    npat++;
    for (int j = 0; j < nr; ++j) {
        const float r = static_cast<float>(nr - j) / static_cast<float>(nr);
        pat[npat * 2 + 0] = dir[(j % 2) * 2] * r;
        pat[npat * 2 + 1] = dir[(j % 2) * 2 + 1] * r;
        const float* last1 = pat + npat * 2;
        const float* last2 = last1;
        npat++;
        for (int i = 1; i < nd - 1; i += 2) {
            pat[npat * 2 + 0] = last1[0] * patCos_ + last1[1] * patSin_;
            pat[npat * 2 + 1] = -last1[0] * patSin_ + last1[1] * patCos_;
            pat[npat * 2 + 2] = last2[0] * patCos_ - last2[1] * patSin_;
            pat[npat * 2 + 3] = last2[0] * patSin_ + last2[1] * patCos_;
            last1 = pat + npat * 2;
            last2 = last1 + 2;
            npat += 2;
        }
    }

    // The pattern by axis, padded to whole groups of four with copies of its origin.
    const int padded = (npat + 3) & ~3;
    alignas(16) float patX[maxPattern], patZ[maxPattern];
    for (int i = 0; i < padded; ++i) {
        const int j = i < npat ? i : 0;
        patX[i] = pat[j * 2 + 0];
        patZ[i] = pat[j * 2 + 1];
    }

    // Around the biased wanted velocity, then around the best candidate in half the radius.
    float cr = vmax * (1.0f - p.velBias);
    float res[3] = {desired_[0] * p.velBias, 0.0f, desired_[2] * p.velBias};
    const F4 limit = splat((vmax + 0.001f) * (vmax + 0.001f));
    alignas(16) float cx[maxPattern], cz[maxPattern];
    I4 inside[maxPattern / 4];  // per group: the candidates within reach (and of the pattern)
    Costs costs;
    const int ngroups = padded / 4;
    for (int k = 0; k < p.adaptiveDepth; ++k) {
        for (int g = 0; g < ngroups; ++g) {
            F4 px, pz;
            __builtin_memcpy(&px, patX + 4 * g, sizeof px);
            __builtin_memcpy(&pz, patZ + 4 * g, sizeof pz);
            const F4 x = splat(res[0]) + px * splat(cr), z = splat(res[2]) + pz * splat(cr);
            __builtin_memcpy(cx + 4 * g, &x, sizeof x);
            __builtin_memcpy(cz + 4 * g, &z, sizeof z);
            const I4 lane = I4{0, 1, 2, 3} + 4 * g;
            inside[g] = ~(x * x + z * z > limit) & (lane < npat);
        }
        speedPenalties(cx, cz, padded, vel, invVmax, costs);
        // In order, as the candidates were tried one by one: a candidate wins when it costs less
        // than the best so far, unless the early give-up of that one-by-one search (by the time of
        // impact the best so far allows) would have passed over it. The best so far only falls,
        // so a candidate that cannot beat it at the start of its group never wins.
        float minPenalty = FLT_MAX;
        float best[3] = {0.0f, 0.0f, 0.0f};
        auto pickFrom = [&](int g) {
            F4 full;
            __builtin_memcpy(&full, costs.full + 4 * g, sizeof full);
            const I4 may = inside[g] & (full < splat(minPenalty));
            for (int bits = laneBits(may); bits != 0; bits &= bits - 1) {
                const int i = 4 * g + std::countr_zero(static_cast<unsigned>(bits));
                if (!(costs.full[i] < minPenalty)) continue;
                const float minPen = minPenalty - costs.vpen[i] - costs.vcpen[i];
                const float tThreshold = (p.weightToi / minPen - 0.1f) * p.horizTime;
                if (tThreshold - p.horizTime > -FLT_EPSILON || costs.tmin[i] < tThreshold) continue;
                minPenalty = costs.full[i];
                best[0] = cx[i];
                best[2] = cz[i];
            }
        };
        // The first four decide the best so far. Of the rest, only candidates that could still
        // beat it with no impact at all (the least time penalty) need more: first by the speed
        // penalties alone, then with the side penalty; the times of impact come last.
        const int firstGroup = 0;
        sidePenalties(cx, cz, &firstGroup, 1, vel, costs);
        impactPenalties(cx, cz, &firstGroup, 1, vel, costs);
        pickFrom(0);
        const F4 least = splat(leastTimePenalty_), bestSoFar = splat(minPenalty);
        int needed[maxPattern / 4];
        int nneeded = 0;
        for (int g = 1; g < ngroups; ++g) {
            F4 vpen, vcpen;
            __builtin_memcpy(&vpen, costs.vpen + 4 * g, sizeof vpen);
            __builtin_memcpy(&vcpen, costs.vcpen + 4 * g, sizeof vcpen);
            inside[g] &= ~(vpen + vcpen + least >= bestSoFar);
            if (laneBits(inside[g])) needed[nneeded++] = g;
        }
        sidePenalties(cx, cz, needed, nneeded, vel, costs);
        int kept = 0;
        for (int n = 0; n < nneeded; ++n) {
            const int g = needed[n];
            F4 part;
            __builtin_memcpy(&part, costs.part + 4 * g, sizeof part);
            inside[g] &= ~(part + least >= bestSoFar);
            if (laneBits(inside[g])) needed[kept++] = g;
        }
        impactPenalties(cx, cz, needed, kept, vel, costs);
        for (int g = 1; g < ngroups; ++g) pickFrom(g);
        res[0] = best[0];
        res[1] = best[1];
        res[2] = best[2];
        cr *= 0.5f;
    }
    out[0] = res[0];
    out[1] = res[1];
    out[2] = res[2];
}

}  // namespace engine
