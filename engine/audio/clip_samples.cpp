/*
 * Finds the samples for a clip and caches them by name. A WAV file in the content folder comes
 * first, then a synth registered for that name. The result, found or not, stays until the engine
 * reset, so the file is read or the synth run once per name.
 */
#include "engine/audio/clip_samples.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/wav.h"
#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/data/content.h"

namespace engine {
namespace {

std::map<std::string, ClipSynth, std::less<>>& synths() {
    static std::map<std::string, ClipSynth, std::less<>> s;
    return s;
}

// Null entries remember clips without data, so they are looked for once.
std::map<std::string, std::unique_ptr<ClipSamples>, std::less<>>& loaded() {
    static std::map<std::string, std::unique_ptr<ClipSamples>, std::less<>> l;
    return l;
}

// Frees the samples, so pointers from clipSamples() end here. Registered synths stay.
void resetLoaded() { loaded().clear(); }
ON_ENGINE_RESET(resetLoaded)

std::unique_ptr<ClipSamples> load(const AudioClip& clip) {
    const std::string& name = clip.name();
    const std::string relative = "audio/" + name + ".wav";
    if (Content::isSafeName(name) && Content::exists(relative)) {
        WavData wav;
        std::string error;
        if (!readWavFile(Content::root() + "/" + relative, wav, error)) {
            logError("audio: content/" + relative + " is not played: " + error);
            // A file that cannot be read does not fall back to a synth; the clip stays silent.
            return nullptr;
        }
        auto s = std::make_unique<ClipSamples>();
        s->frequency = wav.frequency;
        s->channels = wav.channels;
        s->samples = std::move(wav.samples);
        return s;
    }
    auto synth = synths().find(name);
    if (synth == synths().end()) return nullptr;
    auto s = std::make_unique<ClipSamples>();
    s->frequency = clip.frequency() > 0 ? clip.frequency() : 48000;
    s->channels = clip.channels() == 2 ? 2 : 1;
    const double seconds = std::max(0.0f, clip.length());
    const auto frames = static_cast<std::size_t>(std::llround(seconds * s->frequency));
    synth->second(*s, frames);
    // Forces the exact length whatever the synth wrote: 0.25 s of stereo at 48000 is 12000 frames,
    // or 24000 samples.
    s->samples.resize(frames * static_cast<std::size_t>(s->channels));
    return s;
}

}  // namespace

// Has no effect on a clip already cached until the next reset.
void registerClipSynth(std::string_view clipName, ClipSynth synth) { synths()[std::string(clipName)] = synth; }

const ClipSamples* clipSamples(const AudioClip& clip) {
    if (!clip) return nullptr;
    auto& cache = loaded();
    auto it = cache.find(clip.name());
    if (it == cache.end()) it = cache.emplace(clip.name(), load(clip)).first;
    return it->second.get();
}

}  // namespace engine
