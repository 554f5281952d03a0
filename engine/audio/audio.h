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
    static AudioClip clip(std::string_view name);
    // Adds clips from clips.json text (tests and content loading); false with an engine error.
    static bool addClips(std::string_view jsonText);
    static void addClip(const AudioClipInfo& info);

    // Where content/audio/clips.json and mixer.json are read from (default: the source tree's
    // content folder, then ./content).
    static void setContentFolder(std::string folder);
    static const std::string& contentFolder();
};

}  // namespace engine
