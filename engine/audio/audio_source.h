#pragma once
// AudioSource: plays clips on a scene object. Several may sit on one object, in add order.
// The headless back end tracks playback and the effective gain of every voice; the window back
// end mixes real samples with the same model.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/source_playback.h"
#include "engine/audio/voice.h"
#include "engine/core/component.h"

namespace engine {

struct Vector3;

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource, Component)

public:
    AudioSource() = default;
    // Copies (clones, pools) take the settings only: a copy starts silent.
    AudioSource(const AudioSource& other);

    // Settings
    AudioClip clip;
    bool loop = false;
    bool playOnEnable = true;   // plays when enabled, if it has a clip
    bool mute = false;
    float spatialBlend = 0.0f;   // 0 flat .. 1 positional
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    RollOff rollOff = RollOff::Logarithmic;
    float dopplerLevel = 1.0f;
    float spread = 0.0f;
    int priority = 128;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    std::string outputGroup = "Master";   // mixer group
    bool ignoreListenerPause = false;

    float volume() const { return volume_; }
    void setVolume(float v);   // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float p);   // clamped to -3..3; the time scale does not touch it

    // Playback of the main clip
    void play();                      // from 0
    void playAfter(float realSeconds);
    void playAt(double audioClockTime);
    void stop();                      // resets the position
    void pause();                     // keeps the position
    void resume();
    // An overlapping voice of another clip; `clip` does not change.
    void playOnce(AudioClip oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    float time() const;
    void setTime(float seconds);

    // A one-shot at a world position on a hidden pooled positional source.
    static void playOnceAt(AudioClip oneShot, const Vector3& position, float volume = 1.0f);

    // What the back end plays: voices and their effective gains of the last audio update.
    const SourcePlayback& playback() const { return playback_; }
    float gain() const { return playback_.mainVoice().gain; }

    // Called by the audio system each audio update.
    void audioUpdate(double realDt, double clockNow, const Vector3* listener, float listenerVolume,
                     bool listenerPaused);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool warnIfNoClip(const char* call) const;

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    SourcePlayback playback_;
    int groupIndex_ = -2;   // resolved on first use; -2 unresolved
    std::string resolvedGroup_;
};

// AudioListener: the ears of the scene, on the main camera in content. Global pause and volume.
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener, Component)

public:
    // Sources without ignoreListenerPause hold while paused.
    static void setPaused(bool paused);
    static bool paused();
    static void setVolume(float volume);   // 0..1
    static float volume();

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
