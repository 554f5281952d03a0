/*
 * Picks one pose setting when the avatar starts, sends its values to the animator and then sets up
 * the hand targets on the IK component. The index is checked before anything is changed, so a bad
 * one leaves the avatar as it was. A missing animator is logged but does not stop the IK part.
 */
#include "hud/results/AvatarIKControlManager.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/IKControl.h"

ENGINE_FIELDS(AvatarIKControlManager, isTesting, testingID, IKComponent, AnimatorComponent, randomSettings)

namespace {
void placeHandTarget(const engine::Ref<engine::Transform>& target, const engine::Vector3& position,
                     const engine::Vector3& euler) {
    // A hand without a target is skipped.
    if (engine::Transform* t = target.get()) {
        t->setLocalPosition(position);
        t->setLocalEuler(euler);
    }
}
}  // namespace

void AvatarIKControlManager::onStart() {
    const int count = static_cast<int>(avatarSettings.size());
    // The upper bound is exclusive, so four settings give 0 to 3. An empty list yields index 0,
    // which fails the next check because 0 >= 0.
    const int index = isTesting ? testingID : (count > 0 ? engine::Random::range(0, count) : 0);
    if (index < 0 || index >= count) {
        engine::logError(object().path() + ": no avatar setting " + std::to_string(index) + " among " +
                         std::to_string(count) + "; the avatar keeps its pose");
        return;
    }
    // Stored only once the index is known to be valid, so -1 still means that no pose was applied.
    randomSettings = index;
    const AvatarIKSettings& setting = avatarSettings[static_cast<size_t>(index)];

    engine::Animator* animator = object().findInChildren<engine::Animator>(true);
    AnimatorComponent = animator ? engine::Ref<engine::Animator>(*animator) : engine::Ref<engine::Animator>();
    if (animator) {
        animator->set("AnimState", setting.animationID);
        animator->set("FaceRotationSpeed", engine::Random::range(faceTurnMin, faceTurnMax));
        // Whole-number range with an exclusive end: the result is 1 or 2.
        animator->set("HeadAnimState", engine::Random::range(1, 3));
    } else {
        engine::logError(object().path() + ": no animator; the avatar stands in its template pose");
    }

    IKControl* ik = IKComponent.get();
    if (!ik) {
        if (setting.UseIk) engine::logError(object().path() + ": IKComponent is not set; the hands stay free");
        return;
    }
    // Written before the early return, so a setting without IK also turns off IK that was on.
    ik->ikActive = setting.UseIk;
    if (!setting.UseIk) return;
    // Both hands wins if both flags are set; with neither flag the right hand alone is used.
    if (setting.useBothHands) {
        placeHandTarget(ik->leftHandObj, setting.leftHandIKValue, setting.lefthandRotation);
        placeHandTarget(ik->rightHandObj, setting.rightHandIKValue, setting.rightHandRotation);
    } else if (setting.UseLeftHandOnly) {
        placeHandTarget(ik->leftHandObj, setting.leftHandIKValue, setting.lefthandRotation);
        // The unused hand loses its target, so no earlier placement remains for it.
        ik->rightHandObj = {};
    } else {
        placeHandTarget(ik->rightHandObj, setting.rightHandIKValue, setting.rightHandRotation);
        ik->leftHandObj = {};
    }
}
