/*
 * Turns gain and pan into left and right factors and sums voices into an interleaved stereo float
 * buffer. mixVoices passes over voices that are stopped, held or unable to advance, and mixOne
 * resamples the rest by linear interpolation, adding to what the buffer already holds. Position
 * and playing state live in each MixVoice, so a voice carries on from one call to the next.
 */
#include "engine/audio/mix.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_samples.h"
#include "engine/math/vector3.h"

namespace engine {

// A non-finite pan counts as centre and a non-finite gain as silence, so NaN never reaches the
// output. Gain 0.8 at pan 0.5 gives left 0.4 and right 0.8.
StereoGain panGains(float gain, float pan) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    const float g = std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f;
    return {g * std::min(1.0f, 1.0f - p), g * std::min(1.0f, 1.0f + p)};
}

float spatialPan(const Vector3& source, const Vector3& listener, const Vector3& listenerRight, float spatialBlend) {
    const Vector3 d = source - listener;
    const float m = d.magnitude();
    // A source at the ears has no direction, and dividing by a length near zero would blow up.
    if (m < 1e-4f) return 0.0f;
    return std::clamp(Vector3::dot(d / m, listenerRight), -1.0f, 1.0f) * std::clamp(spatialBlend, 0.0f, 1.0f);
}

namespace {

constexpr float kScale = 1.0f / 32768.0f;

void mixOne(MixVoice& v, float* out, int frames) {
    const ClipSamples& c = *v.clip;
    const auto length = static_cast<double>(c.frames());
    if (length < 1.0) {
        v.playing = false;
        return;
    }
    const std::int16_t* s = c.samples.data();
    const std::size_t last = c.frames() - 1;
    const bool stereo = c.channels == 2;
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= length) {
            if (!v.loop) {
                v.playing = false;
                break;
            }
            // One step can jump several clip lengths, hence fmod: position 9 in a 4-frame loop
            // becomes 1.
            pos = std::fmod(pos, length);
        }
        const auto at = static_cast<std::size_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(at));
        // The frame after the last is the first again for a loop, silence otherwise.
        const std::size_t next = at < last ? at + 1 : 0;
        // Position 3.5 of a 4-frame one-shot yields half of frame 3.
        const bool nextValid = at < last || v.loop;
        float l, r;
        if (stereo) {
            const float l0 = s[at * 2], r0 = s[at * 2 + 1];
            const float l1 = nextValid ? s[next * 2] : 0.0f, r1 = nextValid ? s[next * 2 + 1] : 0.0f;
            l = l0 + (l1 - l0) * t;
            r = r0 + (r1 - r0) * t;
        } else {
            const float m0 = s[at], m1 = nextValid ? s[next] : 0.0f;
            l = r = m0 + (m1 - m0) * t;
        }
        out[i * 2] += l * kScale * v.gain.left;
        out[i * 2 + 1] += r * kScale * v.gain.right;
        pos += v.step;
    }
    v.position = pos;
}

}  // namespace

void mixVoices(MixVoice* voices, int count, float* out, int frames) {
    for (int k = 0; k < count; ++k) {
        MixVoice& v = voices[k];
        if (!v.playing || !v.clip || v.held) continue;
        // Written negated so that a NaN step is skipped too.
        if (!(v.step > 0.0) || !std::isfinite(v.step)) continue;
        mixOne(v, out, frames);
    }
}

}  // namespace engine
