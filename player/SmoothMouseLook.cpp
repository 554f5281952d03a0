/*
 * Turns look input and recoil into the view's yaw and pitch. onStart finds the player through the
 * camera below this object, and onFrame returns at once while the input or the player component is
 * missing. In a running frame the input and any excess recoil go into rotationX and rotationY,
 * which are then limited, made into quaternions and used to turn the transform. The level's colour
 * look-up takes a separate path: setUpFilter hands the picture over and schedules ApplyFilter to
 * build it.
 */
#include "player/SmoothMouseLook.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "services/settings/Setting.h"

// setUpFilter schedules ApplyFilter by its name as a string, so a rename has to change that string
// too.
ENGINE_METHODS(SmoothMouseLook, UpdateSensitivty, ApplyFilter)
ENGINE_FIELDS(SmoothMouseLook, sensitivity, sensitivityAmt, minimumX, maximumX, minimumY, maximumY, smoothSpeed,
              invertVerticalLook, ignoreInput, rotationX, rotationY, recoilX, recoilY, inputY, horizontalDelta,
              playerMovedTime, dzAiming, thirdPerson, InputComponent, playerObj, FPSPlayerComponent, cameraFilter)
ENGINE_EXECUTION_ORDER(SmoothMouseLook, -60)

namespace {

// A signed angle wrapped into [0, 360), then into (-180, 180].
float signedDelta(float degrees) {
    // The remainder keeps the sign of its input, so a negative one is first lifted by 360: -340
    // becomes 20, while 340 becomes -20.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

}  // namespace

// With the default yaw limits of -360 and 360 the remainder is already in range, so yaw starts
// over after a full turn instead of stopping.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    return engine::mathf::clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::onStart() {
    myTransform = transform();
    // The look object is the main camera's parent; the camera knows the player.
    if (PlayerCameraControl* camera = object().findInChildren<PlayerCameraControl>(true)) playerObj = camera->playerObj;
    if (playerObj) {
        InputComponent = playerObj->find<InputControlFPS>();
        FPSPlayerComponent = playerObj->find<FPSPlayer>();
    }
    if (!InputComponent || !FPSPlayerComponent)
        engine::logError(object().path() + ": the look finds no player below its camera; it stays still");

    // The rotation bits are added to the constraints already set, so a frozen position stays
    // frozen.
    if (engine::RigidBody* body = find<engine::RigidBody>())
        body->setConstraints(static_cast<std::uint8_t>(body->constraints() | engine::phys::FreezeRotation));

    // The base of every later turn is the parent's yaw and pitch as they stand at start, without
    // its roll.
    originalRotation = engine::Quaternion::identity();
    if (engine::Transform* parent = transform().parent()) {
        const engine::Vector3 angles = parent->euler();
        originalRotation = engine::Quaternion::fromEuler(angles.x, angles.y, 0.0f);
    }
    sensitivityAmt = sensitivity;  // the authored value: the stored one is read below
    engine::Input::setCursorVisible(false);
    setUpFilter();
    UpdateSensitivty();
}

void SmoothMouseLook::setUpFilter() {
    const MenueSelectionStats* selection = menueStats.get();
    const LevelDataFile* level = selection ? selection->selectedLevel.get() : nullptr;
    engine::LookupTableFilter* filter = cameraFilter.get();
    if (!filter) {
        engine::logError(object().path() + ": no colour filter is linked; the view plays without the level's colour look-up");
        return;
    }
    if (!level) {
        // A scene played without a level chosen in the menu (a test or a demo): nothing is wrong.
        engine::logInfo(object().path() + ": no level is selected; the view plays without the level's colour look-up");
        return;
    }
    filter->picture = level->Luttexture;
    filter->setBlend(level->Blend);
    callLater("ApplyFilter", 0.25f);
}

void SmoothMouseLook::ApplyFilter() {
    if (engine::LookupTableFilter* filter = cameraFilter.get()) filter->build();
}

void SmoothMouseLook::UpdateSensitivty() {
    // The settings screen owns the stored value and its rule (absent reads 2, kept within 0..5).
    sensitivity = Setting::StoredSensitivity();
    engine::logInfo("Sensitivity== " + engine::toText(sensitivity));
}

void SmoothMouseLook::onFrame() {
    const InputControlFPS* input = InputComponent.get();
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!input || !player) return;
    // Only the pitch is reset here; yaw, recoil and the object's pose keep their last values.
    if (player->IsDead() || ignoreInput) {
        rotationY = 0.0f;
        return;
    }
    const float scale = engine::timeScale();
    const float smoothedStep = engine::smoothedFrameTime();
    // Stopped time has to leave here, because the smoothing below divides by the scale.
    if (scale <= 0.0f || smoothedStep <= 0.0f) {
        engine::Input::setCursorLock(engine::CursorLock::None);
        engine::Input::setCursorVisible(true);
        return;
    }
    engine::Input::setCursorLock(engine::CursorLock::Locked);
    engine::Input::setCursorVisible(false);
    // Taken before the input is added, so horizontalDelta also counts yaw recoil folded in below.
    const float previousX = rotationX;

    const float turnX = input->lookX * sensitivityAmt * scale;
    const float turnY = input->lookY * sensitivityAmt * scale;
    if (!dzAiming) {
        rotationX += turnX;
        rotationY += invertVerticalLook ? -turnY : turnY;
    }
    // Recoil that would carry the view past the bound is folded into the angle itself.
    if (recoilY > maximumY - turnY) {
        rotationY += recoilY;
        recoilY = 0.0f;
    }
    if (recoilX > maximumX - turnX) {
        rotationX += recoilX;
        recoilX = 0.0f;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The pitch stops short of the vertical, so the view can never turn over.
    rotationY = engine::mathf::clamp(rotationY, minimumY, maximumY);

    inputY = rotationY + recoilY;
    xQuaternion = engine::Quaternion::angleAxis(rotationX + recoilX, engine::Vector3::up());
    yQuaternion = engine::Quaternion::angleAxis(rotationY + recoilY, engine::Vector3::left());
    horizontalDelta = signedDelta(rotationX - previousX);

    // The angles and quaternions above are up to date in third person too; only the pose is left
    // alone.
    if (thirdPerson) return;
    engine::Transform& look = transform();
    // Yaw comes before pitch, so the pitch turns about the already yawed sideways axis.
    const engine::Quaternion target = originalRotation * xQuaternion * yQuaternion;
    engine::Quaternion turned = target;
    // At 60 frames a second and full speed the fraction is 0.35 / 60 * 60 = 0.35. Dividing by the
    // scale cancels the shortened step, so the view follows equally fast in slow motion.
    if (engine::time() - playerMovedTime > 0.1f)
        turned = engine::Quaternion::slerp(look.rotation(), target,
                                           engine::mathf::clamp01(smoothSpeed * smoothedStep * 60.0f / scale));
    // The roll is dropped, whether it was in the old pose or came from blending two rotations.
    const engine::Vector3 angles = turned.eulerAngles();
    look.setRotation(engine::Quaternion::fromEuler(angles.x, angles.y, 0.0f));
}
