// The window's sound: an SDL audio device (48 kHz stereo) into which the engine's voices are
// mixed. Each frame the render stage hands over what plays (clip, place in it, pitch, gain, pan,
// loop, pause); the device's callback keeps its own place in every voice it already plays, so
// frames and audio buffers need not line up, and takes a new voice from where the engine says.
// The callback allocates nothing and never waits for the main thread (it skips a hand-over the
// main thread is in the middle of). The device's played time drives the engine's audio clock.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/clip_samples.h"
#include "engine/audio/mix.h"
#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/display/audio_output.h"
#include "engine/display/display.h"
#include "engine/display/window_events.h"

namespace engine::display {
namespace {

constexpr int kMaxVoices = 128;

struct Target {
    const void* source = nullptr;
    int slot = 0;
    std::uint32_t starts = 0;
    MixVoice voice;   // where the engine has it
};

struct Output {
    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    // Main thread -> callback.
    std::mutex handOver;
    std::array<Target, kMaxVoices> targets{};
    int targetCount = 0;
    bool fresh = false;
    // The callback's own.
    std::array<Target, kMaxVoices> playing{}, next{};
    std::array<MixVoice, kMaxVoices> voices{};
    int playingCount = 0;
    std::atomic<std::uint64_t> framesPlayed{0};
    std::atomic<int> voicesMixed{0};
    std::atomic<float> peak{0.0f};
    // Main thread scratch.
    std::array<VoiceState, kMaxVoices> states{};
    std::array<Target, kMaxVoices> staged{};
};

Output* g_output = nullptr;

// New targets in: a voice already playing keeps its place; the rest start where the engine is.
void takeTargets(Output& o) {
    int n = 0;
    for (int t = 0; t < o.targetCount; ++t) {
        const Target& target = o.targets[static_cast<std::size_t>(t)];
        Target& into = o.next[static_cast<std::size_t>(n++)];
        into = target;
        for (int p = 0; p < o.playingCount; ++p) {
            const Target& old = o.playing[static_cast<std::size_t>(p)];
            if (old.source != target.source || old.slot != target.slot || old.starts != target.starts ||
                old.voice.clip != target.voice.clip)
                continue;
            into.voice.position = old.voice.position;
            into.voice.playing = old.voice.playing;
            break;
        }
    }
    std::swap(o.playing, o.next);
    o.playingCount = n;
}

void SDLCALL mixInto(void* user, Uint8* stream, int bytes) {
    Output& o = *static_cast<Output*>(user);
    if (o.handOver.try_lock()) {
        if (o.fresh) {
            takeTargets(o);
            o.fresh = false;
        }
        o.handOver.unlock();
    }
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.0f);
    for (int i = 0; i < o.playingCount; ++i) o.voices[static_cast<std::size_t>(i)] = o.playing[static_cast<std::size_t>(i)].voice;
    mixVoices(o.voices.data(), o.playingCount, out, frames);
    int mixed = 0;
    for (int i = 0; i < o.playingCount; ++i) {
        const MixVoice& v = o.voices[static_cast<std::size_t>(i)];
        Target& p = o.playing[static_cast<std::size_t>(i)];
        mixed += p.voice.playing && !v.held && v.clip ? 1 : 0;
        p.voice.position = v.position;
        p.voice.playing = v.playing;
    }
    float peak = o.peak.load(std::memory_order_relaxed);
    for (int i = 0; i < frames * 2; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
        peak = std::max(peak, std::fabs(out[i]));
    }
    o.peak.store(peak, std::memory_order_relaxed);
    o.voicesMixed.store(mixed, std::memory_order_relaxed);
    o.framesPlayed.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

double playedSeconds() {
    return g_output ? static_cast<double>(g_output->framesPlayed.load(std::memory_order_relaxed)) / g_output->rate : 0.0;
}

// After the engine's audio update: what plays now goes to the device.
class AudioOutputSystem : public System {
public:
    int renderOrder() const override { return 1001; }
    void renderStage() override {
        Output* o = g_output;
        if (!o) return;
        const int n = Audio::collectVoices(o->states.data(), kMaxVoices);
        int staged = 0;
        for (int i = 0; i < n; ++i) {
            const VoiceState& s = o->states[static_cast<std::size_t>(i)];
            const ClipSamples* clip = clipSamples(s.clip);
            if (!clip || clip->frequency <= 0) continue;   // no samples: silent, as headless
            Target& t = o->staged[static_cast<std::size_t>(staged++)];
            t.source = s.source;
            t.slot = s.slot;
            t.starts = s.starts;
            t.voice = MixVoice{};
            t.voice.clip = clip;
            t.voice.position = s.position * clip->frequency;
            t.voice.step = static_cast<double>(clip->frequency) / o->rate * std::fabs(s.pitch);
            t.voice.gain = panGains(s.gain, s.pan);
            t.voice.loop = s.loop;
            t.voice.held = s.held;
        }
        std::lock_guard<std::mutex> lock(o->handOver);
        std::copy_n(o->staged.begin(), staged, o->targets.begin());
        o->targetCount = staged;
        o->fresh = true;
    }
};
ENGINE_SYSTEM(AudioOutputSystem)

}  // namespace

void openAudio() {
    if (g_output) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("audio: no audio device (") + SDL_GetError() + "); the run continues silent");
        return;
    }
    auto* o = new Output();
    SDL_AudioSpec want{}, got{};
    want.freq = o->rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = mixInto;
    want.userdata = o;
    o->device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!o->device) {
        logInfo(std::string("audio: no audio device (") + SDL_GetError() + "); the run continues silent");
        delete o;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    o->rate = got.freq > 0 ? got.freq : want.freq;
    g_output = o;
    Audio::setDeviceClock(&playedSeconds);
    SDL_PauseAudioDevice(o->device, 0);
}

void closeAudio() {
    Output* o = g_output;
    if (!o) return;
    Audio::setDeviceClock(nullptr);
    SDL_CloseAudioDevice(o->device);   // waits for a callback in progress
    g_output = nullptr;
    delete o;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioStats audioStats() {
    AudioStats s;
    if (const Output* o = g_output) {
        s.open = true;
        s.rate = o->rate;
        s.framesPlayed = o->framesPlayed.load(std::memory_order_relaxed);
        s.voices = o->voicesMixed.load(std::memory_order_relaxed);
        s.peak = o->peak.load(std::memory_order_relaxed);
    }
    return s;
}

}  // namespace engine::display
