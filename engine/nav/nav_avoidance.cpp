#include "engine/nav/nav_avoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {
namespace {

constexpr float pi = 3.14159265f;

// The trigonometry of a value the compiler cannot fold, so that it comes from the same library
// routine at every optimisation level.
void cosSin(float angle, float& c, float& s) {
    volatile float kept = angle;
    const float a = kept;
    c = std::cos(a);
    s = std::sin(a);
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

NavVelocitySampler::NavVelocitySampler(const NavAvoidanceParams& params) : params_(params) {
    params_.adaptiveDivs = std::clamp(params_.adaptiveDivs, 1, maxDivs) | 1;
    params_.adaptiveRings = std::clamp(params_.adaptiveRings, 1, maxRings);
    params_.adaptiveDepth = std::max(params_.adaptiveDepth, 0);
    invHorizTime_ = 1.0f / params_.horizTime;
    const float da = (1.0f / static_cast<float>(params_.adaptiveDivs)) * pi * 2;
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
    // which stops the agent, as the library does.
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

// The cost of moving at `vcand`: away from the wanted and the current velocity, towards a side
// and into a neighbour soon. Gives up (returning minPenalty) as soon as the candidate cannot beat
// it.
float NavVelocitySampler::penalty(const float* vcand, const float* vel, float invVmax, float minPenalty) const {
    const NavAvoidanceParams& p = params_;
    const float ddx = desired_[0] - vcand[0], ddz = desired_[2] - vcand[2];
    const float vpen = p.weightDesVel * (std::sqrt(ddx * ddx + ddz * ddz) * invVmax);
    const float cdx = vel[0] - vcand[0], cdz = vel[2] - vcand[2];
    const float vcpen = p.weightCurVel * (std::sqrt(cdx * cdx + cdz * cdz) * invVmax);

    // The time of impact below which the candidate loses whatever its side.
    const float minPen = minPenalty - vpen - vcpen;
    const float tThreshold = (p.weightToi / minPen - 0.1f) * p.horizTime;
    if (tThreshold - p.horizTime > -FLT_EPSILON) return minPenalty;

    float tmin = p.horizTime;
    float side = 0.0f;
    const float wx = vcand[0] * 2 - vel[0], wz = vcand[2] * 2 - vel[2];
    for (int i = 0; i < ncircles_; ++i) {
        const Circle& c = circles_[i];
        const float vx = wx - c.vel[0], vz = wz - c.vel[1];
        side += clamp01(std::min((c.dp[0] * vx + c.dp[1] * vz) * 0.5f + 0.5f, (c.np[0] * vx + c.np[1] * vz) * 2));

        const float a = vx * vx + vz * vz;
        if (a < 0.0001f) continue;  // not moving towards or away from it
        const float b = vx * c.s[0] + vz * c.s[1];
        // Apart and drawing away: both crossing times lie behind (b - root <= b < 0, and the
        // root is at most |b| while apart), so the neighbour costs this candidate nothing more.
        // The bounds on b and a keep every product clear of the denormals, so no rounding turns
        // a time to zero or past it.
        if (c.gap > 0.0f && b < -1e-15f && a < 1e20f) continue;
        const float d = b * b - a * c.gap;
        if (d < 0.0f) continue;  // never touches
        const float inv = 1.0f / a;
        const float rd = std::sqrt(d);
        float htmin = (b - rd) * inv;
        const float htmax = (b + rd) * inv;
        if (htmin < 0.0f && htmax > 0.0f) htmin = -htmin * 0.5f;  // overlapping: avoid more
        if (htmin >= 0.0f && htmin < tmin) {
            tmin = htmin;
            if (tmin < tThreshold) return minPenalty;
        }
    }
    if (ncircles_ > 0) side /= static_cast<float>(ncircles_);
    const float spen = p.weightSide * side;
    const float tpen = p.weightToi * (1.0f / (0.1f + tmin * invHorizTime_));
    return vpen + vcpen + spen + tpen;
}

void NavVelocitySampler::sample(float vmax, const float* vel, float* out) const {
    const NavAvoidanceParams& p = params_;
    const float invVmax = vmax > 0 ? 1.0f / vmax : FLT_MAX;

    // The pattern: the origin, then per ring `divs` points around it, the first along the wanted
    // direction (turned by half a step on every other ring), the outer ring first.
    float pat[(maxDivs * maxRings + 1) * 2];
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
    for (int k = 0; k < p.adaptiveDepth; ++k) {
        float minPenalty = FLT_MAX;
        float best[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < npat; ++i) {
            const float vcand[3] = {res[0] + pat[i * 2 + 0] * cr, 0.0f, res[2] + pat[i * 2 + 1] * cr};
            if (vcand[0] * vcand[0] + vcand[2] * vcand[2] > limit) continue;
            const float pen = penalty(vcand, vel, invVmax, minPenalty);
            if (pen < minPenalty) {
                minPenalty = pen;
                best[0] = vcand[0];
                best[2] = vcand[2];
            }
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
