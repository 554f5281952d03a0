/*
 * Flies the kill camera's bullet to a fixed hit point in slow motion, switching cameras, zooming
 * and playing sounds on the way. InstantiateBulletMotion is the main routine: it starts the side
 * routines and moves the bullet frame by frame. Near the target it starts WaitBeforeHit, which
 * changes `beforeHitSlowDown`; the flight loop turns that factor into the time scale through
 * IsSlowMoState. Movement follows scaled time, while the zoom and the slow-down run on real time
 * so that they don't slow themselves.
 */
#include "missions/killcam/SlowMoBulletController.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "missions/killcam/BulletCameraAnimation.h"

ENGINE_METHODS(SlowMoBulletController, ActivateOtherCams, IsSlowMoState, PlayMuzzleFlash, LevelUP, Reset)
ENGINE_FIELDS(SlowMoBulletController, bulletOrigin, bulletMesh, bulletCam, weaponCam, mainCamera, bulletWeaponCamera,
              jhatkaControllerSpeed, bulletSpeed, bulletAnimation, bloodFx, muzzleFlash, slowDownFactor, reductionFactor,
              bulletSlowDistanceBeforeHit, beforeHitSlowDown, finalTextAnimation, depthZoomIni, depthZoomFin,
              zoomScaleTime, bulletTraveSound, fireSound, finalHitSound, dropBaseSound, bulletInteracted, moveFactor,
              finalHitCamInitiated)

namespace {
constexpr float slowMoBulletReach = 0.03f;        // at the hit
constexpr float slowMoBulletSlowestSpin = 2.0f;   // degrees a frame
constexpr float slowMoBulletFastestSpin = 10.0f;
constexpr float slowMoBulletNearSpinShare = 0.25f;
constexpr float slowMoBulletTopSpeed = 4879.0f;
constexpr float slowMoBulletDeepestSlowDown = 0.075f;
constexpr float slowMoBulletFastestAfterHit = 3.0f;
constexpr float slowMoBulletRecoveryRate = 1.0f / 0.5f;  // per real second
constexpr float slowMoBulletGlideDelay = 2.0f;           // real seconds
constexpr float slowMoBulletSoundFade = 0.05f;           // volume a frame

void slowMoBulletSetCamera(const engine::Ref<engine::Camera>& camera, bool active) {
    if (camera) camera->object().setActive(active);
}
}  // namespace

// Kept from the start, so ActivateOtherCams can switch the same camera on again after the flight
// has turned it off.
void SlowMoBulletController::onStart() { mainCamera = engine::Camera::main(); }

// The two pairs are always set to opposite states: true shows the player's view, false the
// bullet's.
void SlowMoBulletController::ActivateOtherCams(bool activeState) {
    slowMoBulletSetCamera(weaponCam, activeState);
    slowMoBulletSetCamera(mainCamera, activeState);
    slowMoBulletSetCamera(bulletWeaponCamera, !activeState);
    slowMoBulletSetCamera(bulletCam, !activeState);
}

void SlowMoBulletController::IsSlowMoState(bool status) {
    if (!status) return;
    // The fixed step is derived from the scale just set, so the order matters. With factors 0.1
    // and 1, the scale is 0.1 and the step 0.002.
    engine::setTimeScale(slowDownFactor * beforeHitSlowDown);
    engine::setFixedStep(engine::timeScale() * 0.02f);
}

void SlowMoBulletController::PlayMuzzleFlash(engine::Vector3 /*targetPosition*/) {
    if (!muzzleFlash) return;
    // Detached first, the flash stays where it is placed here, however its old parent moves
    // afterwards.
    muzzleFlash->transform().setParent(nullptr, true);
    muzzleFlash->transform().setPositionAndRotation(transform().position(), transform().rotation());
    muzzleFlash->play();
}

void SlowMoBulletController::LevelUP() {
    if (finalTextAnimation) finalTextAnimation->fire("LevelUp");
}

void SlowMoBulletController::Reset() {
    ActivateOtherCams(true);
    ShowBullet(false);
}

void SlowMoBulletController::ShowBullet(bool shown) {
    if (!bulletMesh) return;
    // Only the renderer is switched; the mesh object stays active and can still be turned.
    if (engine::MeshRenderer* renderer = bulletMesh->object().find<engine::MeshRenderer>()) renderer->setEnabled(shown);
}

engine::Routine SlowMoBulletController::InstantiateBulletMotion(engine::Hit hit, engine::Ref<engine::SceneObject> /*weapon*/) {
    // The point is copied, so the bullet keeps its goal even if the target moves. The hit object
    // is held as a Ref and tested again at the end, since it may be destroyed during the flight.
    const engine::Vector3 point = hit.point;
    const engine::Ref<engine::SceneObject> hitObject = hit.collider ? engine::Ref<engine::SceneObject>(&hit.collider->object())
                                                                    : engine::Ref<engine::SceneObject>();
    if (fireSound) fireSound->play();
    if (dropBaseSound) dropBaseSound->play();
    startRoutine(TravelSound());
    ActivateOtherCams(false);
    startRoutine(Zoom());
    if (bulletAnimation) {
        bulletAnimation->target = point;
        bulletAnimation->setEnabled(true);
    }
    ShowBullet(true);
    moveFactor = bulletSpeed;
    // This frame's time already ran at the old scale: the flight moves from the next one on.
    IsSlowMoState(true);
    co_await engine::nextFrame();

    while (bulletOrigin) {
        // Repeated in each pass because WaitBeforeHit keeps changing the factor, and this loop is
        // what carries it over to the time scale.
        IsSlowMoState(true);
        engine::Transform& flying = *bulletOrigin;
        // Tested before the move, so an arrival is noticed one pass later: a bullet 0.5 away with
        // a step of 0.6 lands on the point now and counts as a hit in the next pass.
        if ((flying.position() - point).magnitude() <= slowMoBulletReach) bulletInteracted = true;
        const engine::Vector3 to = point - flying.position();
        const float step = moveFactor * engine::frameTime();
        // A step that would overshoot ends exactly on the point; otherwise a fast bullet could
        // jump back and forth across it without coming within reach.
        flying.setPosition(to.magnitude() <= step ? point : flying.position() + to.normalized() * step);
        // Skipped on arrival, when there is no direction left to look in.
        if ((point - flying.position()).sqrMagnitude() > 0.0f) flying.lookAt(point);
        // Degrees a frame, not scaled by time: a speed of 5 turns 5, a speed of 40 is held to 10,
        // and near the target that 10 becomes 2.5.
        float spin = std::clamp(moveFactor, slowMoBulletSlowestSpin, slowMoBulletFastestSpin);
        // Speed compounds until the bullet is near: 10 with a `reductionFactor` of 0.5 and a frame
        // of 0.01 s becomes 10.05.
        if (!finalHitCamInitiated) moveFactor += moveFactor * reductionFactor * engine::frameTime();
        co_await engine::nextFrame();

        if (finalHitCamInitiated) {
            spin *= slowMoBulletNearSpinShare;
        } else if (bulletOrigin && (bulletOrigin->position() - point).magnitude() <= bulletSlowDistanceBeforeHit) {
            finalHitCamInitiated = true;
            startRoutine(WaitBeforeHit());
            if (bulletAnimation) ++bulletAnimation->curretNode;
            spin *= slowMoBulletNearSpinShare;
        }
        if (bulletMesh) bulletMesh->rotate({0.0f, 0.0f, spin}, engine::Space::Self);
        if (!bulletInteracted) continue;

        if (bloodFx) {
            bloodFx->transform().setPosition(point);
            bloodFx->play();
        }
        if (finalHitSound) finalHitSound->play();
        if (bulletTraveSound) bulletTraveSound->stop();
        ShowBullet(false);
        startRoutine(FadeFlightSound());
        if (dropBaseSound) dropBaseSound->play();
        // Attached to the struck object, this object follows it as it moves.
        if (hitObject) transform().setParent(&hitObject->transform(), true);
        co_await engine::nextFrame();
        co_return;
    }
}

engine::Routine SlowMoBulletController::TravelSound() {
    co_await engine::waitRealSeconds(2.0f);
    if (bulletTraveSound) bulletTraveSound->play();
}

// The lens closes in from the start's field of view to the near one and opens again, at one rate.
engine::Routine SlowMoBulletController::Zoom() {
    if (!bulletCam || zoomScaleTime <= 0.0f) co_return;
    // Going from 60 to 20 in 2 s gives 20 a second, so closing in and opening again take about 2 s
    // each. The check above keeps a zero time from reaching this division.
    const float rate = static_cast<float>(depthZoomIni - depthZoomFin) / zoomScaleTime;
    while (bulletCam && bulletCam->fieldOfView > static_cast<float>(depthZoomFin)) {
        bulletCam->fieldOfView -= rate * engine::unscaledFrameTime();
        co_await engine::nextFrame();
    }
    while (bulletCam && bulletCam->fieldOfView < static_cast<float>(depthZoomIni)) {
        bulletCam->fieldOfView += rate * engine::unscaledFrameTime();
        co_await engine::nextFrame();
    }
}

// Time slows further just before the hit, the camera glides to its pre-hit place two seconds
// later, and time speeds up again to three times the flight's scale.
engine::Routine SlowMoBulletController::WaitBeforeHit() {
    moveFactor = std::clamp(moveFactor, 0.0f, slowMoBulletTopSpeed);
    engine::logError(engine::toText(moveFactor));
    // The last step may end slightly below 0.075. With `jhatkaControllerSpeed` at 1, falling from
    // 1 takes about 0.93 real seconds.
    while (beforeHitSlowDown > slowMoBulletDeepestSlowDown) {
        beforeHitSlowDown -= jhatkaControllerSpeed * engine::unscaledFrameTime();
        co_await engine::nextFrame();
    }
    co_await engine::waitRealSeconds(slowMoBulletGlideDelay);
    if (bulletAnimation) bulletAnimation->startRoutine(bulletAnimation->InitiateFinalCameraMOtion());
    // At 2 per real second, the climb from 0.075 to 3 takes about 1.5 s. It affects the time scale
    // only while the flight loop is still running.
    while (beforeHitSlowDown <= slowMoBulletFastestAfterHit) {
        beforeHitSlowDown += slowMoBulletRecoveryRate * engine::unscaledFrameTime();
        co_await engine::nextFrame();
    }
}

// A volume clamped at 0 would never drop below it: the fade ends when it reaches 0.
engine::Routine SlowMoBulletController::FadeFlightSound() {
    while (bulletTraveSound && bulletTraveSound->volume() > 0.0f) {
        // From full volume the fade takes about 20 frames.
        bulletTraveSound->setVolume(bulletTraveSound->volume() - slowMoBulletSoundFade);
        co_await engine::nextFrame();
    }
}
