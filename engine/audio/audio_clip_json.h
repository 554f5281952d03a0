#pragma once
// The JSON form of a clip handle, for records that hold clips: the clip's name; null or "" is no
// clip, and a name the registry does not know is an engine error and reads as no clip.
#include "engine/audio/audio_clip.h"
#include "engine/data/json.h"

namespace engine::json_detail {

template <>
struct Codec<AudioClip> {
    static JsonValue write(const AudioClip& v) { return v ? JsonValue(v.name()) : JsonValue(); }
    static void read(const JsonValue& in, AudioClip& v) {
        if (in.isNull()) v = AudioClip();
        if (const std::string* name = in.stringPtr()) v = name->empty() ? AudioClip() : AudioClip::find(*name);
    }
};

}  // namespace engine::json_detail
