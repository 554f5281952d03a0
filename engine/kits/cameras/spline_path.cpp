/*
 * Turns a list of points into a smooth curve that can be travelled by distance. setPoints() walks
 * each segment in small steps and stores the running arc length. The pose queries search that
 * table to turn a distance into a segment and a parameter, then evaluate the curve there. The
 * table belongs to the current points, so both must change together.
 */
#include "engine/kits/cameras/spline_path.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SplinePath::setPoints(std::vector<Vector3> points, bool looped) {
    pts = std::move(points);
    loop = looped;
    cumulative.clear();
    total = 0.0f;
    if (pts.size() < 2) return;
    // Four points make 4 segments when looped, 3 when open.
    const int segments = static_cast<int>(loop ? pts.size() : pts.size() - 1);
    // One extra entry for the start; neighbouring segments share their boundary sample.
    cumulative.reserve(static_cast<std::size_t>(segments * kSamplesPerSegment + 1));
    cumulative.push_back(0.0f);
    // Summed in double, so many short steps do not pile up float rounding.
    double sum = 0.0;
    for (int s = 0; s < segments; ++s) {
        Vector3 previous = evaluate(s, 0.0f);
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const Vector3 p = evaluate(s, static_cast<float>(k) / kSamplesPerSegment);
            sum += (p - previous).magnitude();
            cumulative.push_back(static_cast<float>(sum));
            previous = p;
        }
    }
    total = static_cast<float>(sum);
}

Vector3 SplinePath::point(int i) const {
    const int n = static_cast<int>(pts.size());
    // The second modulo handles negatives: with 4 points, -1 becomes 3.
    if (loop) return pts[static_cast<std::size_t>(((i % n) + n) % n)];
    // Mirrors the neighbour through the end point: 0 and 20 give -20. Needs at least two points.
    if (i < 0) return pts[0] * 2.0f - pts[1];
    if (i >= n) return pts[static_cast<std::size_t>(n - 1)] * 2.0f - pts[static_cast<std::size_t>(n - 2)];
    return pts[static_cast<std::size_t>(i)];
}

Vector3 SplinePath::evaluate(int segment, float t) const {
    const Vector3 p0 = point(segment - 1), p1 = point(segment), p2 = point(segment + 1), p3 = point(segment + 2);
    // Knot spacing by the square root of the distance (centripetal); coincident points get a
    // tiny spacing so the division stays finite.
    auto knot = [](Vector3 a, Vector3 b) { return std::max(std::sqrt((b - a).magnitude()), 1e-4f); };
    const float t0 = 0.0f, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    // Maps t to the knots of the two middle points, so t = 0 gives p1 and t = 1 gives p2.
    const float u = t1 + (t2 - t1) * t;
    const Vector3 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
    const Vector3 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
    const Vector3 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
    const Vector3 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
    const Vector3 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
    return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

float SplinePath::segmentParameter(float distance, int& segment) const {
    float d = loop ? std::fmod(distance, total) : std::clamp(distance, 0.0f, total);
    // fmod keeps the sign: on a loop of length 40, -3 becomes 37.
    if (d < 0.0f) d += total;
    const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), d);
    std::size_t hi = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative.begin(), 1));
    // At the full length of an open path the search runs off the end; this selects the last step,
    // which gives t = 1.
    hi = std::min(hi, cumulative.size() - 1);
    const std::size_t lo = hi - 1;
    const float span = cumulative[hi] - cumulative[lo];
    const float within = span > 0.0f ? (d - cumulative[lo]) / span : 0.0f;
    // Entry 130 is step 2 of segment 2, with 64 steps per segment.
    segment = static_cast<int>(lo) / kSamplesPerSegment;
    const int sample = static_cast<int>(lo) % kSamplesPerSegment;
    return (static_cast<float>(sample) + within) / kSamplesPerSegment;
}

Vector3 SplinePath::positionAt(float distance) const {
    if (pts.empty()) return Vector3::zero();
    // Also keeps a zero length away from fmod and the search.
    if (pts.size() < 2 || total <= 0.0f) return pts[0];
    int segment = 0;
    const float t = segmentParameter(distance, segment);
    return evaluate(segment, t);
}

Vector3 SplinePath::tangentAt(float distance) const {
    if (pts.size() < 2 || total <= 0.0f) return Vector3::forward();
    int segment = 0;
    const float t = segmentParameter(distance, segment);
    const float h = 1e-3f;
    // Clamped to the segment, so at its ends the difference becomes one-sided.
    const Vector3 d = evaluate(segment, std::min(t + h, 1.0f)) - evaluate(segment, std::max(t - h, 0.0f));
    const Vector3 n = d.normalized();
    return n.sqrMagnitude() > 0.0f ? n : Vector3::forward();
}

Quaternion SplinePath::rotationAt(float distance) const { return Quaternion::lookRotation(tangentAt(distance)); }

float advanceAlongTrack(float position, float delta, float length, bool looped) {
    if (length <= 0.0f) return 0.0f;
    const float next = position + delta;
    if (!looped) return std::clamp(next, 0.0f, length);
    // On a length of 20, 22 wraps to 2 and -2 to 18.
    float wrapped = std::fmod(next, length);
    if (wrapped < 0.0f) wrapped += length;
    return wrapped;
}

}  // namespace engine
