/*
 * Runs the camera side of a kill-camera bullet flight. StartSequence picks a track setup, hangs a
 * copy of its track on the bullet and hands that track to a copied dolly, with a speed matched to
 * the flight. onFrame then measures the bullet's distance to the target and, once it is close
 * enough and has a hit enemy, removes both copies and sets the slow time scale. activeBullet and
 * isLastCameraActive link the two: without a bullet, or after the switch, onFrame does nothing.
 */
#include "missions/killcam/BulletTimeController.h"

#include <cstdint>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "missions/killcam/Bullet.h"
#include "missions/killcam/CameraCartController.h"
#include "missions/killcam/CameraPathController.h"
#include "missions/killcam/TimeScaleController.h"
#include "missions/killcam/VirtualCamInstance.h"

ENGINE_FIELDS(BulletTimeController, isTestingBullet, testingBulletIndex, distanceToChangeCamera, isLastCameraActive,
              selectedTrackingSetup)

namespace {
constexpr const char* kTrackKey = "BulletTrack";
constexpr float kTargetClosest = 0.00001f;
}  // namespace

void BulletTimeController::onWake() {
    if (!timeScaleController) timeScaleController = find<TimeScaleController>();
}

int BulletTimeController::GetDistinguishedTrack() {
    const auto count = static_cast<std::int64_t>(bulletTackingSetup.size());
    if (count == 0) return -1;
    // The stored value may be anything: on 64 bits, with a remainder that is never negative.
    const std::int64_t stored = engine::Prefs::getInt(kTrackKey, 0);
    // Steps on by one and wraps: with 3 setups a stored 0 gives 1 and 2 gives 0, while a stored -5
    // gives -4 % 3 = -1 and then 2. With nothing stored yet, the default 0 makes setup 1 the first
    // one, or 0 when it is the only one.
    const std::int64_t next = (((stored + 1) % count) + count) % count;
    engine::Prefs::setInt(kTrackKey, static_cast<std::int32_t>(next));
    // The rotation has already been saved, so it moves on in testing mode too.
    if (!isTestingBullet) return static_cast<int>(next);
    if (testingBulletIndex >= 0 && testingBulletIndex < count) return testingBulletIndex;
    engine::logError(object().path() + ": testingBulletIndex " + std::to_string(testingBulletIndex) +
                     " names no track setup of " + std::to_string(count) + "; setup " + std::to_string(next) +
                     " is used");
    return static_cast<int>(next);
}

void BulletTimeController::StartSequence(Bullet& bullet, engine::Vector3 target) {
    // Cleared before any early return, so a sequence without a setup leaves onFrame no bullet to
    // follow.
    trackInstance = {};
    dollyInstance = {};
    activeBullet = {};
    targetPosition = {};
    isLastCameraActive = false;

    const int index = GetDistinguishedTrack();
    selectedTrackingSetup = index;
    if (index < 0) {
        engine::logError(object().path() + ": no bullet track setups; the bullet flies without a camera track");
        return;
    }
    const BulletTrackingSetup& setup = bulletTackingSetup[static_cast<size_t>(index)];
    if (index == 1) bullet.DisableBulletFlare();
    activeBullet = bullet;
    targetPosition = target;

    // The template's pose is an offset from the bullet: the copy rides on it.
    engine::SplineTrack* path = setup.avaliableTrack ? setup.avaliableTrack->path.get() : nullptr;
    if (path) {
        const engine::Transform& pose = path->transform();
        if (engine::Ref<engine::SceneObject> copy = engine::create(path->object(), &bullet.transform(), false)) {
            copy->transform().setLocalPosition(pose.position());
            copy->transform().setLocalRotation(pose.rotation());
            copy->setActive(true);
            trackInstance = copy->find<engine::SplineTrack>();
        }
    }
    if (setup.avaliableDolly)
        if (engine::Ref<engine::SceneObject> copy = engine::create(setup.avaliableDolly->object())) {
            copy->setActive(true);
            dollyInstance = copy->find<CameraCartController>();
        }
    if (cameraBrain) cameraBrain->object().setActive(true);

    // The dolly must cover its track in the time the bullet needs: speed 50, track length 20 and
    // distance 100 give 10, so both take 2 seconds. A missing track or a target almost at the
    // bullet gives 0, which InitDolly takes as keeping the cart's own speed.
    const float distance = (target - bullet.transform().position()).magnitude();
    const float speed = trackInstance && distance >= kTargetClosest
                            ? bullet.GetBulletSpeed() * trackInstance->length() / distance
                            : 0.0f;
    if (dollyInstance) dollyInstance->InitDolly(trackInstance, bullet.transform(), speed);
}

void BulletTimeController::onFrame() {
    Bullet* bullet = activeBullet.get();
    if (!bullet || isLastCameraActive) return;
    if ((targetPosition - bullet->transform().position()).magnitude() >= distanceToChangeCamera) return;
    // Set before the enemy check, so a bullet without a hit enemy at this moment gets no second
    // try in this sequence.
    isLastCameraActive = true;
    if (!bullet->GetHitEnemyTransform()) return;
    if (trackInstance) engine::destroy(trackInstance->object());
    if (dollyInstance) engine::destroy(dollyInstance->object());
    if (timeScaleController) engine::setTimeScale(timeScaleController->slowTimeScale);
    if (VirtualCamInstance* follow = VirtualCamInstance::instance.get())
        if (follow->virtualCam) {
            follow->virtualCam->noiseAmplitudeGain = 0.0f;
            follow->virtualCam->noiseFrequencyGain = 0.0f;
        }
}
