#include "engine/audio/audio_clip.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

const std::string& AudioClip::name() const {
    static const std::string none;
    return info_ ? info_->name : none;
}

bool AudioClipTable::load(std::string_view jsonText, std::string& error) {
    using nlohmann::json;
    std::vector<AudioClipInfo> parsed;
    try {
        const json doc = json::parse(jsonText);
        for (const auto& [name, c] : doc.at("clips").items()) {
            AudioClipInfo info;
            info.name = name;
            info.length = c.at("length").get<float>();
            info.frequency = c.value("frequency", 48000);
            info.channels = c.value("channels", 1);
            if (!(info.length > 0.0f) || info.frequency <= 0 || info.channels <= 0) {
                error = "audio clip '" + name + "': length, frequency and channels must be positive";
                return false;
            }
            parsed.push_back(std::move(info));
        }
    } catch (const json::exception& ex) {
        error = std::string("audio clips: ") + ex.what();
        return false;
    }
    for (AudioClipInfo& info : parsed) add(std::move(info));
    return true;
}

void AudioClipTable::add(AudioClipInfo info) {
    auto it = clips_.find(info.name);
    if (it != clips_.end()) {
        *it->second = std::move(info);   // keep handles to the clip valid
        return;
    }
    std::string name = info.name;
    clips_.emplace(std::move(name), std::make_unique<AudioClipInfo>(std::move(info)));
}

AudioClip AudioClipTable::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? AudioClip{} : AudioClip{it->second.get()};
}

}  // namespace engine
