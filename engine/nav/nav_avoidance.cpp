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
}

// Four candidates at a time, lane by lane exactly the scalar float operations.
namespace {

using F4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));

F4 splat(float v) { return F4{v, v, v, v}; }
F4 pick(I4 mask, F4 yes, F4 no) {
    return std::bit_cast<F4>((std::bit_cast<I4>(yes) & mask) | (std::bit_cast<I4>(no) & ~mask));
}
F4 sqrt4(F4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

}  // namespace

// Per candidate: the penalties for straying from the wanted and the current velocity, the
// earliest time of impact (horizTime when none) and the whole penalty. `count` is padded up to
// a multiple of four by the caller.
void NavVelocitySampler::penalties(const float* cx, const float* cz, int count, const float* vel, float invVmax,
                                   Costs* out) const {
    const NavAvoidanceParams& p = params_;
    const F4 half = splat(0.5f), two = splat(2.0f), zero = splat(0.0f), one = splat(1.0f);
    const F4 horiz = splat(p.horizTime);
    const float sides = static_cast<float>(ncircles_);
    struct Lanes {
        F4 vx, vz, dpx, dpz, npx, npz, sx, sz, gap;
    } lanes[maxCircles];
    for (int k = 0; k < ncircles_; ++k) {
        const Circle& c = circles_[k];
        lanes[k] = {splat(c.vel[0]), splat(c.vel[1]), splat(c.dp[0]), splat(c.dp[1]), splat(c.np[0]),
                    splat(c.np[1]), splat(c.s[0]),   splat(c.s[1]),   splat(c.gap)};
    }
    for (int i = 0; i < count; i += 4) {
        F4 x, z;
        __builtin_memcpy(&x, cx + i, sizeof x);
        __builtin_memcpy(&z, cz + i, sizeof z);
        const F4 ddx = splat(desired_[0]) - x, ddz = splat(desired_[2]) - z;
        const F4 vpen = splat(p.weightDesVel) * (sqrt4(ddx * ddx + ddz * ddz) * splat(invVmax));
        const F4 cdx = splat(vel[0]) - x, cdz = splat(vel[2]) - z;
        const F4 vcpen = splat(p.weightCurVel) * (sqrt4(cdx * cdx + cdz * cdz) * splat(invVmax));
        const F4 wx = x * two - splat(vel[0]), wz = z * two - splat(vel[2]);
        F4 tmin = horiz, side = zero;
        for (int k = 0; k < ncircles_; ++k) {
            const Lanes& c = lanes[k];
            const F4 vx = wx - c.vx, vz = wz - c.vz;
            const F4 s1 = (c.dpx * vx + c.dpz * vz) * half + half;
            const F4 s2 = (c.npx * vx + c.npz * vz) * two;
            const F4 m = pick(s1 < s2, s1, s2);
            side += pick(m < zero, zero, pick(m > one, one, m));

            const F4 a = vx * vx + vz * vz;
            const F4 b = vx * c.sx + vz * c.sz;
            const F4 d = b * b - a * c.gap;
            // Moving relative to it (a at least the stillness threshold) and touching it some time.
            const I4 hits = ~(a < splat(0.0001f)) & ~(d < zero);
            const F4 inv = one / a;
            const F4 rd = sqrt4(d);
            F4 htmin = (b - rd) * inv;
            const F4 htmax = (b + rd) * inv;
            htmin = pick((htmin < zero) & (htmax > zero), -htmin * half, htmin);  // overlapping: avoid more
            tmin = pick(hits & (htmin >= zero) & (htmin < tmin), htmin, tmin);
        }
        if (ncircles_ > 0) side = side / splat(sides);
        const F4 spen = splat(p.weightSide) * side;
        const F4 tpen = splat(p.weightToi) * (one / (splat(0.1f) + tmin * splat(invHorizTime_)));
        const F4 full = vpen + vcpen + spen + tpen;
        for (int l = 0; l < 4; ++l) {
            out[i + l].vpen = vpen[l];
            out[i + l].vcpen = vcpen[l];
            out[i + l].tmin = tmin[l];
            out[i + l].full = full[l];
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

    // Around the biased wanted velocity, then around the best candidate in half the radius.
    float cr = vmax * (1.0f - p.velBias);
    float res[3] = {desired_[0] * p.velBias, 0.0f, desired_[2] * p.velBias};
    const float limit = (vmax + 0.001f) * (vmax + 0.001f);
    float cx[maxPattern], cz[maxPattern];
    bool inside[maxPattern];
    Costs costs[maxPattern];
    const int padded = (npat + 3) & ~3;
    for (int k = 0; k < p.adaptiveDepth; ++k) {
        for (int i = 0; i < padded; ++i) {
            const int j = i < npat ? i : 0;
            cx[i] = res[0] + pat[j * 2 + 0] * cr;
            cz[i] = res[2] + pat[j * 2 + 1] * cr;
            inside[i] = !(cx[i] * cx[i] + cz[i] * cz[i] > limit);
        }
        penalties(cx, cz, padded, vel, invVmax, costs);
        // In order, as the candidates were tried one by one: a candidate wins when it costs less
        // than the best so far, unless the early give-up of that one-by-one search (by the time of
        // impact the best so far allows) would have passed over it.
        float minPenalty = FLT_MAX;
        float best[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < npat; ++i) {
            const Costs& c = costs[i];
            if (!inside[i] || !(c.full < minPenalty)) continue;
            const float minPen = minPenalty - c.vpen - c.vcpen;
            const float tThreshold = (p.weightToi / minPen - 0.1f) * p.horizTime;
            if (tThreshold - p.horizTime > -FLT_EPSILON || c.tmin < tThreshold) continue;
            minPenalty = c.full;
            best[0] = cx[i];
            best[2] = cz[i];
        }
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
