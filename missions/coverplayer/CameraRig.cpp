#include "missions/coverplayer/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "missions/coverplayer/AnimStates.h"
#include "services/settings/Setting.h"

ENGINE_METHODS(CameraRig, UpdateSensitivity, SwitchShoulders)
ENGINE_FIELDS(CameraRig, target, autoTargetPlayer, wallLayers, shoulder, cameraSettings, input, movement, newX, newY,
              mainCamera, pivot)

namespace {
constexpr float cameraRigAimFollowSpeed = 10.0f;
constexpr float cameraRigNoDirection = 1e-8f;
}  // namespace

void CameraRig::onStart() {
    mainCamera = engine::Camera::main();
    pivot = transform().childCount() > 0 ? engine::Ref<engine::Transform>(&transform().child(0))
                                         : engine::Ref<engine::Transform>();
    if (!pivot) engine::logError(object().path() + ": the camera rig has no pivot; the look does not turn");
    UpdateSensitivity();
}

// The stored sensitivity as the first-person look reads it: absent, the settings' first value (a 0
// would freeze the rig until the settings screen had stored one); outside the slider's range or
// not a number, brought back into it.
void CameraRig::UpdateSensitivity() {
    const float value = Setting::StoredSensitivity();
    engine::logInfo("Sensitvity" + engine::toText(value));
    cameraSettings.mouseXSensitivity = value;
    cameraSettings.mouseYSensitivity = value;
}

void CameraRig::SwitchShoulders() { shoulder = shoulder == Shoulder::Left ? Shoulder::Right : Shoulder::Left; }

engine::Transform* CameraRig::CameraParent() const {
    const engine::Camera* camera = mainCamera.get();
    return camera ? camera->transform().parent() : nullptr;
}

void CameraRig::onFrame() {
    if (!target) return;
    const float dt = engine::frameTime();
    RotateCamera(dt);
    CheckWall(dt);
    CheckMeshRenderer();
    Zoom(dt);
    if (engine::Input::buttonPressed(input.switchShoulderButton)) {
        engine::logInfo("Switching Shoulders");
        SwitchShoulders();
    }
    const AnimStates* states = target->object().find<AnimStates>();
    movement.movementLerpSpeed =
        states && states->Aiming ? cameraRigAimFollowSpeed : cameraSettings.zoomCamrsShiftSpeed;
}

// The rig itself never turns with the player, so the yaw limits are limits of the view.
void CameraRig::RotateCamera(float dt) {
    CameraSettings& s = cameraSettings;
    newX += s.mouseXSensitivity * engine::Input::axis(input.verticalAxis);
    newY -= s.mouseYSensitivity * engine::Input::axis(input.horizontalAxis);
    newX = std::clamp(newX, s.minAngleX, std::max(s.minAngleX, s.maxAngleX));
    newY = std::clamp(newY, s.minAngle, std::max(s.minAngle, s.maxAngle));
    if (!pivot) return;
    const engine::Quaternion to = engine::Quaternion::fromEuler(newY, newX, 0.0f);
    pivot->setLocalRotation(engine::Quaternion::slerp(pivot->localRotation(), to, dt * s.rotationSpeed));
}

// A wall between the pivot and the camera's parent puts the parent in front of it at once; with
// none the parent eases back to the current shoulder's offset.
void CameraRig::CheckWall(float dt) {
    engine::Transform* holder = CameraParent();
    if (!holder || !pivot) return;
    const engine::Vector3 offset = shoulder == Shoulder::Left ? cameraSettings.camPositionOffsetLeft
                                                              : cameraSettings.camPositionOffsetRight;
    const engine::Vector3 from = pivot->position();
    engine::Vector3 towards = holder->position() - from;
    // Pulled onto the pivot by a wall at it: the wall is looked for towards the shoulder.
    if (towards.sqrMagnitude() <= cameraRigNoDirection && holder->parent())
        towards = holder->parent()->transformPoint(offset) - from;
    if (towards.sqrMagnitude() > cameraRigNoDirection) {
        const engine::Vector3 direction = towards.normalized();
        engine::Hit hit;
        engine::QueryOptions options;
        options.mask = wallLayers;
        const float reach = std::fabs(offset.z);
        if (engine::Physics::sweepSphere(from, cameraSettings.maxCheckDist, direction, hit, reach, options)) {
            holder->setPosition(from + direction * hit.distance);
            return;
        }
        // The sweep leaves out a wall its sphere already touches at the pivot; a ray still finds
        // it, and the camera's parent stays on the pivot's side of it.
        if (engine::Physics::castRay(from, direction, hit, reach, options)) {
            holder->setPosition(from + direction * std::max(hit.distance - cameraSettings.maxCheckDist, 0.0f));
            return;
        }
    }
    holder->setLocalPosition(
        engine::Vector3::lerp(holder->localPosition(), offset, engine::clamp01(dt * movement.movementLerpSpeed)));
}

// The player's renderers show only while the camera's parent is farther than the hiding distance
// from a point one unit above the player's origin.
void CameraRig::CheckMeshRenderer() {
    engine::Transform* holder = CameraParent();
    if (!holder || !target) return;
    const float distance = (holder->position() - (target->position() + target->up())).magnitude();
    const bool show = distance > cameraSettings.hideMeshWhenDistance;
    renderers.clear();
    target->object().findAllInChildren(renderers);
    for (engine::Renderer* r : renderers)
        if (r->enabled() != show) r->setEnabled(show);
    renderers.clear();
}

void CameraRig::Zoom(float dt) {
    engine::VirtualCamera* follow = cameraSettings.playerFollowVirtualCamera.get();
    if (!follow) return;
    const float wanted = engine::Input::button(input.aimButton) ? cameraSettings.zoomFieldOfView : cameraSettings.fieldOfView;
    follow->fieldOfView = engine::lerp(follow->fieldOfView, wanted, dt * cameraSettings.zoomSpeed);
    if (engine::Camera* ui = cameraSettings.UICamera.get()) ui->fieldOfView = follow->fieldOfView;
}

void CameraRig::onLateFrame() {
    if (target) {
        const float t = engine::clamp01(engine::frameTime() * movement.movementLerpSpeed);
        transform().setPosition(engine::Vector3::lerp(transform().position(), target->position(), t));
        return;
    }
    if (!autoTargetPlayer) return;
    if (engine::SceneObject* player = engine::findWithTag("Player")) target = engine::Ref<engine::Transform>(&player->transform());
}
