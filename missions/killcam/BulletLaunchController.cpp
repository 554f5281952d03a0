/*
 * Sets up the final bullet's flight and supplies the steps that end it. LaunchBullet slows time,
 * hooks ShiftCameras onto the kill event, places and launches the bullet, then starts the camera
 * sequence and the sounds. The bullet later raises that event on arrival, which brings control
 * back to ShiftCameras, and then starts finalLookCam on itself. isBulletLaunched is static and
 * outlives the scene, so it is cleared at start and on an engine reset.
 */
#include "missions/killcam/BulletLaunchController.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "missions/killcam/Bullet.h"
#include "missions/killcam/BulletTimeController.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_FIELDS(BulletLaunchController, shootingForce, onsuccessfullyBulletReach, slowDownFactor, TimeToReachDestination)
ENGINE_METHODS(BulletLaunchController, IsSlowMoState, ActivateOtherCams, DisableDOF, PlayBloodEffect, ShiftCameras)

bool BulletLaunchController::isBulletLaunched = false;

ON_ENGINE_RESET([] { BulletLaunchController::isBulletLaunched = false; })

namespace {
constexpr float kDefaultSlowDown = 0.1f;
constexpr float kDefaultFlightSeconds = 4.0f;
constexpr float kTravelSoundDelay = 2.0f;
}  // namespace

void BulletLaunchController::onStart() {
    // A flight left mid-way in an earlier scene must not hold this one's slow motion.
    isBulletLaunched = false;
    // LaunchBullet divides by this factor and by the flight time, so zero would give an endless
    // speed and a negative value a backward one. Both are put right before a launch can use them.
    if (slowDownFactor <= 0.0f) {
        engine::logError(object().path() + ": slowDownFactor " + std::to_string(slowDownFactor) +
                         " is not above 0; the flight uses 0.1");
        slowDownFactor = kDefaultSlowDown;
    }
    if (TimeToReachDestination <= 0.0f) {
        engine::logError(object().path() + ": TimeToReachDestination " + std::to_string(TimeToReachDestination) +
                         " is not above 0; the flight takes 4 s");
        TimeToReachDestination = kDefaultFlightSeconds;
    }
}

void BulletLaunchController::LaunchBullet(engine::Ref<engine::Transform> bulletSpawnTransform,
                                          const engine::Hit& hitInfo,
                                          std::shared_ptr<engine::EventList<>> onKillEvent) {
    IsSlowMoState(true);
    // Added behind the listeners the caller registered, so the cut comes after the damage. The
    // path without a bullet raises the same event and cuts too.
    if (onKillEvent) onKillEvent->add(*this, &BulletLaunchController::ShiftCameras);
    Bullet* bullet = _bulletObject.get();
    if (!bullet) {
        // Nothing to fly: the kill is dealt at once, so the stage can still clear.
        engine::logError(object().path() + ": no bullet object; the final bullet kills at once");
        isBulletLaunched = false;
        // Normal time returns before the listeners run, because no arrival will follow to ease the
        // slow motion out.
        GameEffectsController::AdjustTime(1.0f);
        if (onKillEvent) onKillEvent->raise();
        return;
    }
    engine::Transform& t = bullet->transform();
    const engine::Vector3 from = bulletSpawnTransform ? bulletSpawnTransform->position() : t.position();
    if (bulletSpawnTransform) {
        t.setPosition(from);
        t.setRotation(bulletSpawnTransform->rotation());
    }
    bullet->object().setActive(true);
    // The flight is planned in real seconds but flown in game time, hence the division by the
    // scale: 40 units in 4 s is 10 a second, and at scale 0.1 that needs 100 per game second.
    shootingForce = (hitInfo.point - from).magnitude() / TimeToReachDestination * (1.0f / slowDownFactor);
    // The collider's own transform is preferred, since Arrive searches upward from it for the
    // enemy and the sequencer.
    engine::Ref<engine::Transform> hitTransform =
        hitInfo.collider ? engine::Ref<engine::Transform>(hitInfo.collider->transform()) : hitInfo.transform;
    // Launch reads the bullet's position for its direction, so the bullet must be placed first;
    // the sequence after it relies on the speed set here.
    bullet->Launch(shootingForce, hitTransform, hitInfo.point, onKillEvent);
    if (_bulletTimeController) _bulletTimeController->StartSequence(*bullet, hitInfo.point);
    startRoutine(TravelSound());
    if (mainCamera) mainCamera->setEnabled(false);
}

void BulletLaunchController::IsSlowMoState(bool status) {
    if (status) GameEffectsController::AdjustTime(slowDownFactor);
}

void BulletLaunchController::ActivateOtherCams(bool status) {
    if (mainCamera) mainCamera->setEnabled(status);
}

void BulletLaunchController::DisableDOF() {}

engine::Routine BulletLaunchController::TravelSound() {
    if (fireSound) fireSound->play();
    if (dropBaseSound) dropBaseSound->play();
    // Waits in real time; at scale 0.1, two game seconds would last 20 real ones.
    co_await engine::waitRealSeconds(kTravelSoundDelay);
    // Checked after the wait, because ShiftCameras may have destroyed the sound meanwhile.
    if (bulletTraveSound) bulletTraveSound->play();
}

void BulletLaunchController::ShiftCameras() {
    if (virtualCam) virtualCam->transform().root().object().setActive(false);
    if (virtualCamSecond) virtualCamSecond->object().setActive(true);
    if (finalCamPivot && virtualCam) {
        engine::Transform& pivot = finalCamPivot->transform();
        // Without a parent, the pivot holds the pose it is given below, whatever its old parent
        // does next.
        pivot.setParent(nullptr, true);
        pivot.setPosition(virtualCam->transform().position());
        pivot.setRotation(virtualCam->transform().rotation());
    }
    if (virtualMagCam) virtualMagCam->object().setActive(false);
    if (bulletTraveSound) engine::destroy(*bulletTraveSound);
}

void BulletLaunchController::PlayBloodEffect() {
    if (!bloodFx || !_bulletObject) return;
    bloodFx->transform().setPosition(_bulletObject->transform().position());
    bloodFx->play();
}

engine::Routine BulletLaunchController::finalLookCam() {
    const engine::Ref<BulletLaunchController> me = self();  // the routine runs on the bullet
    PlayBloodEffect();
    // The bullet hosts this routine, so it can outlast the controller; the reference then turns
    // empty and ends the loop.
    while (me) {
        if (virtualCamSecond && _bulletObject)
            virtualCamSecond->transform().lookAt(_bulletObject->transform().position());
        co_await engine::nextFrame();
    }
}
