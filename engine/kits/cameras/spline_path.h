#pragma once
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// A centripetal Catmull-Rom path through points, open or looped, measured by sampling. Open
// ends continue straight (mirrored end points). Fewer than two points: length 0, every pose at
// the first point (or the origin).
class SplinePath {
public:
    void setPoints(std::vector<Vector3> points, bool looped);
    const std::vector<Vector3>& points() const { return pts; }
    bool looped() const { return loop; }

    // Cached arc length, recomputed when the points change.
    float length() const { return total; }
    // Position and facing (along the path) at a distance from the start, clamped or wrapped.
    Vector3 positionAt(float distance) const;
    Vector3 tangentAt(float distance) const;
    Quaternion rotationAt(float distance) const;

    static constexpr int kSamplesPerSegment = 64;

private:
    Vector3 evaluate(int segment, float t) const;  // t in [0, 1] along one segment
    float segmentParameter(float distance, int& segment) const;
    Vector3 point(int i) const;

    std::vector<Vector3> pts;
    bool loop = false;
    std::vector<float> cumulative;  // arc length at each sample, segments back to back
    float total = 0.0f;
};

// A dolly cart's next position: clamped to exactly 0 and the length on an open track, wrapped on a
// looped one.
float advanceAlongTrack(float position, float delta, float length, bool looped);

}  // namespace engine
