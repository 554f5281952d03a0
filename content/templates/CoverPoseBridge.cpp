/*
 * Passes the camera's shoulder to AnimStates and that component's aiming and firing flags on to
 * the animator, doing nothing without AnimStates.
 */
#include "content/templates/CoverPoseBridge.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"

void CoverPoseBridge::onFrame() {
    AnimStates* states = find<AnimStates>();
    if (!states) return;
    const GlobalVars* vars = find<GlobalVars>();
    // Without a camera rig RHS keeps its last value; any shoulder but Left counts as right.
    if (const CameraRig* rig = vars && vars->cam ? vars->cam->find<CameraRig>() : nullptr)
        states->RHS = rig->shoulder != CameraRig::Shoulder::Left;
    engine::Animator* animator = find<engine::Animator>();
    if (!animator) return;
    animator->set("Aim", states->Aiming);
    animator->set("Fire", states->Firing);
}
