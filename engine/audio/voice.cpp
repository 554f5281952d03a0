/*
 * Moves a voice's position through its clip in seconds, wrapping loops and ending the rest, and
 * computes how distance and spatial blend scale gain. No samples are touched here.
 */
#include "engine/audio/voice.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The start is counted even if the clip is empty or the offset lies past the end. A 2 s loop
// started at offset 5 begins at 1.
void Voice::start(AudioClip c, bool looping, double offset) {
    clip = c;
    loop = looping;
    ++starts;
    playing = static_cast<bool>(c);
    position = std::max(0.0, offset);
    if (playing && loop && clip.length() > 0.0f) position = std::fmod(position, static_cast<double>(clip.length()));
    if (playing && !loop && position >= clip.length()) stop();
}

bool Voice::advance(double dt, float pitch) {
    if (!playing) return false;
    position += dt * std::fabs(pitch);
    const double length = clip.length();
    if (position >= length) {
        if (loop && length > 0.0) {
            position = std::fmod(position, length);
        } else {
            stop();
            return false;
        }
    }
    return true;
}

float distanceAttenuation(RollOff rollOff, float minDistance, float maxDistance, float d) {
    d = std::max(0.0f, d);
    // Maximum distance plays no part here: with a minimum of 1, distance 4 gives 0.25.
    if (rollOff == RollOff::Logarithmic) {
        if (d <= minDistance || d <= 0.0f) return 1.0f;
        return std::min(1.0f, minDistance / d);
    }
    // An empty range would divide by zero, so it becomes a hard cut at the minimum distance.
    if (maxDistance <= minDistance) return d <= minDistance ? 1.0f : 0.0f;
    return 1.0f - std::clamp((d - minDistance) / (maxDistance - minDistance), 0.0f, 1.0f);
}

float spatialGain(float spatialBlend, float attenuation) {
    const float b = std::clamp(spatialBlend, 0.0f, 1.0f);
    return 1.0f + (attenuation - 1.0f) * b;
}

}  // namespace engine
