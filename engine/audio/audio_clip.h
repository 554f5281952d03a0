#pragma once
// Audio clips by name, with the metadata content/audio/clips.json gives them ({"Shot":
// {"length": 0.25, "frequency": 48000, "channels": 1}, ...}). The headless back end needs only
// the length; frequency and channels are for the window back end.

#include <string>
#include <string_view>

#include "engine/data/named_handles.h"

namespace engine {

struct AudioClipInfo {
    float length = 0.0f;   // seconds
    int frequency = 48000;
    int channels = 1;
};
JSON_RECORD(AudioClipInfo, length, frequency, channels);
ENGINE_NAMED_HANDLES(AudioClipInfo, "audio clip", "audio/clips.json");

// A clip handle: empty, or a named clip of the content registry.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(NamedHandle<AudioClipInfo> handle) : handle_(handle) {}   // NOLINT: a handle is a clip

    // A missing name is an engine error and gives an empty clip.
    static AudioClip find(std::string_view name) { return NamedHandle<AudioClipInfo>::find(name); }
    // Adds or replaces a clip (tests, generated content).
    static AudioClip define(std::string_view name, const AudioClipInfo& info);

    explicit operator bool() const { return handle_.valid(); }
    bool operator==(const AudioClip& other) const { return handle_ == other.handle_; }

    const std::string& name() const { return handle_.name(); }
    float length() const { return handle_.meta().length; }
    int frequency() const { return handle_.meta().frequency; }
    int channels() const { return handle_.meta().channels; }

private:
    NamedHandle<AudioClipInfo> handle_;
};

}  // namespace engine
