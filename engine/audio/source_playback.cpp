/*
 * Runs a main voice and a fixed array of one-shots, with a single slot for a start that is still
 * waiting. Scheduling only fills that slot and a later call overwrites it; update starts the voice
 * once it is due, then moves positions and records gains. Pausing merely sets a flag that update
 * and isPlaying read.
 */
#include "engine/audio/source_playback.h"

#include <algorithm>

namespace engine {

void SourcePlayback::play(AudioClip clip, bool loop) {
    pending_ = Pending::None;
    paused_ = false;
    main_.start(clip, loop);
}

void SourcePlayback::playAfter(AudioClip clip, bool loop, double realSeconds) {
    if (realSeconds <= 0.0) {
        play(clip, loop);
        return;
    }
    // The old clip ends now rather than playing through the wait; one-shots carry on.
    main_.stop();
    paused_ = false;
    pending_ = Pending::Delay;
    pendingClip_ = clip;
    pendingLoop_ = loop;
    pendingValue_ = realSeconds;
}

void SourcePlayback::playAt(AudioClip clip, bool loop, double clockTime) {
    main_.stop();
    paused_ = false;
    pending_ = Pending::Clock;
    pendingClip_ = clip;
    pendingLoop_ = loop;
    pendingValue_ = clockTime;
}

void SourcePlayback::stop() {
    pending_ = Pending::None;
    paused_ = false;
    main_.stop();
    for (Voice& v : shots_) v.stop();
}

void SourcePlayback::pause() { paused_ = true; }

void SourcePlayback::resume() { paused_ = false; }

// Takes the first free slot, otherwise the one with the greatest position in its clip. An empty
// clip is ignored, so it can't displace a sounding shot.
void SourcePlayback::playOnce(AudioClip clip, float volumeScale) {
    if (!clip) return;
    Voice* slot = &shots_[0];
    for (Voice& v : shots_) {
        if (!v.playing) {
            slot = &v;
            break;
        }
        if (v.position > slot->position) slot = &v;
    }
    slot->start(clip, false);
    slot->volumeScale = volumeScale;
}

bool SourcePlayback::isPlaying() const {
    if (paused_) return false;
    return main_.playing || pending_ != Pending::None || oneShotsPlaying() > 0;
}

int SourcePlayback::oneShotsPlaying() const {
    int n = 0;
    for (const Voice& v : shots_) n += v.playing ? 1 : 0;
    return n;
}

void SourcePlayback::setTime(double seconds) {
    const double length = main_.clip.length();
    main_.position = std::clamp(seconds, 0.0, length);
}

// A hold freezes a delay's countdown but not the audio clock. A start due at clock 1.0 and
// released at 3.0 therefore begins 2 seconds into the clip.
void SourcePlayback::update(double realDt, double clockNow, float pitch, bool held, float gain) {
    const bool hold = held || paused_;
    bool startedNow = false;
    if (!hold && pending_ == Pending::Delay) {
        pendingValue_ -= realDt;
        if (pendingValue_ <= 0.0) {
            // The overshoot becomes the offset: a 0.3 s delay stepped by 1/64 s ends at -0.0125,
            // so the clip starts at 0.0125.
            main_.start(pendingClip_, pendingLoop_, -pendingValue_);
            pending_ = Pending::None;
            startedNow = true;
        }
    } else if (!hold && pending_ == Pending::Clock && clockNow >= pendingValue_) {
        // The offset lets a sample-accurate back end begin exactly at the scheduled time.
        main_.start(pendingClip_, pendingLoop_, clockNow - pendingValue_);
        pending_ = Pending::None;
        startedNow = true;
    }
    if (!hold) {
        // The start offset already covers this update's share of time; advancing as well would
        // count it twice.
        if (!startedNow) main_.advance(realDt, pitch);
        for (Voice& v : shots_) v.advance(realDt, pitch);
    }
    // Held voices still record their gain; only those not playing get 0.
    main_.gain = main_.playing ? gain : 0.0f;
    for (Voice& v : shots_) v.gain = v.playing ? gain * v.volumeScale : 0.0f;
}

}  // namespace engine
