#pragma once
// The sample data of clips, for the window's audio output (headless runs never load any): a clip
// plays content/audio/<name>.wav when that file exists, else the samples a content builder
// synthesizes for its name, else nothing (silent, no error). Loaded once per clip and kept for
// the run; a file that cannot be read is one error line and the clip stays silent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

struct ClipSamples {
    int frequency = 48000;
    int channels = 1;                   // 1 or 2
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Fills `out` (frequency and channels preset from the clip's metadata) with `frames` frames.
using ClipSynth = void (*)(ClipSamples& out, std::size_t frames);
void registerClipSynth(std::string_view clipName, ClipSynth synth);

// The samples of `clip`, or null for a clip without data. Main thread; the data stays valid
// until the engine resets.
const ClipSamples* clipSamples(const AudioClip& clip);

}  // namespace engine

#define ENGINE_CLIP_SYNTH_CAT2(a, b) a##b
#define ENGINE_CLIP_SYNTH_CAT(a, b) ENGINE_CLIP_SYNTH_CAT2(a, b)
// ENGINE_CLIP_SYNTH(Name) { ... fill out.samples with `frames` frames ... } in a content .cpp.
#define ENGINE_CLIP_SYNTH(Name)                                                                      \
    static void ENGINE_CLIP_SYNTH_CAT(clipSynth_, Name)(::engine::ClipSamples & out, std::size_t frames); \
    static const bool ENGINE_CLIP_SYNTH_CAT(clipSynthRegistered_, Name) =                           \
        (::engine::registerClipSynth(#Name, &ENGINE_CLIP_SYNTH_CAT(clipSynth_, Name)), true);        \
    static void ENGINE_CLIP_SYNTH_CAT(clipSynth_, Name)([[maybe_unused]] ::engine::ClipSamples & out, \
                                                        [[maybe_unused]] std::size_t frames)
