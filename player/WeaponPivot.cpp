#include "player/WeaponPivot.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

ENGINE_METHODS(WeaponPivot, PlayJumpAnim, PlayLandAnim)
ENGINE_FIELDS(WeaponPivot, FPSWalkerComponent, animator, animOffsetTarg)

void WeaponPivot::onStart() {
    if (!animator) animator = find<engine::Animator>();
    if (!FPSWalkerComponent && FPSPlayer::instance) FPSWalkerComponent = FPSPlayer::instance->find<FPSRigidBodyWalker>();
}

void WeaponPivot::PlayJumpAnim() { play("WeaponJump"); }

void WeaponPivot::PlayLandAnim() { play("WeaponLand"); }

void WeaponPivot::play(const char* trigger) {
    if (!FPSWalkerComponent || !FPSWalkerComponent->jumpingAnims || !animator) return;
    animator->fire(trigger);
}
