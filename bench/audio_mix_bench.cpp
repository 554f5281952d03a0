// Mixing for the window's sound device: 32 voices (mono and stereo clips, pitches from 0.8 to
// 1.2, looping) mixed into one second of 48 kHz stereo in the device's 1024-frame buffers. The
// counter `core_percent` is the share of one core that second of sound costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/clip_samples.h"
#include "engine/audio/mix.h"

using namespace engine;

namespace {

void MixThirtyTwoVoicesForOneSecond(benchmark::State& state) {
    constexpr int kRate = 48000, kBuffer = 1024, kVoices = 32;
    std::vector<ClipSamples> clips(4);
    for (std::size_t c = 0; c < clips.size(); ++c) {
        clips[c].frequency = c % 2 ? 44100 : 48000;
        clips[c].channels = c < 2 ? 1 : 2;
        const int frames = 48000 / static_cast<int>(c + 1);
        for (int i = 0; i < frames * clips[c].channels; ++i)
            clips[c].samples.push_back(static_cast<std::int16_t>(std::sin(i * 0.01 * (c + 1)) * 12000));
    }
    std::vector<MixVoice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        const ClipSamples& clip = clips[static_cast<std::size_t>(v) % clips.size()];
        voices[static_cast<std::size_t>(v)].clip = &clip;
        voices[static_cast<std::size_t>(v)].step = static_cast<double>(clip.frequency) / kRate * (0.8 + 0.4 * v / kVoices);
        voices[static_cast<std::size_t>(v)].gain = panGains(0.1f, -1.0f + 2.0f * v / kVoices);
        voices[static_cast<std::size_t>(v)].loop = true;
    }
    std::vector<float> out(kBuffer * 2);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBuffer) {
            std::fill(out.begin(), out.end(), 0.0f);
            mixVoices(voices.data(), kVoices, out.data(), kBuffer);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["core_percent"] = benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(MixThirtyTwoVoicesForOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
