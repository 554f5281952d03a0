#pragma once
// One first-person weapon below the weapon holder: its set-up and draw, the trigger modes
// (automatic, semi-automatic, burst, fire on release, off-hand melee, the sniper button and
// automatic shooting at an enemy under the crosshair), the gate that decides whether a shot may
// leave, the fire-rate clock on the audio clock, and the shot: spray, hit-scan rays, melee
// sweeps, pooled projectiles, the rocket, and what a hit does by layer. Its numbers and flags are
// read by the inventory, the camera, the player and the HUD.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace engine {
class Animator;
class AudioSource;
class CapsuleCollider;
class Light;
class ParticleSystem;
class Renderer;
class RigidBody;
struct Hit;
}  // namespace engine
class CamAndWeapAnims;
class CrossHairController;
class FPSPlayer;
class FPSRigidBodyWalker;
class GamePlayUIController;
class InputControlFPS;
class Ironsights;
class LocationDamage;
class PlayerCameraControl;
class PlayerCharacter;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponEffects;

// Weapon numbers the scenes give to weapons that never take bought or refilled magazines (the
// default weapon gets them instead); the first one also never shows its icon on the HUD.
inline constexpr int noRefillWeaponNumber = 7;
inline constexpr int otherNoRefillWeaponNumber = 27;

class WeaponBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponBehavior, engine::Behaviour)

public:
    // Reserve back to the scene's starting one (also down from a larger one); HUD text.
    void RefileAmmo();
    // Ends a bow-style pull; with `neutralAnim` a weapon other than slot 0 fires its "Neutral"
    // trigger.
    void CancelWeaponPull(bool neutralAnim);
    // The walker's and the reload button's request: starts a reload when none runs, reserve is
    // left, the magazine is not full, the last shot is more than `fireRate` ago and the trigger is
    // up; true when it started one.
    bool CheckForReload();
    // The reload routine (started by name): the whole magazine after `reloadTime`, or one step of
    // bullets at a time, each step starting the next.
    engine::Routine Reload();
    // Ends the body model's reload flag (called by name before the reload step ends).
    void DeactivateTPSWeaponReload();
    void ShowMeshObjects(bool isActive);
    // Every object of `ObjectsToHideOnZoom` is shown exactly while the player does not aim.
    void UpdateMeshesOnZoom();
    // Turns `weaponRotatoryModel` towards its aimed or its default rotation.
    void SetUpWeaponModelRotation();
    // The draw: links, ready delay, lights (from the inventory's switch).
    void InitializeWeapon();
    // Tells the HUD which aim button to show (called by name after an enable).
    void SetupAimButtons();

    // Firing
    // Asks for one shot; the gate and the fire-rate clock decide.
    void Fire();
    // The shot itself: melee swing, pellets, projectiles (started by name).
    engine::Routine FireOneShot();
    // The world direction of one pellet.
    engine::Vector3 SprayDirection();
    // Applies one hit of a pellet or melee cast travelling along `dir`.
    void HitObject(const engine::Hit& hit, engine::Vector3 dir, bool isSecondCast);
    // Automatic shooting at the enemy under the crosshair (every late frame).
    void LookForAutoShoot();
    // Back to third person with the sniper scope hidden (called by name).
    void DisableScope();

    // Effects of a shot. The flash (with its light, smoke and the barrel smoke it may start), the
    // shell and the tracer of one pellet along `tracerDirection` wait while the third-person model
    // does not aim where the camera looks.
    engine::Routine MuzzFlash();
    // Smoke from the barrel after a string of shots, in the pauses of the firing.
    engine::Routine BarrelSmoke();
    engine::Routine SpawnShell();
    engine::Routine EmitTracers(engine::Vector3 tracerDirection);
    // One burst of the shared camera shake, when there is one.
    void CameraShakeOnFire();
    // The view kick and the lasting climb of one shot (only with `useWeaponKickOnTPS`).
    void WeaponKick();
    // Schedules the firing sound at `playTime` of the audio clock on the alternating sources.
    void PlayerAltAutoFireSources(double playTime);

    // The melee test of the animations and the camera: `meleeSwingDelay` above 0.
    bool isMeleeWeapon() const { return meleeSwingDelay > 0.0f; }

    // ---- Inventory data
    bool haveWeapon = false;
    bool cycleSelect = true;
    bool droppable = true;
    bool addsToTotalWeaps = true;
    int weaponNumber = 0;
    bool dropWillDupe = false;  // dropping it would copy an item that stays in the level
    engine::Ref<engine::SceneObject> weaponDropObj;  // template of the pick-up dropped on the floor
    engine::AssetRef<CustomGunsDetail> weaponAssetFile;  // may be unset

    // ---- Rounds
    int ammo = 150;         // reserve
    int maxAmmo = 999;
    int defaultAmmo = 0;    // the reserve the scene gave it (set by the inventory at start)
    int bulletsLeft = 0;    // magazine
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    bool doReload = true;
    bool nonReloadWeapon = false, unarmed = false;
    float reloadTime = 1.75f;
    float reloadStartTime = -16.0f, reloadEndTime = -16.0f, reloadLastStartTime = -16.0f, reloadLastTime = 0.0f;
    bool lastReload = false;  // the last step of a reload plays
    int bulletsNeeded = 0, bulletsReloaded = 0;
    bool sprintReloadState = false;
    bool reloadToTPS = true, tpsWeaponReloading = false, reloadingFromFPS = false;

    // ---- Kind and damage
    bool isThrowable = false;
    bool isRPG = false;
    bool isSniper = false;
    engine::Ref<engine::SceneObject> RpgPrefab;  // the rocket's template (none: the impact pools' rockets)
    float damage = 10.0f;
    float damageAmt = 0.0f;
    int force = 200;
    float range = 100.0f, rangeAmt = 0.0f;
    int projectileCount = 1;
    int hitCount = 0;
    int projectilePoolIndex = 0;  // 0: hit-scan; else the player's pool entry of the projectile
    float projSpawnForward = 0.5f, projectileForce = 0.0f;
    bool pullProjectileForce = false;
    float minimumProjForce = 1.5f, projRotUp = 0.0f, projRotSide = 0.0f;
    float fuseTime = 2.0f;
    bool HasSpecialKillEffect = false;
    int KillEffectID = 0;
    engine::LayerMask bulletMask = engine::LayerMask::all();
    engine::Ref<engine::SceneObject> projectile;
    engine::Ref<engine::RigidBody> projBody;
    float projectileForceAmt = 0.0f;

    // ---- Trigger modes
    bool semiAuto = false, semiState = false;
    bool fireModeSelectable = false, fireModeState = false, burstAndAuto = false;
    bool burstFire = false;
    int burstShots = 3;
    bool burstState = false;
    int burstShotsFired = 0;
    bool burstHold = false;
    bool fireOnRelease = false, fireOnReleaseState = false, doReleaseFire = false;
    bool pullAnimState = false, releaseAnimState = false;
    float pullTime = 0.5f, pullTimer = 0.0f, releaseTime = 0.5f, releaseTimer = 0.5f;
    float maxHoldTime = 3.0f, fireHoldTimer = 0.0f, fireHoldMult = 0.0f;
    float sniperButtonPressTime = 0.0f;

    // ---- Melee (a melee weapon has `meleeSwingDelay` above 0)
    bool offhandMeleeAttack = false, meleeActive = false;
    float meleeAttackTime = 0.3f, lastMeleeTime = -16.0f;
    bool meleeBlendState = false;
    float offhandMeleeDelay = 0.15f, offhandMeleeRange = 1.5f, offhandMeleeDamage = 100.0f;
    float meleeSwingDelay = 0.0f, tpMeleeSwingDelay = 1.0f;
    bool swingSide = false;
    bool allowDownwardMelee = true, meleeIfNoAmmo = false;

    // ---- Gate
    bool fireableUnderwater = true, waterFireState = false, cantFireState = false;
    bool canShoot = true, shooting = false;
    float shootStartTime = -16.0f;
    float startTime = 0.0f;
    float readyTime = 0.6f, offhandThrowReadyMod = 0.4f;
    float readyTimeAmt = 0.0f;  // the delay a drawn weapon needs before it acts
    bool isOffhandThrow = false;
    float recoveryTime = 0.0f, recoveryTimeAmt = 0.0f;
    bool fireDelayBeforeSprint = true;
    float fireDelay = 2.0f, currentFireTime = 0.0f;
    bool disableFiring = false;
    bool canJumpZoom = true;  // the player may jump while aiming it

    // ---- Fire-rate clock
    float fireRate = 0.097f;
    double nextFireTime = 0.0, lastFireTime = 0.0;
    double schedulingTime = 0.1, firingPauseMinimumTime = 0.05;
    double time = 0.0, oldTime = 0.0;
    float oldTimeChecked = 0.0f;
    bool audioDisabled = false;
    float firePitch = 1.0f;
    bool silentShots = false, initialSilentShots = false;
    int bulletsJustFired = 0;

    // ---- Spray
    float shotSpread = 0.0f, shotSpreadAmt = 0.0f, shotSpreadMultiTPS = 2.0f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float aimDirRecoilIncrease = 2.0f;
    engine::Vector3 direction, lookDirection;

    // ---- Automatic shooting
    engine::LayerMask autoShootLayer = engine::LayerMask::of(13);
    engine::Ref<LocationDamage> locationDamageAutoShoot;
    engine::Ref<CrossHairController> crossHeirController;
    float currentFireState = 0.0f;
    bool isFiring = false;  // the fire state lasts
    bool CanAutoFire = true;

    // ---- State and pose
    bool sprintState = false, sprintAnimState = false, weaponMoveState = false, hideAnimState = false;
    float horizontal = 0.0f, vertical = 0.0f;
    bool PistolSprintAnim = false, verticalWeapon = false;
    engine::Ref<engine::SceneObject> weaponMesh;  // the visible first-person model
    engine::Vector3 weaponMeshInitalPos, initialWeaponMeshScale{1.0f, 1.0f, 1.0f};
    bool thirdpersonState = false;
    engine::Vector3 gunAngles, gunAnglesTarget, gunAnglesVel;  // the weapon's local angles easing to the target
    bool shootFromBlock = false;

    // ---- Aim and block (a blocking weapon turns its aim into a guard)
    bool canZoom = true, zoomIsBlock = false;
    float zoomFOVFPS = 45.0f, zoomFOVTPS = 45.0f, zoomFOV = 55.0f, zoomFOVDz = 53.0f;
    bool fpZoomForTp = false;  // aiming in third person switches to first person for the aim
    float zoomSensitivity = 0.3f, DefaultZoomSensitivity = 1.0f;
    bool ChangeSensitivityOnZoomFps = false;
    float zoomSensitivityFPSMultiplier = 1.0f;
    bool showIronSightOnZoom = true, showAimingCrosshair = true, showZoomedCrosshair = false;
    std::vector<engine::Ref<engine::SceneObject>> ObjectsToHideOnZoom, meshObjectsToHideOnZoom;
    engine::Ref<engine::SceneObject> weaponRotatoryModel;
    engine::Vector3 defaultModelRotation, zoomedModelRotation;
    float blockDefenseAmt = 0.5f;   // share of the damage a block takes away
    float blockCoverage = 0.45f;    // cosine towards the attacker above which the guard holds
    bool hitCancelsBlock = true, onlyBlockMelee = false;
    engine::AudioClip blockSound;

    // ---- View motion: where the sights put the weapon, its bob amounts, sway and kick-back, and
    // the aimed fields of view of the sights (third person and dead-zone aiming)
    float unzoomXPosition = -0.02f, unzoomYPosition = 0.0127f, unzoomZPosition = 0.0f;
    float zoomXPosition = -0.07f, zoomYPosition = 0.032f, zoomZPosition = 0.0f;
    float backstabXPosition = -0.07f, backstabYPosition = 0.032f, backstabZPosition = 0.0f;
    float crouchWalkYPosition = -0.01f, crouchYPosition = -0.005f, crouchXPosition = -0.005f, walkYPosition = -0.008f;
    float sprintXPosition = 0.075f, sprintYPosition = 0.0075f, sprintZPosition = 0.0f;
    engine::Vector3 walkBobAngles{1, 1, 1}, walkBobPosition{1, 1, 1}, sprintBobAngles{1, 1, 1}, sprintBobPosition{1, 1, 1},
        zoomBobAngles{1, 1, 1}, zoomBobPosition{1, 1, 1}, crouchBobAngles{1, 1, 1}, crouchBobPosition{1, 1, 1},
        proneBobAngles{1, 1, 1}, proneBobPosition{1, 1, 1};
    float swayAmountUnzoomed = 1.0f, swayAmountZoomed = 1.0f;
    float idleSwayAmt = 1.0f, swimIdleSwayAmt = 1.0f, zoomIdleSwayAmt = 1.0f;
    float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
    float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f, pullBackAmt = 0.0f;
    float zoomFOVTp = 0.0f;  // aimed in third person; 0: `zoomFOV`

    // ---- Flashlight
    bool useLight = false, lightOn = false, useZoomSwitch = false, flipLightFacing = false;
    engine::Ref<engine::Transform> lightBaseObj;
    engine::Ref<engine::Renderer> lightConeMesh;
    engine::Ref<engine::Light> spot, point;

    // ---- Where it points: the unit forward of its pivot as seen from the camera (zero until the
    // weapon has worked it out once; readers fall back to the camera's forward), and the origin of
    // its shots.
    engine::Vector3 weaponLookDirection;
    engine::Ray weaponRay;
    engine::Vector3 origin;
    engine::Ref<engine::Transform> shotOrigin;
    float shotOriginDist = 0.5f;

    // ---- View
    bool HasFpsMode = true, hasAimAssist = true, canShooLowAmmoMsg = true;
    bool shadeWeapon = false;
    float pointRange2Cam = 8.0f, pointRange1Cam = 0.2f;

    // ---- Kick, climb and shake of a shot
    bool useWeaponKick = true;        // a shot shakes the camera, kicks and fires the weapon's "Fire"
    bool useWeaponKickOnTPS = false;  // the kick itself only with this as well
    engine::Vector3 shakeRotation{3.0f, 2.0f, 3.0f};
    float shakeIntensity = 2.0f, shakeFadeInTime = 0.075f, shakeOutTime = 0.05f;
    float kickUp = 7.0f, kickSide = 2.0f, kickRoll = 15.0f;  // degrees
    float kickUpAmt = 0.0f, kickSideAmt = 0.0f, kickRollAmt = 20.0f;  // of the last shot
    engine::Quaternion kickRotation;  // where the last kick turned the camera towards
    float randZkick = 0.0f;           // the random roll of the last kick, for the sway
    bool useViewClimb = false;
    float viewClimbUp = 1.0f, viewClimbSide = 1.0f, viewClimbRight = 0.75f;
    float viewKickIncrease = 1.75f;  // growth of the climb over a string of shots
    // The free-aim box of dead-zone aiming, in degrees; 0: no box, every look turn reaches the view.
    float horizontalDZ = 0.0f, verticalDZUpper = 0.0f, verticalDZLower = 0.0f;

    // ---- Flash, lights and smoke
    engine::Ref<engine::Transform> muzzleFlash;
    // The first- and third-person flash renderers (the body model sets the second) and the one in use.
    engine::Ref<engine::Renderer> FPmuzzleRenderer, TPmuzzleRenderer, muzzleRendererComponent;
    engine::Color muzzleFlashColor{1.0f, 1.0f, 1.0f, 0.0f};
    float muzzleFlashReduction = 6.5f;  // alpha lost per second
    engine::Ref<engine::SceneObject> muzzleLightObj, muzzleLightObjTPS;
    engine::Ref<engine::Light> muzzleLightComponent, muzzleLightComponentTPS;
    float muzzleLightDelay = 0.1f, muzzleLightReduction = 100.0f;
    engine::Ref<engine::ParticleSystem> FPMuzzleFlash, TPMuzzleFlash;
    bool useMuzzleSmoke = true;
    engine::Ref<engine::ParticleSystem> muzzleSmokeParticles;
    engine::Ref<engine::Renderer> muzzleSmokeComponent;
    engine::Vector3 muzzleSmokeOffset;
    engine::Color muzzleSmokeColor{1.0f, 1.0f, 1.0f, 1.0f};
    float muzzleSmokeAlpha = 0.25f;
    bool useBarrelSmoke = true;
    engine::Ref<engine::ParticleSystem> barrelSmokeParticles;
    int barrelSmokeShots = 0;  // shots in a string before the barrel smokes
    engine::Vector3 barrelSmokeOffset;
    float barrelSmokeDuration = 0.35f;
    bool barrelSmokeActive = false;
    float barrelSmokeTime = 0.0f;
    float smokeForward = 0.15f;  // how far ahead of the camera smoke and tracers start
    engine::Ref<engine::Transform> thirdPersonSmokePos;  // set by the body model
    // The third-person model aims where the camera looks (the body model sets it every frame);
    // while it is clear in third person, flashes, smoke, tracers and shells wait.
    bool muzzActive = true;

    // ---- Tracers and shells
    bool useTracers = true;
    engine::Vector3 tracerOffset;
    float tracerDist = 0.0f, tracerSwimDist = 0.0f, tracerDistTp = 0.0f;
    engine::Vector3 tracerOrigin;  // where the last first-person tracer started
    engine::Ref<engine::Transform> TracerTransformTPS;  // set by the body model
    bool spawnShell = false;
    int shellRBPoolIndex = 0;  // the player's pool entry of the shells
    engine::Ref<engine::SceneObject> shell;  // the last shell ejected
    // Ejection points: first person, aimed, third person (set by the body model), the one chosen.
    engine::Ref<engine::Transform> shellEjectPosition, shellEjectPositionZoom, shellEjectPositionTP, shellEjectPos;
    engine::Vector3 shellScale{1.0f, 1.0f, 1.0f};
    float shellEjectDelay = 0.0f, shellForce = 0.2f, shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;
    engine::Vector3 shellEjectDirection;
    float shellRotateUp = 0.25f, shellRotateSide = 0.25f;  // handed to each shell it ejects
    int shellDuration = 5;

    // ---- Rotary barrel: spins up to 100 degrees a frame while the trigger is held
    engine::Ref<engine::Transform> rotatoryBarrel;
    float barrelRotationSpeed = 0.0f, currentBarrelRotation = 0.0f;

    // ---- Sounds
    engine::AudioClip fireSnd, noammoSnd, meleeSnd, pullSnd, readySnd, reloadSnd, reloadLastSnd;
    float fireVol = 0.9f;
    engine::Ref<engine::SceneObject> TPBeamProjectile;

    // ---- Animations (chosen content contract: weapon triggers on `weaponMesh`'s animator,
    // weapon-object triggers on this object's, body triggers on the body model's controllers)
    int tpWeaponAnimType = 0;  // 6 bow, 7 throwable
    bool tpUseShotgunAnims = false;
    engine::Ref<engine::Animator> PlayerModelAnim, tpShotgunAnim, tpPistolAnim, tpBowAnim;
    bool doCamPullAnim1 = false, doCamPullAnim2 = false, doCamReleaseAnim1 = false, doCamReleaseAnim2 = false;
    float camPullAnimSpeed1 = 1.0f, camPullAnimSpeed2 = 1.0f, camReleaseAnimSpeed1 = 1.0f, camReleaseAnimSpeed2 = 1.0f;

    // ---- Links taken at start and at every draw
    engine::Ref<engine::Transform> mainCamTransform;
    engine::Ref<engine::SceneObject> playerObj, weaponObj;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<WeaponEffects> WeaponEffectsComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<PlayerCharacter> PlayerCharacterComponent;
    engine::Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;
    engine::Ref<engine::Animator> WeaponAnimatorComponent, WeaponObjAnimatorComponent, CameraAnimatorComponent;
    engine::Ref<engine::AudioSource> firefx, otherfx, autoFireAsource1, autoFireAsource2;
    bool curAutofireAsource = true;  // the next scheduled sound plays on the first source
    engine::Ref<engine::CapsuleCollider> capsule;

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onDisable() override;

private:
    // Reload, movement and aim, frame by frame.
    int reloadStep() const;
    void reloadAndMovement();
    void reloadState();
    void cancelReload(float now);
    void forgetReloadProgress();
    void fillMagazine();
    void setReloading(bool on);
    void finishReload();
    void movementState();
    void recover();
    void sprintPose();
    void flashlight();
    void aimValues();
    void takeLinks();
    void takeHolderSources();
    bool thirdPerson() const;
    bool aimed() const;
    bool triggerHeld() const;
    bool readyTimeOver() const;
    bool switchRunning() const;
    bool reloading() const;
    bool cameraRotating() const;
    bool stateAnimationPast(float fraction) const;
    void fireWeaponTrigger(const char* trigger);
    void fireObjectTrigger(const char* trigger);
    void fireCameraTrigger(const char* trigger, float speed);
    void fireBodyTrigger(const char* trigger);
    void playOnFirst(const engine::AudioClip& clip);
    void showHudAmmo();
    // Trigger handling, step by step.
    void triggerHandling();
    void sniperButton();
    void showSniperScope(GamePlayUIController* hud, bool shown);
    void endSniperHold();
    void endSniperPress();
    void fireModeButton();
    void emptyClick();
    void pullAndRelease();
    void offhandMelee();
    void triggerModes();
    void burstRunning();
    void cycleFireMode();
    // The gate's parts.
    bool meleeRunning() const;
    bool bulletByBullet() const;
    bool gateRefuses();
    bool underWaterRefuses();
    bool reloadGateOpen() const;
    bool movementGateOpen() const;
    void fireOnClock();
    void shoot();
    // Shot parts.
    engine::Vector3 cameraForward() const;
    engine::Vector3 cameraPosition() const;
    engine::Vector3 lookDirectionOrCamera() const;
    CrossHairController* crosshair();
    void meleeSwing(bool offhand);
    void takeRound();
    void meleeCast(bool offhand, bool thirdPersonView);
    void bulletRays(bool thirdPersonView, float tpOffset);
    void launchProjectile(bool thirdPersonView, float tpOffset);
    void launchRocket(const engine::Hit& hit);
    void refreshHitTime();
    void hitProps(engine::SceneObject& o);
    void hitCharacters(engine::SceneObject& o, engine::Vector3 dir);
    void hitEffects(const engine::Hit& hit, bool melee);
    void updatePitches();
    // Shot effects, frame by frame and per shot.
    void muzzleFrame();
    void thirdPersonLightFade();
    void rotateBarrel();
    float climbGrowth() const;
    bool deadZoneAiming() const;
    bool deadZoneZooming() const;
    engine::Vector3 smokePoint(engine::Vector3 offset, bool aimedForm) const;
    bool waitsForBodyModel() const;
    void tint(engine::Renderer& renderer, engine::Color colour);

    bool linked = false;
    bool meleeShot = false;          // the shot under way is a melee swing
    bool offhandMeleeShot = false;   // the shot under way is the off-hand bash
    bool movementBlocked = false;    // the movement state blocked the weapon this frame
    bool reloadFlagOwned = false;    // this weapon's reload set the sights' shared reload flag
    bool sniperPressOwned = false;   // the sniper button is up, or its press began with this weapon drawn
    bool sniperScopeUp = false;      // this weapon last put the HUD's sniper scope up
};
