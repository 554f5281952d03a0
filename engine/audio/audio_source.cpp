/*
 * Turns the settings and play calls of a scene-object component into playback state and a gain per
 * audio update. Play calls check for a clip and pass on to playback_, which holds the voices.
 * Enabling puts the source on the audio system's list, and that list drives audioUpdate().
 * Disabling or destroying stops playback and takes the source off again.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source_pool.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace engine {

namespace detail {
void audioRegister(AudioSource& source);
void audioUnregister(AudioSource& source);
}  // namespace detail

// playback_, groupIndex_ and resolvedGroup_ keep their default initialisers, so the copy is silent
// and looks up its mixer group on its own first update.
AudioSource::AudioSource(const AudioSource& other) : Component(other) { copyAudioSettings(other, *this); }

void AudioSource::setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

void AudioSource::setPitch(float p) { pitch_ = std::clamp(p, -3.0f, 3.0f); }

bool AudioSource::warnIfNoClip(const char* call) const {
    if (clip) return false;
    logWarning([&] { return std::string("AudioSource.") + call + " without a clip on " + object().path(); });
    return true;
}

void AudioSource::play() {
    if (warnIfNoClip("play")) return;
    playback_.play(clip, loop);
}

void AudioSource::playAfter(float realSeconds) {
    if (warnIfNoClip("playAfter")) return;
    playback_.playAfter(clip, loop, realSeconds);
}

void AudioSource::playAt(double audioClockTime) {
    if (warnIfNoClip("playAt")) return;
    playback_.playAt(clip, loop, audioClockTime);
}

void AudioSource::stop() { playback_.stop(); }
void AudioSource::pause() { playback_.pause(); }
void AudioSource::resume() { playback_.resume(); }

void AudioSource::playOnce(AudioClip oneShot, float volumeScale) {
    if (!oneShot) {
        logWarning([&] { return "AudioSource.playOnce without a clip on " + object().path(); });
        return;
    }
    playback_.playOnce(oneShot, volumeScale);
}

bool AudioSource::isPlaying() const { return playback_.isPlaying(); }

float AudioSource::time() const { return static_cast<float>(playback_.time()); }

void AudioSource::setTime(float seconds) { playback_.setTime(seconds); }

void AudioSource::audioUpdate(double realDt, double clockNow, const Vector3* listener, float listenerVolume,
                              bool listenerPaused) {
    Mixer& mixer = Audio::mixer();
    // The index is cached and looked up again only when outputGroup changes. Storing the name
    // before the lookup makes an unknown group warn once, not on each update.
    if (groupIndex_ == -2 || resolvedGroup_ != outputGroup) {
        resolvedGroup_ = outputGroup;
        groupIndex_ = mixer.groupIndex(outputGroup);
        if (groupIndex_ < 0) {
            logWarning([&] { return "unknown mixer group '" + outputGroup + "' on " + object().path() + "; using Master"; });
            groupIndex_ = mixer.masterGroup();
        }
    }
    const float distance = listener ? Vector3::distance(transform().position(), *listener) : 0.0f;
    const float attenuation = spatialGain(spatialBlend, distanceAttenuation(rollOff, minDistance, maxDistance, distance));
    // Mute only zeroes the gain; the update below still runs, so the position moves on.
    const float g = mute ? 0.0f : volume_ * attenuation * mixer.groupGain(groupIndex_) * listenerVolume;
    // loop is a public field, so handing it over here lets a change reach a clip that is already
    // playing.
    playback_.setLoop(loop);
    playback_.update(realDt, clockNow, pitch_, listenerPaused && !ignoreListenerPause, g);
}

void AudioSource::onEnable() {
    detail::audioRegister(*this);
    // Goes past play() so that a source without a clip enables without a warning.
    if (playOnEnable && clip) playback_.play(clip, loop);
}

void AudioSource::onDisable() {
    playback_.stop();
    detail::audioUnregister(*this);
}

void AudioSource::onDestroy() {
    playback_.stop();
    detail::audioUnregister(*this);
}

}  // namespace engine
