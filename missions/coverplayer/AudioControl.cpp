/*
 * Drives two separate sound paths that share the MovementSounds switch. Each frame onFrame reads
 * the AnimStates and the animator's parkour value, then either stops the footstep loop or hands
 * PlayLoop the walk or sprint clip. Apart from the frame, the named event methods each pass a
 * group switch, a clip and a volume to PlayOnce. Only the loop uses the links taken in onStart, so
 * the one-shots work without them.
 */
#include "missions/coverplayer/AudioControl.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/AnimStates.h"

ENGINE_METHODS(AudioControl, PlaySFX, SwitchSFX, SlidingSFX, GetUpSFX, VaultSFX, ClimbSFX, FallSFX, SwishSFX, SwashSFX,
               ReshaftSFX, UnloadSFX, ReloadSFX, BreathSFX1, BreathSFX2, BreathSFX3)
ENGINE_FIELDS(AudioControl, anim, as_script, Movement, MovementSounds, WeaponSounds, BreathingSounds, FootSteps, walk,
              sprint, TakeCoverSFX, SwitchSound, SlideSFX, getupSFX, vaultSFX, climbSFX, fallSFX, reshaftSFX, unloadSFX,
              reloadSFX, swishSFX, swashSFX, breathe1, breathe2, breathe3)

void AudioControl::onStart() {
    anim = find<engine::Animator>();
    as_script = find<AnimStates>();
}

void AudioControl::StopLoop() const {
    if (Movement && Movement->isPlaying()) Movement->stop();
}

// A new clip ends what the loop played before, as changing a source's clip does.
void AudioControl::PlayLoop(const engine::AudioClip& clip) const {
    // Called on every moving frame, so an unchanged clip that is already playing is left alone;
    // restarting it each time would never let a step be heard through.
    engine::AudioSource* loop = Movement.get();
    if (!loop) return;
    if (!(loop->clip == clip)) {
        if (loop->isPlaying()) loop->stop();
        loop->clip = clip;
    }
    if (!loop->isPlaying()) loop->play();
}

void AudioControl::onFrame() {
    const AnimStates* states = as_script.get();
    // Missing states do not count as the combat stance, so the FootSteps object still follows
    // MovementSounds alone.
    if (!MovementSounds || (states && states->Aggressive)) {
        StopLoop();
        if (FootSteps) FootSteps->setActive(false);
        return;
    }
    if (FootSteps) FootSteps->setActive(true);
    if (!states) return;
    // Without an animator the value is 0, which means no parkour, and movement alone decides.
    const float parkour = anim ? anim->getFloat("ParkourState") : 0.0f;
    if (parkour != 0.0f || (states->Speed == 0.0f && states->Direction == 0.0f)) {
        StopLoop();
    } else if (states->InCover) {
        // Sprint is not consulted in cover: Direction 1 with Sprint set still plays walk.
        if (states->Direction != 0.0f) PlayLoop(walk);
    } else {
        PlayLoop(states->Sprint && !states->Aiming ? sprint : walk);
    }
}

void AudioControl::PlayOnce(bool groupOn, const engine::AudioClip& clip, float volume) const {
    // An unassigned clip is skipped quietly, and the position is read at the moment of the event.
    if (groupOn && clip) engine::AudioSource::playOnceAt(clip, transform().position(), volume);
}

void AudioControl::PlaySFX() { PlayOnce(MovementSounds, TakeCoverSFX, 0.9f); }
void AudioControl::SwitchSFX() { PlayOnce(MovementSounds, SwitchSound, 0.7f); }
void AudioControl::SlidingSFX() { PlayOnce(MovementSounds, SlideSFX, 0.8f); }
void AudioControl::GetUpSFX() { PlayOnce(MovementSounds, getupSFX, 0.8f); }
void AudioControl::VaultSFX() { PlayOnce(MovementSounds, vaultSFX, 0.8f); }
void AudioControl::ClimbSFX() { PlayOnce(MovementSounds, climbSFX, 0.8f); }
void AudioControl::FallSFX() { PlayOnce(MovementSounds, fallSFX, 0.8f); }
void AudioControl::SwishSFX() { PlayOnce(WeaponSounds, swishSFX, 0.8f); }
void AudioControl::SwashSFX() { PlayOnce(WeaponSounds, swashSFX, 0.8f); }
void AudioControl::ReshaftSFX() { PlayOnce(WeaponSounds, reshaftSFX, 0.8f); }
void AudioControl::UnloadSFX() { PlayOnce(WeaponSounds, unloadSFX, 0.8f); }
void AudioControl::ReloadSFX() { PlayOnce(WeaponSounds, reloadSFX, 0.8f); }
void AudioControl::BreathSFX1() { PlayOnce(BreathingSounds, breathe1, 1.0f); }
void AudioControl::BreathSFX2() { PlayOnce(BreathingSounds, breathe2, 1.0f); }
void AudioControl::BreathSFX3() { PlayOnce(BreathingSounds, breathe3, 1.0f); }
