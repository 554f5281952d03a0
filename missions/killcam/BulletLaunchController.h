#pragma once
// The mission's bullet-time kill camera: the final bullet is launched here, at the flight's slow
// time scale, flies along a camera track to its target and, on arrival, deals the kill, cuts to a
// look-at shot and eases the slow motion out. The controller owns the cameras and the sounds.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace engine {
class AudioSource;
class Camera;
class ParticleSystem;
class VirtualCamera;
}  // namespace engine
class Bullet;
class BulletTimeController;

class BulletLaunchController : public engine::Behaviour {
    ENGINE_COMPONENT(BulletLaunchController, engine::Behaviour)

public:
    // The one kill-camera bullet of the scene (inactive until launched).
    engine::Ref<Bullet> _bulletObject;
    engine::Ref<BulletTimeController> _bulletTimeController;
    // The bullet's speed in units per second of game time.
    float shootingForce = 0.0f;
    // Raised when the bullet arrives.
    engine::EventList<> onsuccessfullyBulletReach;
    engine::Ref<engine::AudioSource> bulletTraveSound, fireSound, dropBaseSound;
    // The gameplay camera, the flight's camera, the look-at camera of the end, the magazine close-up's.
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::VirtualCamera> virtualCam, virtualCamSecond, virtualMagCam;
    // Takes over the flight camera's pose at the cut.
    engine::Ref<engine::SceneObject> finalCamPivot;
    // Time scale of the flight.
    float slowDownFactor = 0.1f;
    engine::Ref<engine::ParticleSystem> bloodFx;
    // True once the final bullet has been handed to the kill camera, until it arrives.
    static bool isBulletLaunched;
    // Real seconds the flight takes, before the speed boost near the target.
    float TimeToReachDestination = 4.0f;
    // The first live controller: a later one does not replace it.
    static inline engine::Instance<BulletLaunchController, engine::At::Wake, engine::Keep::First> instance;

    // Starts the flight of the final bullet from `bulletSpawnTransform` to `hitInfo`; the kill
    // event (shared with the weapon, never copied) deals the kill when it arrives.
    void LaunchBullet(engine::Ref<engine::Transform> bulletSpawnTransform, const engine::Hit& hitInfo,
                      std::shared_ptr<engine::EventList<>> onKillEvent);
    // With true, the flight's time scale (and its fixed step); with false nothing.
    void IsSlowMoState(bool status);
    // Enables or disables the gameplay camera.
    void ActivateOtherCams(bool status);
    void DisableDOF();
    // The kill event's last listener: the cut from the flight to the look-at shot.
    void ShiftCameras();
    // The blood effect at the bullet, then the look-at camera turned to the bullet every frame
    // for as long as the routine's host lives.
    engine::Routine finalLookCam();
    void PlayBloodEffect();

protected:
    void onStart() override;

private:
    engine::Routine TravelSound();
};
