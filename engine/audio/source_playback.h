#pragma once
// What one audio source is playing: its main voice (restartable, pausable, schedulable on the
// audio clock or after a real delay) and a fixed set of overlapping one-shot voices. Free of scene
// objects; the AudioSource component owns one and feeds it each audio update.

#include "engine/audio/voice.h"

namespace engine {

class SourcePlayback {
public:
    // One-shots beyond this replace the one that has played longest (no allocation per call).
    static constexpr int kMaxOneShots = 8;

    // The main voice.
    void play(AudioClip clip, bool loop);                            // restarts from 0
    void playAfter(AudioClip clip, bool loop, double realSeconds);   // waits real seconds
    void playAt(AudioClip clip, bool loop, double clockTime);        // first update with clock >= t
    void stop();     // the main voice and every one-shot; the position resets
    void pause();    // keeps positions
    void resume();
    bool paused() const { return paused_; }

    void playOnce(AudioClip clip, float volumeScale);

    // True while the main voice or a one-shot plays, or the main voice waits for its start;
    // false while paused.
    bool isPlaying() const;
    bool mainPlaying() const { return main_.playing; }
    bool scheduled() const { return pending_ != Pending::None; }
    double time() const { return main_.position; }
    void setTime(double seconds);
    void setLoop(bool loop) { main_.loop = loop; }

    // One audio update: starts due voices, then advances the others by realDt × |pitch| unless
    // held (paused, or the listener's pause reaching this source). Gains are recorded per voice:
    // `gain` for the main voice, `gain` × the one-shot's volume scale for one-shots.
    void update(double realDt, double clockNow, float pitch, bool held, float gain);

    const Voice& mainVoice() const { return main_; }
    const Voice& oneShot(int i) const { return shots_[i]; }
    int oneShotsPlaying() const;

private:
    enum class Pending { None, Delay, Clock };

    Voice main_;
    Voice shots_[kMaxOneShots];
    Pending pending_ = Pending::None;
    AudioClip pendingClip_;
    bool pendingLoop_ = false;
    double pendingValue_ = 0.0;   // remaining delay or clock time
    bool paused_ = false;
};

}  // namespace engine
