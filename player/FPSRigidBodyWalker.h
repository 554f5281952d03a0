#pragma once
// The first-person player's movement: a rigid body with an upright capsule, driven every physics
// step by velocity changes from the touch input. It owns the postures (standing, crouched,
// prone), walking and sprinting with stamina, jumping and landing, falls and their damage, step
// climbing, leaning, ladders, swimming with breath and drowning, and riding moving platforms.
// Frame work (postures, jump, landing, friction) runs in onFrame, the rest in onPhysicsStep.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"
#include "engine/physics/physic_material.h"

class PlayerCharacter;
class FPSPlayer;
class InputControlFPS;
class SmoothMouseLook;
class PlayerCameraControl;
class Footsteps;
class WeaponBehavior;
class WeaponPivot;
namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class Collision;
class RigidBody;
class SphereCollider;
class Transform;
}  // namespace engine

class FPSRigidBodyWalker : public engine::Behaviour {
    ENGINE_COMPONENT(FPSRigidBodyWalker, engine::Behaviour)

public:
    // Fall damage through the player's damage entry: the fall height × `fallDamageMultiplier`,
    // no attacker, not melee; nothing while the multiplier is 0 or less.
    void CalculateFallingDamage(float fallDistance);

    // The player object of the scene's main camera (its PlayerCameraControl.playerObj), and the
    // walker on it, for the ladders, edge climbs and lean collider: null, with one error line
    // naming `asker`, when there is no main camera, no player on it or no walker.
    static engine::SceneObject* FindPlayerOfMainCamera(const engine::Behaviour& asker);
    static FPSRigidBodyWalker* FindWalkerOfMainCamera(const engine::Behaviour& asker);

    // Speeds (m/s)
    float walkSpeed = 4.0f;      // times `moveSpeedMult`
    float sprintSpeed = 9.0f;
    float swimSpeed = 4.0f;      // also the vertical swim limit
    float jumpSpeed = 4.0f;      // jump height; at start divided by (1 - playerHeightMod / height)
    float climbSpeed = 4.0f;
    float moveSpeedMult = 1.0f;  // bullet time sets it
    float InputLerpSpeed = 12.0f;
    float diagonalStrafeAmt = 0.7071f;
    float backwardSpeedPercentage = 0.6f;
    float strafeSpeedPercentage = 0.8f;
    float crouchSpeedPercentage = 0.55f;
    float proneSpeedPercentage = 0.45f;
    float zoomSpeedPercentage = 0.6f;

    // Features
    bool allowSprinting = true, allowJumping = true, allowCrouch = true, allowProne = true, allowLeaning = true;

    // Sprint
    int sprintMode = 2;                // sprint button: hold 0, toggle 1, both 2
    float sprintDelay = 0.4f;          // tap length of the button; at start taken from the mode
    bool sprintActiveOnMoveForward = true;  // automatic sprint in third person
    float AutoSpringDelayTime = 0.3f;  // forward time before the automatic sprint
    bool limitedSprint = true;
    bool sprintRegenWait = true;       // an emptied stamina refills only after `sprintRegenTime`
    float staminaForSprint = 5.0f;     // seconds of sprint
    float sprintRegenTime = 3.0f;
    bool catchBreathSound = true;
    bool forwardSprintOnly = true;
    bool sprintReload = false;         // reloading allowed while sprinting
    bool jumpCancelsSprint = false;

    // Weapon lowering and animations
    bool lowerGunForClimb = true, lowerGunForSwim = true, lowerGunForHold = true;
    bool jumpingAnims = true;  // the weapon pivot plays its jump and land animations

    // Water
    float holdBreathDuration = 15.0f;
    float drownDamage = 7.0f;

    // Ground, steps and falls
    int slopeLimit = 40;            // degrees
    float maxStepHeight = 0.8f;
    float stepDelay = 0.1f;
    bool lowerMoveFriction = true;
    float verticalSpeedLimit = 9.0f;
    float fallDamageThreshold = 5.5f;  // metres
    float fallDamageMultiplier = 2.0f;  // damage per metre
    float antiBunnyHopFactor = 0.35f;   // wait after landing before the next jump

    // Postures and lean
    float crouchDelay = 0.57f, proneDelay = 0.8f;
    float leanDistance = 0.75f;
    float standLeanAmt = 1.0f, crouchLeanAmt = 1.0f;
    float standingCamHeight = 0.89f, crouchingCamHeight = 0.45f, proneCamHeight = -0.2f;
    float standingCapsuleheight = 2.0f, crouchingCapsuleHeight = 1.25f;  // prone: crouched / 1.15
    float capsuleCastDist = 0.4f;   // forward sweep length (recomputed every step)
    float eyeHeight = -0.4f;        // below the top of the capsule
    int maxVelocityChange = 5;      // largest horizontal velocity change per step
    bool canWaterJump = true;
    float midPos = 0.9f;            // view height of the posture in force
    engine::LayerMask clipMask = engine::LayerMask::all();

    // Input, shaped each step
    float inputX = 0.0f, inputY = 0.0f;
    float inputXSmoothed = 0.0f, inputYSmoothed = 0.0f;
    float InputXLerpSpeed = 12.0f, InputYLerpSpeed = 12.0f;
    float limitStrafeSpeed = 1.0f;

    // Speed and its factors, eased towards their targets
    float speed = 0.0f;
    float speedAmtX = 1.0f, speedAmtY = 1.0f;
    float crouchSpeedAmt = 1.0f, proneSpeedAmt = 1.0f, zoomSpeedAmt = 1.0f;
    bool zoomSpeed = false;  // set by the sights while aiming

    // Ground, jump and falls
    bool grounded = false;
    bool jumping = false;
    bool jumpBtn = true;  // the jump button was released since the last jump
    float jumpTimer = 0.0f;
    bool jumpfxstate = true;
    bool landState = false;
    float landStartTime = -10.0f;
    float airTime = 0.0f;
    bool airTimeState = false;
    bool falling = false;
    float fallStartLevel = 0.0f;
    float fallingDistance = 0.0f;

    // Postures
    bool crouched = false, crouchState = false, crouchRisen = true;
    float lastCrouchTime = -10.0f;
    bool prone = false, proneState = false, proneRisen = true;
    bool proneMove = false;  // prone and moving
    float lastProneTime = -10.0f;
    bool moving = false;
    float camDampSpeed = 0.1f;  // view height easing for the camera: 0.1, 0.15 or 0.2

    // Sprint and stamina
    bool sprintActive = false;
    bool canRun = false;  // running at sprint speed
    bool cancelSprint = false;
    float sprintStart = -10.0f, sprintEnd = -10.0f;
    bool sprintStartState = false, sprintEndState = true;
    float sprintStopTime = -10.0f;
    bool sprintStopState = false;
    float staminaForSprintAmt = 5.0f;
    bool staminaDepleted = false;
    bool breathFxState = false;
    float autoSprintTime = 0.0f;  // forward time of the third-person automatic sprint

    // Weapon lowering and carrying
    bool hideWeapon = false;
    bool hideState = false;
    bool holdingObject = false;

    // Lean
    float leanAmt = 0.0f, leanPos = 0.0f, leanVel = 0.0f;

    // Climbing and water (the water volume writes the water state)
    bool climbing = false;
    bool noClimbingSfx = false;  // set by ladders and edge climbs for the footstep sounds
    bool inWater = false, belowWater = false, swimming = false;
    bool holdingBreath = false;  // under water
    bool drowning = false;
    float swimStartTime = 0.0f, diveStartTime = 0.0f, drownStartTime = -10.0f;
    float swimmingVerticalSpeed = 0.0f;
    float verticalSpeedAmt = 0.0f;

    // Slope, steps and platforms
    bool rayTooSteep = false;
    float lastStepTime = -10.0f;
    float stepDist = 0.64f;
    bool playerParented = false, parentState = false;

    // Motion and cast geometry of the last step
    engine::Vector3 velocity, moveDirection, velocityChange, checkDirection;
    engine::Vector3 p1, p2, sweepBase, sweepHeight, eyePos;
    float lowpos = 0.0f;
    float playerHeightMod = 0.0f;  // standing capsule height - 2.24
    float capsuleCheckRadius = 0.36f;
    float capsuleCastHeight = 0.9f;
    float rayCastHeight = 2.6f;
    engine::Vector3 upVec{0, 1, 0}, myUpVec{0, 1, 0};
    float cameraSmoothSpeedAmt = 0.075f;

    // Links (scene data; the rest are looked up when enabled or at start)
    engine::Ref<SmoothMouseLook> SmoothMouseLookComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<Footsteps> FootstepsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<engine::Animator> CameraAnimatorComponent;
    engine::Ref<engine::RigidBody> RigidbodyComponent;
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Ref<engine::SceneObject> leanObj;
    engine::Ref<engine::CapsuleCollider> leanCol;
    engine::Ref<engine::SphereCollider> sphereCol;
    engine::Ref<PlayerCharacter> PlayerCharacterComponent;  // the third-person body model
    engine::Ref<engine::SceneObject> mainObj;    // the player's parent at start
    engine::Ref<engine::SceneObject> CameraObj;  // the main camera's parent, carrying the look
    engine::phys::MaterialValues playerPhysicMaterial;
    engine::AudioClip landfx;

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

private:
    void findBodyParts();
    void checkTuning();
    bool alive() const;
    bool aiming() const;
    float viewPitch() const;
    float height() const;
    float capsuleBottom() const;
    engine::Vector3 atLevel(float level) const;  // the position moved to this height
    engine::Transform* cameraTransform() const;
    float cameraHeight() const;
    bool firstPerson() const;
    void playAtCamera(const engine::AudioClip& clip);
    void fireCameraTrigger(const char* trigger);
    void stopSprint();
    void playLanding();

    // Frame work
    void updatePostures();
    bool standingRoom() const;
    bool roomFromCrouch() const;
    bool roomFromProne() const;
    void updateFriction();
    void updateJumpAndLanding();
    void tryJump(float now);

    // Physics-step work
    void shapeInput();
    void updateWeaponLowering();
    void updateAir();
    void updateGround();
    void climbStep();
    void endFall();
    void updateSprint();
    void refillStamina();
    void updateSpeeds();
    void updateCapsuleHeight();
    void updateLean();
    bool bottomBelow() const;
    void setVerticalVelocity(float y);
    void updateClimbAndSwimVertical();
    void updateBreath();
    void groundTest();
    void slopeTest();
    void applyMovement();
    void applySwimming();
    void applyGravityAndCap();

    bool ready = false;          // the body, capsule, player and input are in place
    int frictionApplied = -1;    // 1 moving friction, 0 standing friction, -1 not yet set
    float pendingUpChange = 0.0f;  // upward velocity changes pushed since the last step
    engine::Ref<WeaponPivot> pivot;
};
