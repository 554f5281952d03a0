#pragma once
// The cover player's sounds: the footstep loop that follows walking and sprinting (quiet in the
// combat stance and during parkour), and the one-shot sounds the player's animation events ask
// for, each played at the player's position while its group (movement, weapon, breathing) is on.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine
class AnimStates;

class AudioControl : public engine::Behaviour {
    ENGINE_COMPONENT(AudioControl, engine::Behaviour)

public:
    // Animation events: movement sounds
    void PlaySFX();
    void SwitchSFX();
    void SlidingSFX();
    void GetUpSFX();
    void VaultSFX();
    void ClimbSFX();
    void FallSFX();
    // Weapon sounds
    void SwishSFX();
    void SwashSFX();
    void ReshaftSFX();
    void UnloadSFX();
    void ReloadSFX();
    // Breathing
    void BreathSFX1();
    void BreathSFX2();
    void BreathSFX3();

    // Taken at start
    engine::Ref<engine::Animator> anim;
    engine::Ref<AnimStates> as_script;

    // Designer-set
    engine::Ref<engine::AudioSource> Movement;  // the footstep loop
    bool MovementSounds = false, WeaponSounds = false, BreathingSounds = false;
    engine::Ref<engine::SceneObject> FootSteps;  // shown while the movement sounds play
    engine::AudioClip walk, sprint;
    engine::AudioClip TakeCoverSFX, SwitchSound, SlideSFX, getupSFX, vaultSFX, climbSFX, fallSFX;
    engine::AudioClip reshaftSFX, unloadSFX, reloadSFX, swishSFX, swashSFX;
    engine::AudioClip breathe1, breathe2, breathe3;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void PlayOnce(bool groupOn, const engine::AudioClip& clip, float volume) const;
    void StopLoop() const;
    void PlayLoop(const engine::AudioClip& clip) const;
};
