/*
 * Turns the target's position into a sideways lean value each frame and pins the hands to the
 * handles in the IK pass. The animator is looked up once at start, and the IK pass does nothing
 * without it.
 */
#include "enemies/TurretGunner.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(TurretGunner, leftHandTransform, rightHandTransform, targetTransform, animator, directionVector,
              signedProjection, blendValue, blendingSpeed, minIdleAngle, time)

namespace {

// A null handle returns before the weights are touched, so that goal keeps what it had.
void holdHandle(engine::Animator& animator, engine::IkGoal hand, const engine::Transform* handle) {
    if (!handle) return;
    animator.setIkPositionWeight(hand, 1.0f);
    animator.setIkRotationWeight(hand, 1.0f);
    animator.setIkPosition(hand, handle->position());
    animator.setIkRotation(hand, handle->rotation());
}

}  // namespace

void TurretGunner::onStart() { animator = object().find<engine::Animator>(); }

void TurretGunner::onFrame() {
    if (!targetTransform) return;
    const engine::Vector3 target = targetTransform->position();
    engine::Vector3 level = transform().position();
    // Levelled, a target at {10, 6, 0} seen from the origin gives {10, 0, 0}: height cannot enter
    // the projection.
    level.y = target.y;
    directionVector = target - level;
    signedProjection = engine::Vector3::dot(transform().right(), directionVector);
    blendValue = std::clamp(blendValue, -1.0f, 1.0f);
    if (animator) animator->set(strafing, signedProjection);
}

void TurretGunner::onIkPass(int /*layer*/) {
    if (!targetTransform || !animator) return;
    holdHandle(*animator, engine::IkGoal::LeftHand, leftHandTransform.get());
    holdHandle(*animator, engine::IkGoal::RightHand, rightHandTransform.get());
}
