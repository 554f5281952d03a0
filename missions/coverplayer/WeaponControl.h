#pragma once
// The cover player's weapon hub. Each frame it decides whether a shot leaves the gun, casts the
// shot ray, launches the pooled bullet, plays sound, light, muzzle flash and camera shake, places
// the guns in the hands for every stance and applies recoil; it forwards the animation events of
// fists, rocket and grenade and hands the last kill of a mission to the kill camera.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/selection/Enums.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class Light;
class ParticleSystem;
class VirtualCamera;
struct Hit;
}  // namespace engine
struct MenueSelectionStats;
class AnimStates;
class BodyPartHealth;
class GrenadeController;
class IKControl;
class InputControl;
class WeaponInfo;

class WeaponControl : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponControl, engine::Behaviour)

public:
    // The hub of the running scene (the last one woken); explosions and enemies shake its camera.
    static inline engine::Instance<WeaponControl> instance;

    // Ignored while aiming; otherwise the slot moves by `changeValue` (−1 from the pistol slot 0
    // gives the rifle slot 1) and the animator's "SwitchWeapon" trigger fires.
    void SwitchWeapon(int changeValue);
    // The camera shake of a blast, a rocket or a hurt (callers set `blastshake` first).
    void ShakeCameraOnFire(float intensity, float time);
    // One shot of the sniper rifle, bound to the sniper fire control; ready again 0.35 s later.
    void SniperFire();
    void RevertSniperFireRate();

    // Animation events
    void FistOn();
    void FistOff();
    void ActivateLauncherBullet();
    void DisableLauncherBullet();
    void ThrowGrenade();
    void DeactivateGrenadeLayer();

    // Plays `clip` on the next pooled sound object at `position`.
    void PlaySound(engine::AudioClip clip, engine::Vector3 position, float volume);

    // Designer-set
    engine::AssetRef<MenueSelectionStats> menueStats;  // the level's gun kind
    engine::Ref<InputControl> inputControl;
    engine::Ref<GrenadeController> grenadeController;
    std::vector<engine::Ref<engine::SceneObject>> FistDamage;  // the fist hit triggers
    engine::Ref<engine::SceneObject> LauncherBullet;           // the rocket shown on the launcher

    // Guns and slots
    int CurrentSlot = 0;  // 0 pistol, 1 rifle; any value above 1 becomes 0
    engine::Ref<engine::SceneObject> CurrentGun, HolsterGun;  // in the hands, on the body
    engine::Ref<engine::Transform> Rifle, Pistol;
    engine::Ref<WeaponInfo> weaponInfo;  // the gun that fires: taken once from CurrentGun while empty

    // Placements
    engine::Ref<engine::Transform> HandPos;  // while a busy animation plays
    engine::Ref<engine::Transform> RiflePlaceHip, RiflePlaceHolster, RiflePlaceAimLHS, RiflePlaceAimRHS,
        RiflePlaceBlindFire, RiflePlaceBlindFireLHS;
    engine::Ref<engine::Transform> PistolPlaceHip, PistolPlaceHolster, PistolPlaceAimLHS, PistolPlaceAimRHS,
        PistolPlaceCover, PistolPlaceBlindFire, PistolPlaceBlindFireLHS;
    engine::Ref<engine::Transform> BlockedPos, BlockedPosLHS;

    // Aim block (set by the aim tracker): no firing while the aim is blocked
    bool useAimBlock = true;
    bool BlockedAim = false;
    bool reloadCancelsZoom = false;  // aiming shows only while the hand IK is active

    // Shot
    float bulletSpeed = 100.0f;  // metres per second
    float damage = 40.0f;
    float fireDelay = 3.0f;      // seconds the firing pose is held before the first shot
    float currentFireDelay = 0.0f;
    bool canFire = true;         // the sniper rifle is ready
    bool alreadyLaunched = false;  // the level's last bullet went to the kill camera
    engine::Ref<engine::Transform> slowmoBulletLaunchPosition;  // where the kill camera's bullet starts
    engine::EventList<> onSniperFire;

    // Sound, light, flash and shake
    float AudioVolume = 1.0f;  // the rifle shot
    bool miniFireStarted = false, introSFxStarted = false, previouslyFiring = false;
    engine::Ref<engine::ParticleSystem> customMuzzleFlash, customMuzzleFlashback;
    engine::Ref<engine::Light> fireLight;
    float intensity = 1.0f;       // the light at a shot
    float lightDropSpeed = 0.0f;  // intensity lost per second
    engine::Ref<engine::VirtualCamera> firingCamera;  // its noise amplitude gain is the shake
    float shakeIntensity = 1.0f, shakeTime = 0.2f;
    float currentShakeTime = 0.0f;  // falls by 5 per second
    bool blastshake = false;        // a blast's shake runs: shots do not restart it

    // Links, taken from the own object when the hub wakes
    engine::Ref<IKControl> IK_Script;
    engine::Ref<AnimStates> AS_Script;
    engine::Ref<engine::Animator> anim;

protected:
    void onWake() override;
    void onFrame() override;

private:
    enum class Hands { Right, Left, RightOnly };

    void Shake();
    void PlaceGuns();
    void MoveGun(const engine::Ref<engine::Transform>& target, bool easing);
    void SetHands(Hands hands);
    void FireLoop();
    void Fire(Enums::WeaponTypeCast kind);
    void SpawnBullet(const engine::Hit& hit, Enums::WeaponTypeCast kind);
    bool HandOverFinalBullet(BodyPartHealth& hitBox, const engine::Hit& hit);
    void ShowAmmo(const WeaponInfo& gun);
    void ShowShot();
    void SetFists(bool active);
    float AnimatorFloat(const char* name) const;
};
