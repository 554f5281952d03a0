#pragma once
// The first-person player: its vital state (health, optional hunger and thirst), the single damage
// entry with the block of a blocking weapon, healing and regeneration, pain feedback, death with the
// killer camera, the reset with a spell of invulnerability, bullet time and the shared time scale,
// and the aim toggle. Reached through `FPSPlayer::instance`.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

class PlayerWeapons;
class WeaponBehavior;
class WeaponEffects;
class AIMotorController;
class NPCRegistry;
class MultiplayerPoolManager;
class InputControlFPS;
class FPSRigidBodyWalker;
class Ironsights;
class SmoothMouseLook;
class MainMenu;
class PlayerCameraControl;
class PainFade;
class LevelLoadFade;
class HealthText;
class HungerText;
class ThirstText;
namespace engine {
class AudioSource;
class Collider;
class Image;
class Camera;
class GrayscaleFilter;
class Material;
class ParticleSystem;
class Renderer;
class Value;
class VirtualCamera;
}  // namespace engine

class FPSPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(FPSPlayer, engine::Behaviour)

public:
    static inline engine::Instance<FPSPlayer> instance;

    // The one rule of death: below 1 hit point.
    bool IsDead() const { return hitPoints < 1.0f; }

    // Damage and healing
    void ApplyDamage(float damage, engine::Ref<engine::Transform> attacker, bool isMeleeAttack);
    // Message form: {damage (number), attacker (transform or none), melee (bool)}.
    void ApplyDamageMessage(const std::vector<engine::Value>& args);
    void RegenerateHealth(float amount);
    void HealPlayer(float healAmt, bool isHungryThirsty);
    void UpdateHunger(float amount);
    void UpdateThirst(float amount);

    // Death and respawn
    void Die();
    void ShowKiller();
    void DelayedReset();
    void ResetPlayer();

    // Bullet time for `duration` scaled seconds (nothing when it is on already).
    void ActivateBulletTime(float duration);
    void UpdateHitTime();
    void UpdateHitmarker();
    void RestartMap();

    // The rig's root object is only packaging: at start it lets go of its children and goes.
    bool removePrefabRoot = true;

    // Vital state
    float hitPoints = 100.0f;
    float maximumHitPoints = 200.0f;
    float defaultHitpoints = 100.0f;
    bool showHpUnderZero = true;
    bool invulnerable = false;
    float timeLastDamaged = 0.0f;
    engine::Ref<engine::Transform> attacker;
    bool regenerateHealth = false;
    float maxRegenHealth = 100.0f;
    float healthRegenDelay = 7.0f;
    float healthRegenRate = 25.0f;
    float InvincibleTimeAfterDeath = 5.0f;
    float InvincibleSpeed = 5.0f;
    bool InvincibleModeActive = false;
    bool usePlayerHunger = false, usePlayerThirst = false;
    float maxHungerPoints = 100.0f, maxThirstPoints = 100.0f;
    float hungerInterval = 7.0f, thirstInterval = 7.0f;
    float hungerPoints = 0.0f, thirstPoints = 0.0f;
    float starveInterval = 3.0f, thirstDmgInterval = 3.0f;
    float starveDmgAmt = -5.0f, thirstDmgAmt = -5.0f;

    // Bullet time and pause
    bool allowBulletTime = true;
    bool bulletTimeActive = false;
    float bulletTimeSpeed = 0.35f;
    float sloMoMoveSpeed = 2.0f;
    bool bullettimefxstate = false;
    float initialFixedTime = 0.02f;
    bool restarting = false;  // a scene restart is fading out: input and time-scale control stop
    bool paused = false;
    float pauseTime = 1.0f;
    bool menuDisplayed = false;
    float menuTime = 1.0f;
    bool pauseHidesCursor = true;

    // Damage feedback and block
    engine::Color PainColor{1, 0, 0, 0.5f};
    engine::Color painFadeColor;
    float painScreenKickAmt = 0.016f;
    float gotHitTimer = -1.0f;
    engine::Vector3 shakeRotation{3, 2, 3};
    float shakeIntensity = 2.0f;
    float shakeFadeInTime = 0.075f, shakeOutTime = 0.05f;
    bool blockState = false;
    float blockAngle = 0.0f;
    engine::Ref<engine::SceneObject> blockParticles;  // sparks in front of the view on a block
    float blockParticlesPos = 0.0f;
    bool showGrayScale = true;
    float grayScaleStartPercentage = 0.0f;
    engine::Ref<engine::GrayscaleFilter> GrayScaleComponent;

    // Sounds and sources
    engine::AudioClip painLittle, painBig, painDrown, die, dieDrown, enterBulletTimeFx, exitBulletTimeFx, hitMarker;
    engine::AudioClip gasp, catchBreath, jumpfx;  // played by the movement
    engine::Ref<engine::AudioSource> otherfx, hitmarkfx;
    float pitch = 0.5f;

    // Death and killer camera
    engine::Ref<engine::SceneObject> TPSDeathModel;
    engine::Ref<engine::VirtualCamera> FinalDealthCam;
    engine::Ref<engine::VirtualCamera> mainVirtualCamera;
    std::uint32_t deathCamMask = 0xFFFFFFFFu, defaultCamMask = 0xFFFFFFFFu;
    float defaultCamFar = 1000.0f;
    std::vector<engine::Ref<engine::Renderer>> PlayerTPSBodyMeshes;
    std::vector<std::shared_ptr<engine::Material>> materialsList;
    float intensitySinValue = 0.0f;
    engine::Ref<MultiplayerPoolManager> multiplayerUI;  // the bot-match director, in bot matches only

    // Aim toggle
    bool zoomed = false;
    float zoomDelay = 0.4f;
    float zoomStart = -2.0f, zoomEnd = 0.0f;
    bool zoomStartState = false, zoomEndState = false, zoomBtnState = true;
    float zoomStopTime = 0.0f;
    bool dzAiming = false;  // dead-zone aiming in zooming mode (set by the weapon pivot)

    // Use ray, orders and the reticle's two looks
    float reachDistance = 2.1f;
    engine::LayerMask rayMask = engine::LayerMask::all();
    engine::Ref<engine::Collider> objToPickup;
    float usePressTime = 0.0f, useReleaseTime = -8.0f;
    bool useState = false, pressButtonUpState = false, pickUpBtnState = true;
    float moveCommandedTime = -10.0f;
    bool canBackstab = false;
    engine::Ref<AIMotorController> AIComponent;  // character under the use ray
    engine::Ref<engine::Image> crosshairUiImage, hitmarkerUiImage;
    std::string aimingReticle, hitmarkerReticle, pickupReticle, swapReticle, noPickupReticle, pickupTex;
    bool useSwapReticle = true;
    engine::Color reticleColor{1, 1, 1, 1}, pickupReticleColor{1, 1, 1, 1}, hitmarkerColor{1, 1, 1, 1};
    bool crosshairTextureState = false;
    bool crosshairVisibleState = true;

    // Aim point: the viewport point the aim lands on, for the crosshair placement. Worked out
    // while dead-zone aiming or `raycastCrosshair` (set by the weapon sway); else the centre.
    bool raycastCrosshair = false;
    engine::Vector3 camCrosshairPos{0.5f, 0.5f, 0.0f};

    // Hit marker
    float hitTime = -10.0f;
    bool hitMarkerState = false;

    // Labels and overlays
    std::vector<engine::Ref<HealthText>> healthTexts;  // value and shadow
    std::vector<engine::Ref<HungerText>> hungerTexts;
    std::vector<engine::Ref<ThirstText>> thirstTexts;
    engine::Ref<engine::SceneObject> painFadeObj, levelLoadFadeObj;
    engine::Ref<engine::SceneObject> helpTextObj, waveTextObj, warmupTextObj;
    bool showHelpText = true;
    bool crosshairEnabled = true;
    engine::Color initialReticleColor{1, 1, 1, 1};

    // Events bound in scene data
    engine::EventList<> onPlayerDamageEvent;
    engine::EventList<> onPlayerDeathEvents;

    // Links found at start
    engine::Ref<engine::SceneObject> mainCamObj;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<MainMenu> MainMenuComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the drawn weapon, set by the inventory
    engine::Ref<WeaponEffects> WeaponEffectsComponent;
    engine::Ref<NPCRegistry> NPCRegistryComponent;  // on the scene object "NPC Manager"

protected:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

private:
    engine::Routine BulletTime(float duration);
    engine::Routine ActivateInvincibleMode();
    void refreshHealthLabels();
    void pushHealthBar(bool adjust);
    // A HUD that arrives after the player started shows the health again.
    void showOnLateHud() { pushHealthBar(true); }
    void painFlash(engine::Color color);
    void playOnce(const engine::AudioClip& clip);
    void cameraKick(float damage, bool zoomedNonBlocking);
    void emitBlockParticles();
    void updateBulletTime();
    void updatePause();
    void updateAimToggle();
    void updateRegenerationAndHunger();
    void updateGrayscale();
    void updateUseRay();
    void showAimingIcon();
    void showPickupIcon();
    const std::string& pickupIconFor(const engine::SceneObject& item) const;
    engine::Vector3 lookDirection(const WeaponBehavior* weapon) const;
    void updateAimPoint();
    engine::Camera* mainCamera() const;

    bool deathSequenceRan = false;
    engine::Ref<engine::Collider> lastUseHit;
    std::vector<engine::ParticleSystem*> sparks;  // reused by every block
    float lastHungerTime = 0.0f, lastStarveTime = 0.0f;
    float lastThirstTime = 0.0f, lastThirstDmgTime = 0.0f;
};
