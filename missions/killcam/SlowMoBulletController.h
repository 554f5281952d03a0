#pragma once
// A self-contained bullet camera: a bullet model flies from the gun to a ray-cast hit in extreme
// slow motion, spinning, while the bullet camera's lens zooms in and out and follows a designer
// path (BulletCameraAnimation); just before the hit time slows further, then the hit plays its
// blood, sound and fade. Whoever starts the flight restores the cameras (`Reset`) and the time
// scale afterwards.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class ParticleSystem;
}  // namespace engine
class BulletCameraAnimation;

class SlowMoBulletController : public engine::Behaviour {
    ENGINE_COMPONENT(SlowMoBulletController, engine::Behaviour)

public:
    // The flight to `hit`; `weapon` is not used.
    engine::Routine InstantiateBulletMotion(engine::Hit hit, engine::Ref<engine::SceneObject> weapon);
    // The weapon and main cameras get `activeState`, the bullet cameras the opposite.
    void ActivateOtherCams(bool activeState);
    // With true: time scale = slowDownFactor × beforeHitSlowDown, fixed step = scale × 0.02 s.
    void IsSlowMoState(bool status);
    // The muzzle flash, unparented, at the controller's pose (the argument is not used).
    void PlayMuzzleFlash(engine::Vector3 targetPosition);
    void LevelUP();
    // The gameplay cameras back and the bullet model hidden.
    void Reset();

    // Designer-set
    engine::Ref<engine::Transform> bulletOrigin;  // what flies
    engine::Ref<engine::Transform> bulletMesh;    // the visible, spinning model
    engine::Ref<engine::Camera> bulletCam, weaponCam, mainCamera, bulletWeaponCamera;  // main: taken at start
    float jhatkaControllerSpeed = 1.0f;  // how fast the pre-hit slow-down deepens, per real second
    float bulletSpeed = 10.0f;           // starting speed, units per game second
    engine::Ref<BulletCameraAnimation> bulletAnimation;
    engine::Ref<engine::ParticleSystem> bloodFx, muzzleFlash;
    float slowDownFactor = 0.0025f;
    float reductionFactor = 2.0f;  // the speed's growth per game second, times the speed
    float bulletSlowDistanceBeforeHit = 10.0f;
    float beforeHitSlowDown = 1.0f;
    engine::Ref<engine::Animator> finalTextAnimation;  // optional
    int depthZoomIni = 60, depthZoomFin = 30;  // field of view, degrees
    float zoomScaleTime = 1.0f;                // seconds each way
    engine::Ref<engine::AudioSource> bulletTraveSound, fireSound, finalHitSound, dropBaseSound;

    // Runtime
    bool bulletInteracted = false;
    float moveFactor = 0.0f;  // the current speed
    bool finalHitCamInitiated = false;

protected:
    void onStart() override;

private:
    engine::Routine TravelSound();
    engine::Routine Zoom();
    engine::Routine WaitBeforeHit();
    engine::Routine FadeFlightSound();
    void ShowBullet(bool shown);
};
