#pragma once
// The headless playback model shared by every audio source: a voice is a clip being played,
// advanced by real time times |pitch|, ending at the clip's length unless it loops. The window
// back end mixes real samples following the same model.

#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class RollOff { Logarithmic, Linear };

struct Voice {
    AudioClip clip;
    double position = 0.0;   // seconds into the clip
    bool playing = false;
    bool loop = false;
    float volumeScale = 1.0f;   // one-shots carry their own scale
    float gain = 0.0f;          // effective gain of the last audio update
    std::uint32_t starts = 0;   // counts the voice's starts (a back end tells a restart by it)

    void start(AudioClip c, bool looping, double offset = 0.0);
    void stop() {
        playing = false;
        position = 0.0;
    }
    // Advances by dt real seconds at the given pitch; false once a non-looping voice has ended.
    bool advance(double dt, float pitch);
};

// Distance attenuation of a positional source at distance d.
float distanceAttenuation(RollOff rollOff, float minDistance, float maxDistance, float d);
// Blend between flat (1) and positional attenuation by the spatial blend 0..1.
float spatialGain(float spatialBlend, float attenuation);

}  // namespace engine
