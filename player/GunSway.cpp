// The swing: how fast the view turned, scaled by the stance's gain and held within its limit,
// moves the weapon sideways and up in the sights; the weapon object follows the view's angles,
// rolls with the kicks while shooting and against the lean.
#include "player/GunSway.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

ENGINE_FIELDS(GunSway, swayAmount, dampSpeed, localSide, localRaise, zDamp, dzAiming, cameraObj)

namespace {
namespace mathf = engine::mathf;

float signedAngle(float degrees) { return mathf::deltaAngle(0.0f, degrees); }
}  // namespace

void GunSway::onStart() { takeLinks(); }

void GunSway::takeLinks() {
    engine::Camera* main = engine::Camera::main();
    if (!main) return;
    if (!CameraControlComponent) CameraControlComponent = main->find<PlayerCameraControl>();
    if (!cameraObj)
        if (engine::Transform* parent = main->transform().parent()) cameraObj = parent->object();
    if (!MouseLookComponent && cameraObj) MouseLookComponent = cameraObj->find<SmoothMouseLook>();
    engine::SceneObject* player = CameraControlComponent ? CameraControlComponent->playerObj.get() : nullptr;
    if (!player) return;
    if (!FPSWalkerComponent) FPSWalkerComponent = player->find<FPSRigidBodyWalker>();
    if (!IronsightsComponent) IronsightsComponent = player->find<Ironsights>();
    if (!FPSPlayerComponent) FPSPlayerComponent = player->find<FPSPlayer>();
    if (!InputComponent) InputComponent = player->find<InputControlFPS>();
}

void GunSway::onFrame() {
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (player && player->WeaponBehaviorComponent) WeaponBehaviorComponent = player->WeaponBehaviorComponent;
    const bool aimed = player && player->zoomed;
    swayVal = aimed ? swayAmount * 0.5f : swayAmount;
    const float dt = engine::frameTime();
    if (engine::timeScale() <= 0.0f || dt <= 0.0f || engine::smoothedFrameTime() <= 0.0f) return;
    const WeaponBehavior* w = WeaponBehaviorComponent.get();
    if (!w || !FPSWalkerComponent || !cameraObj) return;
    swingLimits(*w, aimed);
    swing(dt);
    turn(*w, dt);
}

// 2. Aimed the weapon swings least, running a little more, at the hip most.
void GunSway::swingLimits(const WeaponBehavior& w, bool aimed) {
    const bool running = FPSWalkerComponent->canRun;
    const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
    if (!running && aimed && !w.isMeleeWeapon() && !reloading) {
        swingAmt = 0.025f * swayVal * w.swayAmountZoomed;
        swingSpeed = 0.0001f * swayVal * w.swayAmountZoomed;
    } else if (!running) {
        swingAmt = 0.035f * swayVal * w.swayAmountUnzoomed;
        swingSpeed = 0.00015f * swayVal * w.swayAmountUnzoomed;
    } else {
        swingAmt = 0.02f * swayVal * w.swayAmountUnzoomed;
        swingSpeed = 0.000025f * swayVal * w.swayAmountUnzoomed;
    }
}

// 3.-5. The view's angles, and the swing from how far they moved since the frames before; a
// teleport leaves the swing as it was for a moment, dead-zone aiming swings by the look input.
void GunSway::swing(float dt) {
    const engine::Transform& view = cameraObj->transform();
    const bool worldYaw = !FPSPlayerComponent || FPSPlayerComponent->removePrefabRoot;
    const engine::Vector3 world = view.euler();
    const engine::Vector3 local = view.localEuler();
    float roll = local.z;
    if (engine::Camera* main = engine::Camera::main())
        roll = mathf::moveTowardsAngle(main->transform().localEuler().z, local.z, 0.0625f * dt);
    targetRotation = {world.x, worldYaw ? world.y : local.y, roll};

    const SmoothMouseLook* look = MouseLookComponent.get();
    const bool justMoved = look && engine::time() - look->playerMovedTime < 0.2f * engine::timeScale();
    if (!justMoved) {
        if (dzAiming) {
            const InputControlFPS* in = InputComponent.get();
            localSide = (in ? in->lookX : 0.0f) * -0.002f;
            localRaise = (in ? in->lookY : 0.0f) * -0.002f;
        } else {
            localRaise = swingSpeed / dt * mathf::deltaAngle(targetRotation2.x, targetRotation.x);
            localSide = -swingSpeed / dt * mathf::deltaAngle(targetRotation2.y, targetRotation.y);
        }
    }
    if (Ironsights* sights = IronsightsComponent.get()) {
        sights->side = std::clamp(localSide, -swingAmt, swingAmt);
        sights->raise = std::clamp(localRaise, -swingAmt, swingAmt);
    }
}

// 6.-7. The measured angles catch up; the roll follows the kick while shooting; the weapon object
// takes the view's angles with that roll, leaning against the walker's lean.
void GunSway::turn(const WeaponBehavior& w, float dt) {
    targetRotation2.x = mathf::smoothDampAngle(targetRotation2.x, targetRotation.x, pitchVel, dampSpeed, dt);
    targetRotation2.y = mathf::smoothDampAngle(targetRotation2.y, targetRotation.y, yawVel, dampSpeed, dt);
    zDamp = mathf::smoothDampAngle(zDamp, w.shooting ? w.randZkick : 0.0f, zDampVel, 0.075f, dt);
    const float roll = signedAngle(zDamp) + targetRotation.z - 10.0f * FPSWalkerComponent->leanPos;
    const engine::Quaternion angles = engine::Quaternion::fromEuler(targetRotation.x, targetRotation.y, roll);
    // The angles are the view's in the frame the look object turns in: the world, or the player's
    // own root while it is kept.
    const engine::Transform* root = cameraObj->transform().parent();
    const bool worldYaw = !FPSPlayerComponent || FPSPlayerComponent->removePrefabRoot;
    transform().setRotation(!worldYaw && root ? root->rotation() * angles : angles);
}
