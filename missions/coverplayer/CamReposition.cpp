/*
 * Writes the camera offsets and shoulder that CameraRig's wall check reads when it places the
 * camera. onStart links the rig and its target's AnimStates, and onFrame copies the values across
 * once both links exist.
 */
#include "missions/coverplayer/CamReposition.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"

ENGINE_FIELDS(CamReposition, Ydefault, Zdefault, Yaim, Zaim, Cam_script, AS_script, recall)

void CamReposition::onStart() {
    Cam_script = find<CameraRig>();
    if (Cam_script && Cam_script->target) {
        AS_script = Cam_script->target->object().find<AnimStates>();
        recall = false;
    } else {
        recall = true;
    }
}

void CamReposition::onFrame() {
    // recall is never cleared, so this lookup repeats each frame and follows a changed target; a
    // link made at start stays as it was.
    if (recall && Cam_script && Cam_script->target) AS_script = Cam_script->target->object().find<AnimStates>();
    if (!AS_script || !Cam_script) return;
    const AnimStates& states = *AS_script;
    CameraRig::CameraSettings& settings = Cam_script->cameraSettings;
    const float y = states.Aiming ? Yaim : Ydefault;
    const float z = states.Aiming ? Zaim : Zdefault;
    // Both shoulders get the same height and distance; x is left alone, as it holds each side's
    // own offset.
    settings.camPositionOffsetRight.y = settings.camPositionOffsetLeft.y = y;
    settings.camPositionOffsetRight.z = settings.camPositionOffsetLeft.z = z;
    if (!states.InCover) return;
    // In cover the camera looks past the side the player moves to.
    if (states.Direction > 0.0f)
        Cam_script->shoulder = CameraRig::Shoulder::Right;
    else if (states.Direction < 0.0f)
        Cam_script->shoulder = CameraRig::Shoulder::Left;
}
