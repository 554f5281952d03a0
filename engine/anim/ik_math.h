#pragma once
// The simple pose adjustments of the animator: IK goals pull a bone towards a goal by weight, the
// head turns towards a look-at point within a limit, and target matching walks the root so that a
// bone meets a target at the end of a window.

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct Pose {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};

// A goal bone's new world pose: position lerped by positionWeight, rotation slerped by
// rotationWeight (weights clamped to 0..1).
Pose applyIkGoal(const Pose& current, const Pose& goal, float positionWeight, float rotationWeight);

// The head's new world rotation turning its forward axis (+z) towards `target` by
// weight × headWeight of the full turn, never more than (1 − clamp) × 180°.
Quaternion lookAtRotation(const Pose& head, Vector3 target, float weight, float headWeight, float clampWeight);

// One evaluation step of target matching. `fraction` is (nt − prevNt) / (endNt − prevNt) clamped
// to 0..1; the root moves by that share of the remaining offset between bone and target, per axis
// weighted by positionWeights, and turns by that share of the remaining rotation × rotationWeight.
Pose matchTargetStep(const Pose& root, const Pose& bone, const Pose& target, Vector3 positionWeights,
                     float rotationWeight, float fraction);

}  // namespace engine
