#pragma once
// The cover player's hit points: hits with their hurt sound and camera shake, the low-health
// grey-out and medic hint, the HUD's health bar, the death event (raised once for good) and an
// optional respawn 5 s after the death.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {
class Animator;
class GrayscaleFilter;
class Transform;
}  // namespace engine

class Health : public engine::Behaviour {
    ENGINE_COMPONENT(Health, engine::Behaviour)

public:
    // Unless invincible: `health` −= `damage`, with the hurt sound (flat, from the pooled
    // sounds) and the weapon hub's camera shake when a hurt sound is set. Below
    // `minimumHealthThershold` the medic hint shows. The HUD's health bar then shows the health
    // either way.
    void Takedamage(float damage);
    // Unless invincible, and only while the animator float "BZWep" is 0: the "Hurt" trigger.
    void TakedamageReact();
    // A medic kit: 100 more hit points, past the maximum too; the medic hint hides once the
    // health is above its threshold.
    void GenerateHealth();
    // A health restocker's regeneration: 1 point per second of the frame time while below 70.
    void HealthGenerate();
    // Back at `RespawnLocation` (when set) with the full health; the animator's "Reset" trigger.
    // Reached by name 5 s after a death when the carrier can respawn.
    void Respawn();

    // Designer-set
    engine::Ref<engine::GrayscaleFilter> GrayScaleComponent;  // its fade follows low health
    bool showGrayScale = true;
    float grayScaleIntensity = 2.0f;        // grey-out gain
    float grayScaleStartPercentage = 0.0f;  // health percentage at and below which the grey-out runs
    float health = 100.0f;                  // current hit points
    bool Invincible = false;                // hits change nothing but the HUD
    bool canRespawn = false;                // respawn 5 s after the death
    engine::Ref<engine::Transform> RespawnLocation;  // optional
    engine::AudioClip hurtSFX;                        // optional
    engine::EventList<> onDeathEvent;                 // raised once, at the first death
    float minimumHealthThershold = 0.0f;              // below it the medic hint shows
    engine::Ref<engine::SceneObject> MedicNotification;  // optional medic hint

    // State
    engine::Ref<engine::Animator> anim;  // the carrier's own, taken at start
    bool alive = false;                  // health ≥ 1, as of the component's last wake or frame
    float maxHealth = 0.0f;              // the health at start
    float defaultHealth = 0.0f;          // the health at start: base of the grey-out percentage
    bool deadTriggered = false;          // the death event has been raised; never cleared
    float currentHealthPerc = 0.0f;      // health in percent of `defaultHealth`, as last computed
    float threshHoldValue = 0.0f;        // `defaultHealth` × start percentage / 100, as last computed

protected:
    void onWake() override;
    void onStart() override;
    void onFrame() override;

private:
    void UpdateAlive();
    void GreyOut();
    // The HUD hub's health bar and numbers: `health` of `maxHealth`, with the hurt flash. A scene
    // without a HUD (a test range) plays on without it.
    void ShowOnHud() const;
};
