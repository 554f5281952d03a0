#include "content/templates/CoverPoseBridge.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "missions/coverplayer/AnimStates.h"

void CoverPoseBridge::onFrame() {
    const AnimStates* states = find<AnimStates>();
    engine::Animator* animator = find<engine::Animator>();
    if (!states || !animator) return;
    animator->set("Aim", states->Aiming);
    animator->set("Fire", states->Firing);
}
