#pragma once
// The health of everything that can be shot in the missions: enemies, robots, drums, special
// targets and vehicles. Damage enters only through Deal: a floating damage number, the hit
// reaction, whole-point health, and for a kill the death steps (sound, kill count, death event,
// kill badge, health bar, colliders off, wreck). Activation scales the health by the difficulty
// tier; the late step regenerates it and fades the hit-reaction layer.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "enemies/DifficultyConfig.h"

namespace engine {
class Animator;
class AudioSource;
class UiRect;
struct Hit;
}  // namespace engine

class CharacterHealth : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterHealth, engine::Behaviour)

public:
    // The only damage entry. Nothing while below 1 health or immune. A hit with a sender (a
    // bullet striking the character itself) never kills: it leaves at least 1.
    void Deal(float amount, engine::SceneObject* sender, const engine::Hit& raycastHit);

    // With a director whose finish is not armed, the dead character's object goes 4 s later.
    void MDisable();
    // `Health` + `amount`, whole, within 0..MaxHealth.
    void Heal(float amount);
    // Marks the character dead at 0 health, without the death steps.
    void OnDead();
    // Clears the dead mark; a negative health becomes 0.
    void OnResurrect();
    // A random one of `dieSounds` on the object's audio source.
    void PlayDieSound();
    // The first blood spatter among the object and its children shows its decal.
    void ShowBloodSpatter();
    // Every fourth call plays `deathBloodSfx`; the bar's width follows Health ÷ totalHealth.
    void UpdateHealthBar();

    // The enabled one on `object`, or null.
    static CharacterHealth* Get(const engine::SceneObject& object);
    static bool Contains(const engine::SceneObject& object);

    // Designer-set
    bool isBoss = false;  // the boss multiplier of the difficulty tier
    std::vector<engine::AudioClip> dieSounds;
    bool UseHitReaction = false;  // fade out the hit-reaction layer
    int hitLayer = 3;
    engine::Ref<engine::UiRect> healthBar;
    float originalBarScale = 0.0f;  // the bar's full width
    engine::Ref<engine::SceneObject> DestroyedObject;  // the wreck's template
    float totalHealth = 0.0f;  // divisor of the bar's width
    engine::Ref<engine::AudioSource> deathBloodSfx;
    engine::Ref<engine::AudioSource> dieSound;  // played first on death
    int Health = 100;  // a whole number
    float MaxHealth = 100.0f;
    float Regeneration = 0.0f;  // per second, in the late step
    float DamageMultiplier = 1.0f;
    bool IsTakingDamage = true;  // false: immune
    bool ExternalTarget = false;  // while the finish is armed its death raises no event here
    engine::EventList<> onDieEvent;
    float lowHealthThreshhold = 10.0f;
    engine::EventList<> onLowhealthEvent;  // after a hit leaving Health at or below the threshold

    // Run time
    bool _isDead = false;
    DifficultyTier tier = DifficultyTier::Neutral();  // read at the last activation
    bool isHeadshot = false;  // the last hit box that hit it was a head; never cleared
    int tempMaxHp = 150;      // the designer Health, from wake on
    engine::Ref<engine::Animator> _animatorComponent;
    float hitLayerWeight = 0.0f;
    int takeDamageCounter = 0;  // UpdateHealthBar calls

protected:
    void onWake() override;
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;

private:
    void ShowDamageNumber();
    void Die();
    void ShowKillBadge();
    void SwitchOffColliders();

    float designerMaxHealth = 100.0f;  // MaxHealth at wake: the base of every tier scaling
};
