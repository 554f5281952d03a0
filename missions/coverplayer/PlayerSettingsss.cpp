/*
 * Hands a level's camera limits and start view to the camera rig. The limits are written at once
 * on enabling, while the view follows through a delayed call by name; the second component sets
 * its view directly at start. Both go through one helper.
 */
#include "missions/coverplayer/PlayerSettingsss.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "missions/coverplayer/CameraRig.h"

ENGINE_METHODS(PlayerSettingsss, SetCameraRotation)
ENGINE_FIELDS(PlayerSettingsss, ChangeRotTo_Target, cameraRigComponent, startingCameraRotation, XRotation,
              minCamAngle, maxCamAngle, minCamAngleY, maxCamAngleY)
ENGINE_FIELDS(MPlayerSettings, cameraRigComponent, startingCameraRotation, XRotation)

namespace {
constexpr float playerSettingsViewDelay = 0.2f;

// The view has two parts: newX takes the yaw, and the rig's transform takes the full rotation.
void playerSettingsStartView(CameraRig& rig, float yaw, engine::Vector3 rotation) {
    rig.newX = yaw;
    rig.transform().setRotation(engine::Quaternion::fromEuler(rotation));
}
}  // namespace

void PlayerSettingsss::onEnable() {
    if (CameraRig* rig = cameraRigComponent.get()) {
        CameraRig::CameraSettings& settings = rig->cameraSettings;
        // The names cross over here: the fields ending in Y fill minAngle and maxAngle, and the
        // plain ones fill the X pair.
        settings.minAngle = minCamAngleY;
        settings.maxAngle = maxCamAngleY;
        settings.minAngleX = minCamAngle;
        settings.maxAngleX = maxCamAngle;
    }
    engine::logError("~~~~~~~~~~~~~Camera Setting Changed~~~~~~~~~~");
    // The method is found by its name, so renaming it means changing this string too.
    callLater("SetCameraRotation", playerSettingsViewDelay);
}

void PlayerSettingsss::SetCameraRotation() {
    // Clearing ChangeRotTo_Target keeps the current view, though the limits from onEnable still
    // apply.
    if (ChangeRotTo_Target && cameraRigComponent)
        playerSettingsStartView(*cameraRigComponent, XRotation, startingCameraRotation);
    engine::logError("Camera Changes custom");
}

void MPlayerSettings::onStart() {
    if (cameraRigComponent) playerSettingsStartView(*cameraRigComponent, XRotation, startingCameraRotation);
}
