#pragma once
// Audio-wide services: the audio clock, the mixer, named clips from content, and the one-shot
// positional sounds played on hidden pooled sources.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

class Mixer;
struct Vector3;

// One voice of one source as the window's audio output plays it.
struct VoiceState {
    const void* source = nullptr;   // the playing source
    int slot = 0;                   // 0 its main voice, 1.. its one-shots
    std::uint32_t starts = 0;       // changes when the voice starts again
    AudioClip clip;
    double position = 0.0;          // seconds into the clip
    float pitch = 1.0f;
    float gain = 0.0f;              // volume, distance roll-off, mixer groups and listener volume
    float pan = 0.0f;               // -1 left .. 1 right, from the listener's view and the blend
    bool loop = false;
    bool held = false;              // paused (by the source or the listener's pause)
};

class Audio {
public:
    // The audio system's clock in real seconds, advanced in whole buffers (see AudioClock).
    static double clock();
    // Seconds per audio buffer (1024 / 48000 by default).
    static void setClockQuantum(double seconds);
    // Windowed runs: the audio device's played seconds drive the clock instead of frame time;
    // null gives the frame time back (headless).
    static void setDeviceClock(double (*playedSeconds)());

    // The voices playing after this frame's audio update, up to `capacity`; returns how many.
    static int collectVoices(VoiceState* out, int capacity);

    static Mixer& mixer();

    // A clip from content/audio/clips.json. A missing name is an engine error and gives an empty clip.
    static AudioClip clip(std::string_view name) { return AudioClip::find(name); }
    // Adds or replaces a clip.
    static AudioClip addClip(std::string_view name, const AudioClipInfo& info) { return AudioClip::define(name, info); }
};

}  // namespace engine
