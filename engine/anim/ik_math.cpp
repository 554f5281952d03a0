/*
 * Computes the animator's pose adjustments as pure functions: they keep no state between calls, so
 * a caller stepping over several frames must feed the new pose back in.
 */
#include "engine/anim/ik_math.h"

#include "engine/math/mathf.h"

namespace engine {

Pose applyIkGoal(const Pose& current, const Pose& goal, float positionWeight, float rotationWeight) {
    return {Vector3::lerp(current.position, goal.position, clamp01(positionWeight)),
            Quaternion::slerp(current.rotation, goal.rotation, clamp01(rotationWeight))};
}

Quaternion lookAtRotation(const Pose& head, Vector3 target, float weight, float headWeight, float clampWeight) {
    const Vector3 toTarget = target - head.position;
    // A target at the head's own position gives no direction to turn to, so the head keeps its
    // rotation.
    if (toTarget.sqrMagnitude() <= 1e-12f) return head.rotation;
    const Vector3 forward = head.rotation * Vector3::forward();
    // The arc between the two directions is in world space, so it multiplies from the left.
    const Quaternion full = Quaternion::fromToRotation(forward, toTarget) * head.rotation;
    const float fullAngle = Quaternion::angle(head.rotation, full);
    // A clampWeight of 0.75 leaves (1 - 0.75) × 180 = 45 degrees.
    const float limit = (1.0f - clamp01(clampWeight)) * 180.0f;
    // Weights scale the turn before the limit applies: a 90 degree turn at weight 0.5 becomes 45,
    // and a limit of 45 does not reduce it further.
    const float turn = min(fullAngle * clamp01(weight) * clamp01(headWeight), limit);
    return Quaternion::rotateTowards(head.rotation, full, turn);
}

Pose matchTargetStep(const Pose& root, const Pose& bone, const Pose& target, Vector3 positionWeights,
                     float rotationWeight, float fraction) {
    const float f = clamp01(fraction);
    Pose out = root;
    Vector3 bonePosition = bone.position;
    if (rotationWeight > 0.0f) {
        // The root rotation that would give the bone the target's rotation. Turning the root
        // swings the bone about it, so the position step below uses the swung bone.
        const Quaternion wanted = target.rotation * Quaternion::inverse(bone.rotation) * root.rotation;
        out.rotation = Quaternion::slerp(root.rotation, wanted, f * clamp01(rotationWeight));
        // This is the turn made in this step, not the full one still wanted, so the swung bone
        // matches the rotation being returned.
        const Quaternion turn = out.rotation * Quaternion::inverse(root.rotation);
        bonePosition = root.position + turn * (bone.position - root.position);
    }
    const Vector3 offset = Vector3::scale(target.position - bonePosition, positionWeights);
    out.position = root.position + offset * f;
    return out;
}

}  // namespace engine
