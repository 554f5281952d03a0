#include "missions/coverplayer/LookSmoothly.h"

#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "missions/coverplayer/CameraRig.h"

ENGINE_FIELDS(LookSmoothly, changeLookUp, offsetLookAt, lookTranform, lookSpeed, lookDirection, camerarig, rotationSpeed,
              mouseXSensitivity, mouseYSensitivity)

void LookSmoothly::onStart() {
    CameraRig* rig = camerarig.get();
    if (!rig) return;
    rig->cameraSettings.rotationSpeed = rotationSpeed;
    rig->cameraSettings.mouseXSensitivity = mouseXSensitivity;
    rig->cameraSettings.mouseYSensitivity = mouseYSensitivity;
}

// A target on the object's own position (or straight above it, when turning about the vertical
// axis only) gives no direction: the rotation stays.
void LookSmoothly::onFrame() {
    if (!lookTranform) return;
    lookDirection = lookTranform->position() + (changeLookUp ? offsetLookAt : engine::Vector3::zero()) - transform().position();
    if (changeLookUp) lookDirection.y = 0.0f;
    if (lookDirection.sqrMagnitude() < 1e-10f) return;
    transform().setRotation(engine::Quaternion::slerp(transform().rotation(), engine::Quaternion::lookRotation(lookDirection),
                                                      engine::frameTime() * lookSpeed));
}
