#pragma once
// One gun of the cover player or of a navigation-mesh enemy: its hand targets, muzzle, magazine and
// spare magazines, sounds, rate of fire, recoil, spray and minigun barrel. It reloads itself when
// its magazine runs empty or on the reload control and the HUD's reload button, and each physics
// step turns its bullet spawner towards the point under the screen centre. The weapon hub fires
// the current gun and reads and changes these fields.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
class AnimStates;
class InputControl;
class WeaponControl;

class WeaponInfo : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponInfo, engine::Behaviour)

public:
    // The HUD's reload button: unless the magazine is full or a reload is already under way, the
    // gun user's reload starts (without testing the spare magazines or the busy animation).
    void ReloadFunction();
    // Completes a reload, 1.5 s after it started: a full magazine from one spare.
    void Reload();
    // The end of a reload, 1 s after it completed (0.6 s on sniper levels).
    void DelayedReloadEndEvents();
    // Seven spare magazines.
    void Restock();
    // After each shot: both spray angles move by a uniform random amount within ±MaxSpray / 2
    // (five times that for a navigation-mesh enemy).
    void BulletSpray();
    // One frame of the minigun barrel's spin: up by `barrelRotateSpeed` per second while firing,
    // down at a seventh of that otherwise, within 0..20 degrees per frame.
    void RotateMiniGunBarrel(bool isFiring);

    // Hand IK targets, with the camera on the right (_R) or the left (_L) shoulder
    engine::Ref<engine::Transform> LeftHand_R, RightHand_R, LeftHand_L, RightHand_L;

    engine::Ref<engine::SceneObject> GunUser;  // the carrier; its hubs are looked up at start
    float Damage = 0.0f;  // per shot of a navigation-mesh enemy (the player's shots use the hub's)

    // Muzzle
    engine::Ref<engine::Transform> realisticBulletTransform;  // where the pooled bullet starts
    engine::Ref<engine::Transform> bulletspawn;  // origin and direction of the shot ray; carries the spray
    engine::Ref<engine::Transform> BulletSpawner;  // turned every physics step towards the aim point

    // Magazine
    int AmmoLeft = 30;  // rounds in the magazine
    int Totalammo = 30; // magazine size
    int megazine = 0;   // spare magazines; the HUD's reserve is Totalammo × megazine

    // Sounds
    engine::AudioClip gunShot, sniperShot, EmptyShot;
    engine::Ref<engine::AudioSource> miniGinLoopSound, miniGunIntroSound, miniGunOutroSound;

    // Minigun barrel
    engine::Ref<engine::Transform> miniGunBarrel;
    float barrelRotateSpeed = 3.0f;
    float speed = 0.0f;  // degrees per frame

    // Reload
    bool Setreload = false;           // a reload may start
    float reloadDelay = 2.0f;         // threshold of the delay counter
    float currentReloadDelay = 0.0f;  // the delay counter, in scaled seconds of frames

    // Rate of fire
    float nextFire = 0.0f;  // game time before which no shot leaves
    float fireRate = 0.7f;  // seconds between shots

    // Recoil
    float recoilAmount = 0.0f;
    float recoilRecoverTime = 0.0f;
    float currentRecoilZPos = 0.0f;  // negative after shots
    float currentRecoilZPosV = 0.0f;

    // Spray
    float MaxSpray = 0.0f;
    float XRotation = 0.0f, YRotation = 0.0f;  // degrees

    // Aim
    engine::Vector3 crosshairPoint;                 // the current aim point
    engine::Ref<engine::SceneObject> last_PersonAimed;  // the enemy whose label was last switched on

    // Raised when a reload starts and when it has ended (the level setups add listeners)
    engine::EventList<> onWeaponReloadEvent, onWeaponReloadEnd;

    // Hubs of GunUser, looked up at start
    engine::Ref<WeaponControl> WeaponControlComponent;
    engine::Ref<InputControl> InputControlComponent;
    engine::Ref<engine::Animator> AnimatorComponent;
    engine::Ref<AnimStates> AnimationStatesComponent;

protected:
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    bool IsCurrent() const;
    bool CarriedByCoverPlayer() const;
    bool CarriedByNavMeshEnemy() const;
    void BeginReload();
    void ReleaseRightHand(bool released);
    void ShowAmmo() const;
    void ShowFireButton(bool shown) const;
    void SwitchOffLabel() const;
    void AimSpawner() const;
};
