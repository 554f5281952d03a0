#include "missions/coverplayer/WeaponControl.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "missions/coverplayer/AnimStates.h"

ENGINE_METHODS(WeaponControl, SwitchWeapon)
ENGINE_FIELDS(WeaponControl, AS_Script, anim, CurrentSlot, CurrentGun, reloadCancelsZoom)
ENGINE_EXECUTION_ORDER(WeaponControl, -20)

void WeaponControl::onWake() {
    AS_Script = find<AnimStates>();
    anim = find<engine::Animator>();
}

void WeaponControl::SwitchWeapon(int changeValue) {
    if (AS_Script && AS_Script->Aiming) return;
    CurrentSlot = CurrentSlot == 0 && changeValue == -1 ? 1 : CurrentSlot + changeValue;
    if (anim) anim->fire("SwitchWeapon");
}
