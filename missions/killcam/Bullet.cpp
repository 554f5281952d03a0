/*
 * Flies one bullet from its launch place to a fixed point and handles the arrival once. Launch
 * stores the course and the kill event; from then on onFrame moves the bullet, measures what is
 * left and calls Arrive when the point is reached or passed. Arrive takes one of three ways: an
 * enemy model gets the shot, a launch without a kill event just ends, and otherwise the kill event
 * is raised, followed by the controller's arrival event, the win panel, the decals and the
 * ease-out. isEnemyShot is the latch shared by all three, so it marks a handled arrival whatever
 * was hit.
 */
#include "missions/killcam/Bullet.h"

#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "hud/GamePlayUIController.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/EnemyController.h"
#include "missions/killcam/GameEffectsController.h"
#include "services/util/GeneralScript.h"

ENGINE_METHODS(Bullet, DisableBulletFlare)
ENGINE_FIELDS(Bullet, isEnemyShot, shootingForce, direction, hitPoint, bulletReached, previousDistance, speedBoosted)

namespace {

// The comma expression registers the tag during static initialization, before Arrive compares
// against it; the constant exists to give that call a place to run.
const bool fleshTagDefined = (engine::Tags::define("Flesh"), true);

constexpr float kBulletClosest = 0.00001f;       // nearer than this, there is no direction to face
constexpr float kArrivalDistance = 0.5f;
constexpr float kBoostDistance = 10.0f;
constexpr float kBoost = 1.35f;
constexpr float kSpinDegreesPerSecond = 3000.0f;

// The component on `t`'s object or on the nearest object above it.
template <class T>
T* onOrAbove(engine::Transform& t) {
    // The walk starts at the hit object itself, so a component there wins over one on a parent.
    for (engine::Transform* at = &t; at; at = at->parent())
        if (T* found = at->object().find<T>()) return found;
    return nullptr;
}

}  // namespace

void Bullet::Launch(float force, engine::Ref<engine::Transform> hit, engine::Vector3 point,
                    std::shared_ptr<engine::EventList<>> killEvent) {
    const engine::Vector3 towards = point - transform().position();
    const float distance = towards.magnitude();
    // A point at the bullet's own place gives a zero direction instead of a division by zero. The
    // bullet then stays where it is and arrives on its next frame, being within 0.5 already.
    direction = distance < kBulletClosest ? engine::Vector3{} : towards / distance;
    isEnemyShot = false;
    hitTransform = hit;
    shootingForce = force;
    hitPoint = point;
    // Starts the comparison in onFrame. With 0 left here, the first frame's distance would look
    // like a growing one and count as an arrival.
    previousDistance = distance;
    if (killEvent) onKillEvent = std::move(killEvent);
}

void Bullet::DisableBulletFlare() {
    if (bulletFlare) bulletFlare->setActive(false);
}

void Bullet::onFrame() {
    engine::Transform& t = transform();
    // World space is needed because direction is a world vector while lookAt keeps turning the
    // bullet. At a time scale of 0.1, a force of 100 covers 10 units per real second.
    if (!bulletReached) t.translate(direction * (shootingForce * engine::frameTime()), engine::Space::World);
    if ((hitPoint - t.position()).magnitude() >= kBulletClosest) t.lookAt(hitPoint);
    // The spin runs on real time, so slow motion does not slow it: 3000 degrees a second is 50
    // degrees in a frame of 1/60 s.
    if (visualTransform)
        visualTransform->rotate(engine::Vector3::forward(), kSpinDegreesPerSecond * engine::unscaledFrameTime());

    const float d = (hitPoint - t.position()).magnitude();
    // The second test catches a bullet that steps over the arrival radius: from 0.55 before the
    // point to 0.6 beyond it, no frame is within 0.5, but 0.6 > 0.55.
    if ((d <= kArrivalDistance || d > previousDistance) && !isEnemyShot) {
        Arrive();
    } else if (d <= kBoostDistance && !speedBoosted) {
        // Applied once, since a repeat would compound each frame: 100 becomes 135 and stays there.
        shootingForce *= kBoost;
        speedBoosted = true;
    }
    previousDistance = d;
}

void Bullet::Arrive() {
    engine::Transform* hit = hitTransform.get();
    if (hit)
        if (GeneralScript* sequencer = onOrAbove<GeneralScript>(*hit)) sequencer->onDisableEvents.raise();
    if (hit)
        if (EnemyController* enemy = onOrAbove<EnemyController>(*hit)) {
            isEnemyShot = true;
            // The body is looked up on the hit object alone, so the reference can be empty.
            // bulletReached stays false on this way out, and the bullet flies on.
            enemy->OnEnemyShot(transform().forward(), engine::Ref<engine::RigidBody>(hit->object().find<engine::RigidBody>()));
            return;
        }
    // Without a kill event there is nothing more to deal: the arrival is handled once.
    if (!onKillEvent) {
        isEnemyShot = true;
        return;
    }

    BulletLaunchController* controller = BulletLaunchController::instance.get();
    bulletReached = true;
    if (visualTransform) visualTransform->object().setActive(false);
    const std::shared_ptr<engine::EventList<>> kill = onKillEvent;  // the listeners may drop ours
    // LaunchBullet added ShiftCameras behind the listeners already there, so the damage comes
    // first and the cameras cut afterwards.
    kill->raise();
    if (GameEffectsController* director = GameEffectsController::instance.get()) director->isMagAnimationPlaying = false;
    if (controller) controller->onsuccessfullyBulletReach.raise();
    engine::logInfo("win");
    if (GamePlayUIController* hub = GamePlayUIController::instance.find("win panel not shown")) hub->ShowWinGamePanel();
    BulletLaunchController::isBulletLaunched = false;
    isEnemyShot = true;
    if (controller && controller->bulletTraveSound) controller->bulletTraveSound->setEnabled(false);

    hit = hitTransform.get();  // the kill may have removed the hit object
    if (hit && hit->object().compareTag("Flesh") && bloodProjector) bloodProjector->setActive(true);
    if (wallBloodProjector && bloodProjector) {
        wallBloodProjector->transform().setPosition(bloodProjector->transform().position() - engine::Vector3::up());
        wallBloodProjector->transform().setRotation(bloodProjector->transform().rotation());
        wallBloodProjector->setActive(true);
    }
    if (hit) {
        // The bullet and its blood decal ride on the hit object from here on; the wall decal keeps
        // its own parent.
        transform().setParent(hit, true);
        if (bloodProjector) bloodProjector->transform().setParent(hit, true);
    }
    if (controller) {
        // The look-at shot rides on the bullet; the ease-out runs on the controller, which lives
        // for the scene, so a hit object switched off cannot leave the game in slow motion.
        if (object().activeInHierarchy()) startRoutine(controller->finalLookCam());
        if (GameEffectsController* director = GameEffectsController::instance.get())
            controller->startRoutine(director->PlaySimpleSlowMo(0.75f));
    }
    engine::logError("Bullet Hit");
    if (controller && controller->bulletTraveSound) engine::destroy(*controller->bulletTraveSound);
}
