#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/kits/cameras/spline_path.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// A spline track in its object's local space, so it moves with its parent. Carts ride it.
class SplineTrack : public Component {
    ENGINE_COMPONENT(SplineTrack, Component)

public:
    void setPoints(std::vector<Vector3> localPoints, bool looped);
    const SplinePath& path() const { return spline; }
    float length() const { return spline.length(); }
    bool looped() const { return spline.looped(); }

    // World pose at a distance along the track.
    Vector3 worldPositionAt(float distance) const;
    Quaternion worldRotationAt(float distance) const;

private:
    SplinePath spline;
};

// Rides a track at `speed` distance per scaled second while active and enabled, setting its own
// transform (child cameras ride along). Stops at exactly 0 or the length on an open track, wraps
// on a looped one; a destroyed track stops it where it is.
class DollyCart : public Component {
    ENGINE_COMPONENT(DollyCart, Component)

public:
    Ref<SplineTrack> track;
    float speed = 0.0f;
    float position = 0.0f;

protected:
    void onFrame() override;
};

}  // namespace engine
