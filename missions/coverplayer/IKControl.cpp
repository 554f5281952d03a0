/*
 * Drives an animator's hand and look-at goals from target transforms. The animator is looked up at
 * start, and each IK pass then either writes the goals of the enabled targets or releases the
 * right hand and the head. Targets are read anew on every pass, so the hands follow them as they
 * move.
 */
#include "missions/coverplayer/IKControl.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

ENGINE_FIELDS(IKControl, animator, ikActive, ikRightHandActive, ikLeftHandActive, rightHandObj, leftHandObj, lookObj)

namespace {
constexpr float ikControlLookWeight = 0.3f;

void ikControlReach(engine::Animator& animator, engine::IkGoal goal, const engine::Transform& to) {
    animator.setIkPositionWeight(goal, 1.0f);
    animator.setIkRotationWeight(goal, 1.0f);
    animator.setIkPosition(goal, to.position());
    animator.setIkRotation(goal, to.rotation());
}
}  // namespace

void IKControl::onStart() { animator = find<engine::Animator>(); }

void IKControl::onIkPass(int) {
    engine::Animator* a = animator.get();
    if (!a) return;
    if (ikActive) {
        if (lookObj) {
            a->setLookAtWeight(ikControlLookWeight);
            a->setLookAtPosition(lookObj->position());
        }
        if (rightHandObj && ikRightHandActive) ikControlReach(*a, engine::IkGoal::RightHand, *rightHandObj);
        if (leftHandObj && ikLeftHandActive) ikControlReach(*a, engine::IkGoal::LeftHand, *leftHandObj);
        // Leaves before the release below, which would otherwise clear the right-hand and look
        // weights just set.
        return;
    }
    a->setIkPositionWeight(engine::IkGoal::RightHand, 0.0f);
    a->setIkRotationWeight(engine::IkGoal::RightHand, 0.0f);
    a->setLookAtWeight(0.0f);
}
