/*
 * Moves the character down frame by frame through three phases: free fall, glider and landing.
 * Each frame measures the height, opens the glider when it is low enough, smooths the input and
 * moves the body; with the glider open it then places the camera, turns the body and looks for the
 * landing. GliderOpened and LowerGroundDetected are one-way flags that keep the two transitions
 * from repeating. The movement itself does not stop at the landing.
 */
#include "modes/battleroyale/PlayerLanding.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "modes/battleroyale/DropCameras.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/SmoothMouseLook.h"

ENGINE_METHODS(PlayerLanding, ShowPopUp)
ENGINE_FIELDS(PlayerLanding, WindSound, PlayerLandingCamera, LandingSpeed, smoothInputSpeed, PlayerAnimatorController,
              GroundDetectionLayer, PlayerPositionUpdaterComponent, SmouthMouseLookComponent, MoveForwardSpeed,
              MoveLeftRightSpeed, ParaGliderOpenDistance, GliderOpened, GliderRotationSpeed, distance, followOffset,
              followSmoothSpeed, OnFallGroundDetectionRadius, OnGliderOpened, OnLowerGroundDetected,
              minimapPlayerTracker, minimapCameraTracker, AutoAimDownPopUp, GliderFactor, LowerGroundDetected)

void PlayerLanding::onStart() {
    if (WindSound) WindSound->play();
    // The orbit script has to sit on the same object as the camera; OpenGlider later switches it
    // off.
    if (PlayerLandingCamera) orbit = PlayerLandingCamera->object().find<SmoothRotateAroundTarget>();
}

void PlayerLanding::onFrame() {
    const float dt = engine::frameTime();
    engine::Transform& body = transform();
    const engine::Vector3 position = body.position();
    if (PlayerLandingCamera) {
        DirectionVector = position - PlayerLandingCamera->transform().position();
        // A zero vector has no direction, so the last rotation is kept when camera and character
        // coincide.
        if (DirectionVector.sqrMagnitude() > 0.0f) lookRotation = engine::Quaternion::lookRotation(DirectionVector);
    }

    engine::Hit ground;
    engine::Vector3 groundPoint;  // without a hit the ground counts as the world's origin
    if (engine::Physics::castRay(position, engine::Vector3::down(), ground, 5000.0f, {GroundDetectionLayer}))
        groundPoint = ground.point;
    // The ray goes straight down, so with a hit this length is the height. Without one it is the
    // distance to the origin: from (30, 40, 0) it gives 50.
    distance = (position - groundPoint).magnitude();

    const float yawInput = engine::Input::axis("Mouse X");
    // Set before the opening check, so the frame that opens the glider still moves with 1 and the
    // next one with 0.
    GliderFactor = GliderOpened ? 0 : 1;
    if (!GliderOpened && distance <= ParaGliderOpenDistance) OpenGlider();

    targetHorizontalInput = engine::Input::axis("Horizontal");
    targetVerticalInput = engine::Input::axis("Vertical");
    // At 60 frames a second and a speed of 5 the input covers 1/12 of its gap per frame. The clamp
    // keeps a long frame from overshooting the target.
    const float step = engine::clamp01(dt * smoothInputSpeed);
    horizontalInput += (targetHorizontalInput - horizontalInput) * step;
    verticalInput += (targetVerticalInput - verticalInput) * step;
    if (!GliderOpened && PlayerAnimatorController) {
        PlayerAnimatorController->set("Horizontal", horizontalInput);
        PlayerAnimatorController->set("Vertical", verticalInput);
    }

    // Any vertical input moves forward whichever its sign; in free fall it also speeds the descent.
    const float forward = std::fabs(verticalInput);
    // With full vertical input and a LandingSpeed of 20 the fall is 20 * (1 + 1) = 40 units/s.
    // Under the glider it is 10 * (1 + 0) = 10, so there the stick adds forward speed without
    // extra descent.
    body.setPosition(body.position() + body.forward() * (dt * MoveForwardSpeed * forward) -
                     engine::Vector3::up() * (dt * LandingSpeed * (1.0f + forward * static_cast<float>(GliderFactor))) +
                     body.right() * (dt * MoveLeftRightSpeed * horizontalInput));

    if (!GliderOpened) return;
    FollowWithCamera(dt, yawInput);
    if (!LowerGroundDetected && engine::Physics::anyInSphere(body.position(), OnFallGroundDetectionRadius)) Land();
}

void PlayerLanding::OpenGlider() {
    // The camera leaves its parent because FollowWithCamera steers it by itself from now on.
    if (PlayerLandingCamera) PlayerLandingCamera->transform().setParent(nullptr, true);
    // Halves the field itself, so this method must run once per fall; the GliderOpened check in
    // onFrame sees to that.
    LandingSpeed *= 0.5f;
    OnGliderOpened.raise();
    if (PlayerAnimatorController) PlayerAnimatorController->fire("OpenGlider");
    GliderOpened = true;
    if (WindSound) WindSound->stop();
    // Left on, the orbit script would compete with the chase camera for the same transform.
    if (orbit) orbit->setEnabled(false);
}

void PlayerLanding::FollowWithCamera(float dt, float yawInput) {
    engine::Transform& body = transform();
    if (PlayerLandingCamera) {
        engine::Transform& camera = PlayerLandingCamera->transform();
        camera.setRotation(engine::Quaternion::slerp(camera.rotation(), lookRotation, dt * 100.0f));
        // The offset turns with the body, so the camera stays behind the character when he changes
        // heading.
        const engine::Vector3 desired = body.position() + body.rotation() * followOffset;
        camera.setPosition(engine::Vector3::lerp(camera.position(), desired, engine::clamp01(followSmoothSpeed * dt)));
    }
    const float turn = yawInput * GliderRotationSpeed;
    if (turn != 0.0f) {
        // GliderRotationSpeed counts twice, as the angle aimed ahead and as the rate of approach.
        // With input 1 and speed 10 the aim is 10 degrees ahead and a 60 Hz frame covers a sixth
        // of it, about 100 degrees per second; doubling the speed turns about four times as fast.
        const engine::Quaternion towards = engine::Quaternion::fromEuler(0.0f, body.euler().y + turn, 0.0f);
        body.setRotation(engine::Quaternion::slerp(body.rotation(), towards, dt * GliderRotationSpeed));
    }
}

void PlayerLanding::Land() {
    // The flag goes up before the event is raised, and onFrame checks it before calling again.
    LowerGroundDetected = true;
    OnLowerGroundDetected.raise();
    if (PlayerPositionUpdaterComponent) PlayerPositionUpdaterComponent->UpdatePosition(engine::Ref<engine::Transform>(&transform()));
    if (minimapPlayerTracker) minimapPlayerTracker->setEnabled(true);
    if (minimapCameraTracker) minimapCameraTracker->setEnabled(true);
    if (SmouthMouseLookComponent) SmouthMouseLookComponent->setEnabled(true);
    callLater("ShowPopUp", 2.0f);
}

void PlayerLanding::ShowPopUp() {
    // The stored value outlives this object, so later landings return here.
    if (engine::Prefs::getInt("AutoDialoguePopUp") != 0) return;
    engine::Prefs::setInt("AutoDialoguePopUp", 1);
    if (AutoAimDownPopUp) AutoAimDownPopUp->setActive(true);
}
