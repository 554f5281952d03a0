#pragma once
// Audio clips by name, with the metadata content/audio/clips.json gives them. The headless back
// end needs only the length; frequency and channels are for the window back end.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AudioClipInfo {
    std::string name;
    float length = 0.0f;   // seconds
    int frequency = 48000;
    int channels = 1;
};

// A clip handle: empty, or a clip from the table (the table outlives every handle).
class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(const AudioClipInfo* info) : info_(info) {}

    explicit operator bool() const { return info_ != nullptr; }
    bool operator==(const AudioClip& other) const { return info_ == other.info_; }

    const std::string& name() const;
    float length() const { return info_ ? info_->length : 0.0f; }
    int frequency() const { return info_ ? info_->frequency : 0; }
    int channels() const { return info_ ? info_->channels : 0; }

private:
    const AudioClipInfo* info_ = nullptr;
};

class AudioClipTable {
public:
    // Adds the clips of a clips.json text; false with `error` when malformed (nothing is added).
    bool load(std::string_view jsonText, std::string& error);
    void add(AudioClipInfo info);

    // The clip, or an empty handle when the name is unknown.
    AudioClip find(std::string_view name) const;
    void clear() { clips_.clear(); }

private:
    // Node-based so handles stay valid as clips are added.
    std::map<std::string, std::unique_ptr<AudioClipInfo>, std::less<>> clips_;
};

}  // namespace engine
