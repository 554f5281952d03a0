// The sampling of NavVelocitySampler, written once for any number of candidates at a time.
// nav_avoidance.cpp includes this file once per instruction set, inside a namespace of its own
// that first defines the lane types (see LanesFour there); so there is no include guard.
//
// Lane by lane it does exactly the scalar float operations of the one-by-one search, in the same
// order, and tries the candidates in the same order: every width picks the same velocity.

// The velocity picked for the agent and circles of `s`. `L` gives the vector of `L::width`
// floats (`F`), its masks (`I`) and the few operations plain vector arithmetic does not spell.
template <class L, class S>
void sampleLanes(const S& s, float vmax, const float* vel, float* out) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int width = L::width;
    const NavAvoidanceParams& p = s.params;
    const float invVmax = vmax > 0 ? 1.0f / vmax : FLT_MAX;

    // The pattern: the origin, then per ring `divs` points around it, the first along the wanted
    // direction (turned by half a step on every other ring), the outer ring first; the others in
    // pairs turned one step further each, the first of a pair one way and the second the other.
    // Padded to whole steps with the origin.
    constexpr int maxPattern = (NavVelocitySampler::maxDivs * NavVelocitySampler::maxRings + 1 + 7) & ~7;
    alignas(32) float patX[maxPattern], patZ[maxPattern];
    const int nd = p.adaptiveDivs, nr = p.adaptiveRings;
    const int npat = 1 + nr * nd;
    const int nsteps = (npat + width - 1) / width;
    const F zero = L::splat(0.0f);
    __builtin_memcpy(patX + (nsteps - 1) * width, &zero, sizeof zero);
    __builtin_memcpy(patZ + (nsteps - 1) * width, &zero, sizeof zero);
    float dirX = s.desired[0], dirZ = s.desired[2];
    const float len = 1.0f / std::sqrt(dirX * dirX + dirZ * dirZ);
    dirX *= len;
    dirZ *= len;
    const float halfX = dirX * s.halfCos - dirZ * s.halfSin;
    const float halfZ = dirX * s.halfSin + dirZ * s.halfCos;
    patX[0] = 0.0f;
    patZ[0] = 0.0f;
    // Two rings at a time, each with its two arms: lanes 0 and 1 ring j, 2 and 3 ring j + 1.
    using Quad = float __attribute__((vector_size(16)));
    const Quad turnCos = {s.patCos, s.patCos, s.patCos, s.patCos};
    const Quad turnSin = {s.patSin, -s.patSin, s.patSin, -s.patSin};
    const int pairs = (nd - 1) / 2;
    for (int j = 0; j < nr; j += 2) {
        const bool second = j + 1 < nr;
        const int at = 1 + j * nd, next = at + nd;
        const float r0 = static_cast<float>(nr - j) / static_cast<float>(nr);
        const float r1 = static_cast<float>(nr - j - 1) / static_cast<float>(nr);
        const float x0 = dirX * r0, z0 = dirZ * r0;
        const float x1 = halfX * r1, z1 = halfZ * r1;
        patX[at] = x0;
        patZ[at] = z0;
        if (second) {
            patX[next] = x1;
            patZ[next] = z1;
        }
        Quad px = {x0, x0, x1, x1}, pz = {z0, z0, z1, z1};
        for (int i = 0; i < pairs; ++i) {
            const Quad nx = px * turnCos + pz * turnSin;
            const Quad nz = pz * turnCos - px * turnSin;
            px = nx;
            pz = nz;
            __builtin_memcpy(patX + at + 1 + 2 * i, &px, 2 * sizeof(float));
            __builtin_memcpy(patZ + at + 1 + 2 * i, &pz, 2 * sizeof(float));
            if (second) {
                __builtin_memcpy(patX + next + 1 + 2 * i, reinterpret_cast<const float*>(&px) + 2, 2 * sizeof(float));
                __builtin_memcpy(patZ + next + 1 + 2 * i, reinterpret_cast<const float*>(&pz) + 2, 2 * sizeof(float));
            }
        }
    }

    const F half = L::splat(0.5f), two = L::splat(2.0f), one = L::splat(1.0f);
    const F minusHalf = L::splat(-0.5f), still = L::splat(0.0001f), tenth = L::splat(0.1f);
    const F desX = L::splat(s.desired[0]), desZ = L::splat(s.desired[2]);
    const F velX = L::splat(vel[0]), velZ = L::splat(vel[2]);
    const F invV = L::splat(invVmax), weightDes = L::splat(p.weightDesVel), weightCur = L::splat(p.weightCurVel);
    const F weightSide = L::splat(p.weightSide), weightToi = L::splat(p.weightToi);
    const F horizon = L::splat(p.horizTime), invHorizon = L::splat(s.invHorizTime);
    const F least = L::splat(s.leastTimePenalty);
    const F limit = L::splat((vmax + 0.001f) * (vmax + 0.001f));
    const F sides = L::splat(static_cast<float>(s.ncircles));
    const F notTooLate = L::splat(-FLT_EPSILON);
    const I lane = L::index();
    const int ncircles = s.ncircles;

    // Around the biased wanted velocity, then around the best candidate in half the radius.
    float cr = vmax * (1.0f - p.velBias);
    float resX = s.desired[0] * p.velBias, resZ = s.desired[2] * p.velBias;
    for (int depth = 0; depth < p.adaptiveDepth; ++depth) {
        // In order, as the candidates are tried one by one: a candidate wins when it costs less
        // than the best so far, unless the early give-up of that search (by the time of impact
        // the best so far allows) passes over it. The best so far only falls, so a candidate
        // that cannot beat it even with no impact at all (the least time penalty) never wins:
        // it is passed over by its speed penalties alone, or with its side penalty, before any
        // time of impact.
        float minPenalty = FLT_MAX;
        int best = -1;
        const F baseX = L::splat(resX), baseZ = L::splat(resZ), radius = L::splat(cr);
        for (int step = 0; step < nsteps; ++step) {
            const F x = baseX + L::load(patX + step * width) * radius;
            const F z = baseZ + L::load(patZ + step * width) * radius;
            // Within reach and of the pattern.
            I open = ~(x * x + z * z > limit) & (lane < L::splatInt(npat - step * width));
            const F ddx = desX - x, ddz = desZ - z;
            const F vpen = weightDes * (L::sqrt(ddx * ddx + ddz * ddz) * invV);
            const F cdx = velX - x, cdz = velZ - z;
            const F vcpen = weightCur * (L::sqrt(cdx * cdx + cdz * cdz) * invV);
            const F speed = vpen + vcpen;
            const F bestSoFar = L::splat(minPenalty);
            open &= ~(speed + least >= bestSoFar);
            if (!L::bits(open)) continue;

            // The penalty for passing the circles on the wrong side.
            const F wx = x * two - velX, wz = z * two - velZ;
            F side = zero;
            for (int k = 0; k < ncircles; ++k) {
                const auto& c = s.circles[k];
                const F vx = wx - L::splat(c.vx), vz = wz - L::splat(c.vz);
                const F s1 = (L::splat(c.dpx) * vx + L::splat(c.dpz) * vz) * half + half;
                const F s2 = (L::splat(c.npx) * vx + L::splat(c.npz) * vz) * two;
                side += L::max(zero, L::min(one, L::min(s1, s2)));
            }
            if (ncircles > 0) side = side / sides;
            const F part = speed + weightSide * side;
            open &= ~(part + least >= bestSoFar);
            if (!L::bits(open)) continue;

            // The earliest time of impact (the horizon when none): moving relative to the circle
            // (at least the stillness threshold) and touching it ahead; already overlapping, half
            // the time since the overlap began, to avoid it more. No real root leaves both times
            // NaN, which no test passes.
            F tmin = horizon;
            for (int k = 0; k < ncircles; ++k) {
                const auto& c = s.circles[k];
                const F vx = wx - L::splat(c.vx), vz = wz - L::splat(c.vz);
                const F a = vx * vx + vz * vz;
                const F b = vx * L::splat(c.sx) + vz * L::splat(c.sz);
                const F d = b * b - a * L::splat(c.gap);
                const F inv = one / a;
                const F rd = L::sqrt(d);
                const F htmin = (b - rd) * inv;
                const F htmax = (b + rd) * inv;
                const I ahead = htmin >= zero;
                const F t = L::pick(ahead, htmin, htmin * minusHalf);
                const I sooner = ~(a < still) & (ahead | (htmax > zero)) & (t < tmin);
                tmin = L::pick(sooner, t, tmin);
            }
            const F full = part + weightToi * (one / (tenth + tmin * invHorizon));

            int tries = L::bits(open & (full < bestSoFar));
            while (tries) {
                const F minPen = L::splat(minPenalty) - vpen - vcpen;
                const F threshold = (weightToi / minPen - tenth) * horizon;
                const I taken = ~(threshold - horizon > notTooLate) & ~(tmin < threshold);
                const int wins = L::bits(taken) & tries;
                if (!wins) break;
                const int i = std::countr_zero(static_cast<unsigned>(wins));
                minPenalty = full[i];
                best = step * width + i;
                tries &= L::bits(full < L::splat(minPenalty)) & ~((2 << i) - 1);
            }
        }
        if (best >= 0) {
            resX = resX + patX[best] * cr;
            resZ = resZ + patZ[best] * cr;
        } else {
            resX = resZ = 0.0f;
        }
        cr *= 0.5f;
    }
    out[0] = resX;
    out[1] = 0.0f;
    out[2] = resZ;
}
