// The sounds the game ships without recordings: short noise bursts and tones made from a fixed
// seed when a clip is first played in a window (a few kilobytes each), under the clip names the
// scenes use. A WAV of the same name under content/audio/ takes their place.
#include <cmath>
#include <cstdint>

#include "engine/audio/clip_samples.h"

namespace {

// Builds each sound from a one-line recipe that calls burst, glide or chime. Those three hand fill
// a function giving one value per frame, and fill turns the values into 16-bit samples for every
// channel. The functions carry a filter level or a wave phase from one call to the next, so fill
// has to call them once per frame and in time order. The noise seeds are fixed and differ between
// the recipes.
constexpr float kTwoPi = 6.28318531f;

// A small fixed noise source, so every run makes the same samples.
struct Noise {
    std::uint32_t state;
    // A zero state would stay zero through every shift and xor below, giving a constant instead of
    // noise, so seed 0 becomes 1.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1..1: a state of 2147483648 gives 0, and the largest one
        // rounds up to exactly 1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Writes `value(t, i)` (-1..1, t in seconds) to every channel of every frame.
template <class F>
void fill(engine::ClipSamples& out, std::size_t frames, F&& value) {
    const auto channels = static_cast<std::size_t>(out.channels);
    // Channels are interleaved: in stereo, frame 3 fills samples 6 and 7.
    out.samples.resize(frames * channels);
    const float rate = static_cast<float>(out.frequency);
    for (std::size_t i = 0; i < frames; ++i) {
        // Called once per frame, outside the channel loop; a call per channel would advance the
        // noise and the phase twice in stereo.
        float v = value(static_cast<float>(i) / rate, i);
        // The recipes can go past full scale, as a glide sums two sines and a dull burst is
        // tripled. Without the clamp the value would not fit in 16 bits.
        v = std::fmax(-1.0f, std::fmin(1.0f, v));
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        for (std::size_t c = 0; c < channels; ++c) out.samples[i * channels + c] = s;
    }
}

// Noise through a one-pole low pass (`smooth` 0 bright .. near 1 dull), fading with `decay` (1/s).
void burst(engine::ClipSamples& out, std::size_t frames, std::uint32_t seed, float smooth, float decay, float gain,
           float thumpHz = 0.0f) {
    Noise n(seed);
    float lp = 0.0f;
    fill(out, frames, [&](float t, std::size_t) {
        // Each step keeps `smooth` of the old level and mixes in the rest as new noise: 0.93 lets
        // in 7 percent per sample, 0 passes the noise unchanged.
        lp = lp * smooth + n.next() * (1.0f - smooth);
        // The second factor rises from 0 to 1 in the first half millisecond, so the sound does not
        // start with a click. A decay of 22 leaves about 11 percent after 0.1 s; a decay of 0
        // holds the level.
        const float env = std::exp(-decay * t) * std::fmin(1.0f, t * 2000.0f);
        // The thump has its own fade and is then multiplied by env as well, so it dies away 2.5
        // times as fast as the decay given.
        const float thump = thumpHz > 0.0f ? std::sin(kTwoPi * thumpHz * t) * std::exp(-decay * 1.5f * t) : 0.0f;
        // Smoothing averages much of the noise away, so recipes above 0.5 are tripled to stay
        // audible.
        return (lp * (smooth > 0.5f ? 3.0f : 1.0f) + thump * 0.6f) * env * gain;
    });
}

// A tone gliding from `from` to `to` Hz, fading with `decay`.
void glide(engine::ClipSamples& out, std::size_t frames, float from, float to, float decay, float gain,
           float vibratoHz = 0.0f) {
    const float length = static_cast<float>(frames) / static_cast<float>(out.frequency);
    float phase = 0.0f;
    fill(out, frames, [&](float t, std::size_t) {
        // Runs from 0 at the first frame to just under 1 at the last, so 2600 to 2400 Hz passes
        // 2500 halfway.
        const float k = length > 0.0f ? t / length : 0.0f;
        float hz = from + (to - from) * k;
        // Swings the pitch by up to 4 percent each way, vibratoHz times a second; around 300 Hz
        // that is 12 Hz.
        if (vibratoHz > 0.0f) hz *= 1.0f + 0.04f * std::sin(kTwoPi * vibratoHz * t);
        // The phase is summed step by step because the pitch changes; computing it as pitch times
        // elapsed time would bend the glide away from the pitch asked for.
        phase += kTwoPi * hz / static_cast<float>(out.frequency);
        const float env = std::exp(-decay * t) * std::fmin(1.0f, t * 400.0f);
        // A little of the second harmonic makes it read as a voice or a chime, not a test tone.
        return (std::sin(phase) + 0.3f * std::sin(2.0f * phase)) * env * gain;
    });
}

// Two short tones one after the other (pick-ups, confirmations).
void chime(engine::ClipSamples& out, std::size_t frames, float first, float second, float gain) {
    float phase = 0.0f;
    fill(out, frames, [&](float t, std::size_t) {
        // The second tone starts after 70 ms, when the first has faded to about 28 percent; a clip
        // shorter than that holds only the first.
        const bool late = t > 0.07f;
        const float hz = late ? second : first;
        // The phase carries over into the second tone, while the fade and the attack start again
        // from the switch.
        phase += kTwoPi * hz / static_cast<float>(out.frequency);
        const float start = late ? t - 0.07f : t;
        return std::sin(phase) * std::exp(-18.0f * start) * std::fmin(1.0f, start * 600.0f) * gain;
    });
}

}  // namespace

// The numbers after the frame count are seed, smoothing, decay and gain, then the pitch of the
// thump in Hz if there is one.
ENGINE_CLIP_SYNTH(Shot) { burst(out, frames, 11, 0.2f, 22.0f, 0.9f, 90.0f); }
ENGINE_CLIP_SYNTH(CoverRifleShot) { burst(out, frames, 12, 0.25f, 18.0f, 0.9f, 80.0f); }
ENGINE_CLIP_SYNTH(CoverSniperShot) { burst(out, frames, 13, 0.35f, 7.0f, 1.0f, 55.0f); }
// No decay, so the level does not sag towards the end of each pass of the loop.
ENGINE_CLIP_SYNTH(CoverMiniGunLoop) { burst(out, frames, 14, 0.3f, 0.0f, 0.35f); }
ENGINE_CLIP_SYNTH(Explosion) { burst(out, frames, 15, 0.93f, 3.5f, 1.0f, 40.0f); }
ENGINE_CLIP_SYNTH(BulletImpact) { burst(out, frames, 16, 0.6f, 30.0f, 0.6f, 150.0f); }
ENGINE_CLIP_SYNTH(HitMarker) { glide(out, frames, 2600.0f, 2400.0f, 45.0f, 0.5f); }
ENGINE_CLIP_SYNTH(Footstep) { burst(out, frames, 21, 0.9f, 30.0f, 0.6f); }
ENGINE_CLIP_SYNTH(PlayerJump) { burst(out, frames, 22, 0.85f, 25.0f, 0.4f); }
ENGINE_CLIP_SYNTH(PlayerLandDirt) { burst(out, frames, 23, 0.92f, 20.0f, 0.7f, 70.0f); }
ENGINE_CLIP_SYNTH(PlayerPainLittle) { glide(out, frames, 320.0f, 220.0f, 6.0f, 0.5f, 9.0f); }
ENGINE_CLIP_SYNTH(PlayerPainBig) { glide(out, frames, 280.0f, 150.0f, 3.5f, 0.6f, 7.0f); }
ENGINE_CLIP_SYNTH(PlayerPainDrown) { glide(out, frames, 240.0f, 160.0f, 4.0f, 0.5f, 14.0f); }
ENGINE_CLIP_SYNTH(PlayerDie) { glide(out, frames, 260.0f, 90.0f, 2.0f, 0.6f, 5.0f); }
ENGINE_CLIP_SYNTH(PlayerDieDrown) { glide(out, frames, 220.0f, 80.0f, 1.8f, 0.5f, 12.0f); }
ENGINE_CLIP_SYNTH(UiClick) { burst(out, frames, 31, 0.0f, 120.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverEmptyClick) { burst(out, frames, 32, 0.1f, 90.0f, 0.5f); }
ENGINE_CLIP_SYNTH(UiConfirm) { chime(out, frames, 880.0f, 1320.0f, 0.45f); }
ENGINE_CLIP_SYNTH(CoinLaunch) { chime(out, frames, 1046.0f, 1568.0f, 0.4f); }
ENGINE_CLIP_SYNTH(CoinHit) { chime(out, frames, 1568.0f, 2093.0f, 0.4f); }
ENGINE_CLIP_SYNTH(BulletTimeEnter) { glide(out, frames, 600.0f, 120.0f, 2.0f, 0.4f); }
// The same glide as BulletTimeEnter with its two pitches swapped.
ENGINE_CLIP_SYNTH(BulletTimeExit) { glide(out, frames, 120.0f, 600.0f, 2.0f, 0.4f); }
ENGINE_CLIP_SYNTH(BulletFire) { burst(out, frames, 41, 0.4f, 6.0f, 1.0f, 50.0f); }
ENGINE_CLIP_SYNTH(BulletDrop) { chime(out, frames, 1320.0f, 990.0f, 0.3f); }
ENGINE_CLIP_SYNTH(BulletTravel) { glide(out, frames, 300.0f, 180.0f, 4.0f, 0.3f); }
ENGINE_CLIP_SYNTH(ZombieWaveIncoming) { glide(out, frames, 140.0f, 90.0f, 1.5f, 0.6f, 6.0f); }
ENGINE_CLIP_SYNTH(ZombieWaveStart) { glide(out, frames, 220.0f, 330.0f, 1.2f, 0.5f); }
ENGINE_CLIP_SYNTH(ZombieWaveCleared) { chime(out, frames, 660.0f, 990.0f, 0.45f); }
ENGINE_CLIP_SYNTH(ZombieKill) { burst(out, frames, 51, 0.8f, 8.0f, 0.6f, 60.0f); }
ENGINE_CLIP_SYNTH(ZombieTension) { glide(out, frames, 70.0f, 75.0f, 0.2f, 0.35f, 2.0f); }
ENGINE_CLIP_SYNTH(ZombieAmbience) { burst(out, frames, 52, 0.97f, 0.0f, 0.15f); }
ENGINE_CLIP_SYNTH(ZombieReadyGo) { glide(out, frames, 300.0f, 600.0f, 2.5f, 0.5f); }
ENGINE_CLIP_SYNTH(ZombiePanelOpen) { chime(out, frames, 520.0f, 780.0f, 0.35f); }
ENGINE_CLIP_SYNTH(ZombiePanelClose) { chime(out, frames, 780.0f, 520.0f, 0.35f); }
ENGINE_CLIP_SYNTH(ZombieCountUp) { chime(out, frames, 1175.0f, 1397.0f, 0.3f); }
ENGINE_CLIP_SYNTH(CoverWalk) { burst(out, frames, 61, 0.9f, 12.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverSprint) { burst(out, frames, 62, 0.88f, 16.0f, 0.6f); }
ENGINE_CLIP_SYNTH(CoverTakeCover) { burst(out, frames, 63, 0.9f, 14.0f, 0.7f, 70.0f); }
ENGINE_CLIP_SYNTH(CoverSwitchWeapon) { burst(out, frames, 64, 0.3f, 40.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverSlide) { burst(out, frames, 65, 0.7f, 5.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverGetUp) { burst(out, frames, 66, 0.85f, 10.0f, 0.4f); }
ENGINE_CLIP_SYNTH(CoverVault) { burst(out, frames, 67, 0.85f, 9.0f, 0.5f, 60.0f); }
ENGINE_CLIP_SYNTH(CoverClimb) { burst(out, frames, 68, 0.85f, 7.0f, 0.4f); }
ENGINE_CLIP_SYNTH(CoverFall) { burst(out, frames, 69, 0.92f, 10.0f, 0.7f, 55.0f); }
ENGINE_CLIP_SYNTH(CoverReshaft) { burst(out, frames, 70, 0.2f, 35.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverUnload) { burst(out, frames, 71, 0.25f, 30.0f, 0.5f); }
ENGINE_CLIP_SYNTH(CoverReload) { burst(out, frames, 72, 0.2f, 25.0f, 0.55f, 90.0f); }
ENGINE_CLIP_SYNTH(CoverSwish) { glide(out, frames, 900.0f, 400.0f, 12.0f, 0.3f); }
ENGINE_CLIP_SYNTH(CoverSwash) { glide(out, frames, 700.0f, 300.0f, 12.0f, 0.3f); }
// The three breaths share filter and gain; their seeds differ and each fades a little more slowly
// than the one before.
ENGINE_CLIP_SYNTH(CoverBreathe1) { burst(out, frames, 73, 0.95f, 2.5f, 0.25f); }
ENGINE_CLIP_SYNTH(CoverBreathe2) { burst(out, frames, 74, 0.95f, 2.2f, 0.25f); }
ENGINE_CLIP_SYNTH(CoverBreathe3) { burst(out, frames, 75, 0.95f, 2.0f, 0.25f); }
