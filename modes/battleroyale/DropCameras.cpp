/*
 * Moves the drop-in cameras, fades sky labels and sets draw distances, each in a component that
 * works without the others. The cameras compute a wanted pose from their target every frame and
 * close part of the gap to it, scaled by the frame time. The label fader measures the player's
 * height with a ray and turns it into an opacity. The culling component copies its distance table
 * to a camera, either each frame or only when a camera is handed over. A missing target, player or
 * camera makes the per-frame work do nothing.
 */
#include "modes/battleroyale/DropCameras.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(SmoothRotateAroundTarget, target, rotationSpeed, distance, smoothTime, InitialHeight, DistanceSmoothSpeed)
ENGINE_FIELDS(FollowCam, target, followDistance, followHeight, followSpeed)
ENGINE_FIELDS(PlayerFollowScript, followTransform, offset, timeCount)
ENGINE_FIELDS(RegionTagFader, player, fadeStartDistance, fadeThresholdDistance, textMesh, fadeAmount, distance)
ENGINE_METHODS(layercullingsystem, SetCamera)
ENGINE_FIELDS(layercullingsystem, useUpdate, mainCamera)

void SmoothRotateAroundTarget::onWake() {
    // Set before the target check, so the frame rate target applies even when nothing is assigned.
    engine::Screen::setFrameRateTarget(60);
    if (!target) {
        engine::logError("No target assigned to rotate around.");
        return;
    }
    currentRotation = {0.0f, InitialHeight};
}

void SmoothRotateAroundTarget::onFrame() {
    if (!target) return;
    const float dt = engine::frameTime();
    // The goal is the current angle plus this frame's input, so the orbit eases out once the input
    // stops. rotationVelocity carries the smoothing speed from frame to frame and must not be
    // reset in between.
    const float yawTarget = currentRotation.x + engine::Input::axis("Mouse X") * rotationSpeed;
    const float pitchTarget = engine::clamp(currentRotation.y - engine::Input::axis("Mouse Y") * rotationSpeed, -90.0f, 90.0f);
    currentRotation.x = engine::smoothDamp(currentRotation.x, yawTarget, rotationVelocity.x, smoothTime, dt);
    currentRotation.y = engine::smoothDamp(currentRotation.y, pitchTarget, rotationVelocity.y, smoothTime, dt);
    // The target's own yaw is added, so the camera swings round with the character and the stored
    // yaw stays an offset to its facing.
    const engine::Quaternion around =
        engine::Quaternion::fromEuler(currentRotation.y, currentRotation.x + target->euler().y, 0.0f);
    const engine::Vector3 desired = target->position() + around * engine::Vector3{0.0f, 0.0f, -distance};
    engine::Transform& t = transform();
    // At 60 frames a second and a speed of 20 this closes a third of the gap per frame. The clamp
    // keeps frames longer than 0.05 s from overshooting.
    t.setPosition(engine::Vector3::lerp(t.position(), desired, engine::clamp01(dt * DistanceSmoothSpeed)));
    // Aimed after the move, since the direction depends on the new position.
    t.lookAt(*target);
}

void FollowCam::onLateFrame() {
    if (!target) return;
    // The offset turns with the target's full rotation, so pitch and roll move the camera as well
    // as yaw.
    const engine::Vector3 desired = target->position() + target->rotation() * engine::Vector3{0.0f, followHeight, -followDistance};
    engine::Transform& t = transform();
    t.setPosition(engine::Vector3::lerp(t.position(), desired, engine::clamp01(followSpeed * engine::frameTime())));
    t.lookAt(*target);
}

void PlayerFollowScript::onStart() {
    // Takes the rotation over at once, so the first frames do not show a turn from the scene's
    // pose.
    if (followTransform) transform().setRotation(followTransform->rotation());
}

void PlayerFollowScript::onFrame() {
    if (!followTransform) return;
    engine::Transform& t = transform();
    // Only the rotation lags: a timeCount of 2 and a frame of 0.02 s turn it by 0.04 of the rest.
    // The position follows exactly, with the offset along the world's axes.
    t.setRotation(engine::Quaternion::slerp(t.rotation(), followTransform->rotation(), timeCount * engine::frameTime()));
    t.setPosition(followTransform->position() + offset);
}

void RegionTagFader::onStart() { SetAlpha(1.0f); }

void RegionTagFader::onFrame() {
    if (!player) return;
    const engine::Vector3 from = player->position();
    engine::Hit ground;
    engine::Vector3 groundPoint;  // without a hit the ground counts as the world's origin
    // The ray runs along this object's own down direction, not the world's, so tilting the label
    // changes what is measured.
    if (engine::Physics::castRay(from, -transform().up(), ground, 5000.0f, {GroundDetectionLayer})) groundPoint = ground.point;
    distance = (from - groundPoint).magnitude();
    if (distance > fadeStartDistance) {
        SetAlpha(1.0f);
        return;
    }
    // With the defaults 50 and 5, a distance of 27.5 gives 22.5 / 45 = 0.5. Equal distances would
    // divide by zero and count as fully faded instead.
    fadeAmount = fadeStartDistance != fadeThresholdDistance
                     ? engine::clamp01((distance - fadeThresholdDistance) / (fadeStartDistance - fadeThresholdDistance))
                     : 0.0f;
    SetAlpha(fadeAmount);
    engine::logError([] { return std::string("Adjusting Fade Amount "); });
    // Nothing here switches the object on again, so the fade-out is final unless other code does
    // so.
    if (fadeAmount <= 0.0f) object().setActive(false);
}

void RegionTagFader::SetAlpha(float alpha) {
    // Changes the opacity alone and leaves each text's colour as it was.
    for (const auto& text : textMesh)
        if (text) text->color.a = alpha;
}

void layercullingsystem::SetCamera(engine::Ref<engine::Camera> Cam) {
    mainCamera = Cam;
    Apply();
}

void layercullingsystem::onFrame() {
    // Copying every frame lets changes to the distances take effect while running; with useUpdate
    // off, they reach the camera only through SetCamera.
    if (useUpdate) Apply();
}

void layercullingsystem::Apply() {
    if (mainCamera) mainCamera->layerCullDistances = distances;
}
