#pragma once
// Mixing voices into stereo output, free of any device: what the window's audio callback runs,
// and what tests and benchmarks run offline.
#include <cstdint>

namespace engine {

struct ClipSamples;

// Stereo gains of a voice from its effective gain and its pan (-1 left .. 1 right): the side the
// sound is panned away from fades out, the near side keeps the full gain, the centre has both.
struct StereoGain {
    float left = 0.0f, right = 0.0f;
};
StereoGain panGains(float gain, float pan);

// Pan of a positional source heard by a listener: the side it stands on (its direction against
// the listener's right), scaled by the spatial blend; 0 for a flat source or one at the ears.
struct Vector3;
float spatialPan(const Vector3& source, const Vector3& listener, const Vector3& listenerRight, float spatialBlend);

// One voice as the mixer plays it.
struct MixVoice {
    const ClipSamples* clip = nullptr;
    double position = 0.0;   // clip frames from its start
    double step = 1.0;       // clip frames per output frame (clip rate / output rate x |pitch|)
    StereoGain gain;
    bool loop = false;
    bool held = false;       // paused: silent, keeps its place
    bool playing = true;     // cleared once a non-looping voice has played its last frame
};

// Adds `frames` stereo frames (interleaved left, right) of every playing voice into `out`, which
// the caller clears, advancing each voice (linear interpolation between clip frames). Allocates
// nothing and takes no lock.
void mixVoices(MixVoice* voices, int count, float* out, int frames);

}  // namespace engine
