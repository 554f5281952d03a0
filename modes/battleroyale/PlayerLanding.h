#pragma once
// The falling character of the drop-in: a steerable free fall at `LandingSpeed`, the glider opening
// `ParaGliderOpenDistance` above the ground (half the descent, a chase camera, turning on the look
// axis), and the landing once any collider comes within `OnFallGroundDetectionRadius` of the
// gliding character, which hands the first-person player over to the landing spot.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/tags.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class SceneObject;
}  // namespace engine
class PlayerPositinUpdater;
class SmoothMouseLook;

class PlayerLanding : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerLanding, engine::Behaviour)

public:
    // The one-time tip after the first landing of the app's life ("AutoDialoguePopUp").
    void ShowPopUp();

    // Scene data
    engine::Ref<engine::AudioSource> WindSound;       // plays during the free fall
    engine::Ref<engine::Camera> PlayerLandingCamera;  // camera of the drop, carries the orbit script
    float LandingSpeed = 20.0f;                       // descent, units/s; halved when the glider opens
    float smoothInputSpeed = 5.0f;
    engine::Ref<engine::Animator> PlayerAnimatorController;
    engine::LayerMask GroundDetectionLayer = engine::LayerMask::all();  // layers of the height ray
    engine::Ref<PlayerPositinUpdater> PlayerPositionUpdaterComponent;
    engine::Ref<SmoothMouseLook> SmouthMouseLookComponent;  // enabled on landing
    float MoveForwardSpeed = 0.0f, MoveLeftRightSpeed = 0.0f;  // steering, units/s
    float ParaGliderOpenDistance = 100.0f;
    float GliderRotationSpeed = 10.0f;
    engine::Vector3 followOffset{0.0f, 5.0f, -10.0f};  // chase camera, in the character's frame
    float followSmoothSpeed = 2.0f;
    float OnFallGroundDetectionRadius = 50.0f;
    engine::EventList<> OnGliderOpened, OnLowerGroundDetected;
    engine::Ref<engine::Behaviour> minimapPlayerTracker, minimapCameraTracker;  // switched on at landing
    engine::Ref<engine::SceneObject> AutoAimDownPopUp;

    // State
    bool GliderOpened = false;
    bool LowerGroundDetected = false;
    float distance = 0.0f;  // last measured height above the ground
    int GliderFactor = 1;   // 1 while falling, 0 once the glider is open
    engine::Vector3 DirectionVector;
    engine::Quaternion lookRotation;
    float horizontalInput = 0.0f, verticalInput = 0.0f;              // smoothed
    float targetHorizontalInput = 0.0f, targetVerticalInput = 0.0f;  // as read

protected:
    void onStart() override;
    void onFrame() override;

private:
    void OpenGlider();
    void FollowWithCamera(float dt, float yawInput);
    void Land();

    engine::Ref<engine::Behaviour> orbit;  // taken from the drop camera at start
};
