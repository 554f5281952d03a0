#pragma once
// Audio-wide services: the audio clock, the mixer, named clips from content, and the one-shot
// positional sounds played on hidden pooled sources.

#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

class Mixer;
struct Vector3;

class Audio {
public:
    // The audio system's clock in real seconds, advanced in whole buffers (see AudioClock).
    static double clock();
    // Seconds per audio buffer (1024 / 48000 by default).
    static void setClockQuantum(double seconds);

    static Mixer& mixer();

    // A clip from content/audio/clips.json. A missing name is an engine error and gives an empty clip.
    static AudioClip clip(std::string_view name) { return AudioClip::find(name); }
    // Adds or replaces a clip.
    static AudioClip addClip(std::string_view name, const AudioClipInfo& info) { return AudioClip::define(name, info); }
};

}  // namespace engine
