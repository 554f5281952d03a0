/*
 * Moves a cart along a spline: each frame the cart advances its stored distance, then takes the
 * world pose at that distance from the track, which maps its local spline sample through its
 * current transform. Distances and length are measured on the local points.
 */
#include "engine/kits/cameras/spline_track.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(engine::DollyCart, track, speed, position)

namespace engine {

void SplineTrack::setPoints(std::vector<Vector3> localPoints, bool looped) { spline.setPoints(std::move(localPoints), looped); }

Vector3 SplineTrack::worldPositionAt(float distance) const {
    return transform().transformPoint(spline.positionAt(distance));
}

Quaternion SplineTrack::worldRotationAt(float distance) const {
    return transform().rotation() * spline.rotationAt(distance);
}

void DollyCart::onFrame() {
    if (!track) return;
    // Stored before sampling, so `position` and the pose written below agree within the frame.
    position = advanceAlongTrack(position, speed * frameTime(), track->length(), track->looped());
    transform().setPositionAndRotation(track->worldPositionAt(position), track->worldRotationAt(position));
}

}  // namespace engine
