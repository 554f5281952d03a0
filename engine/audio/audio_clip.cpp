/*
 * Stores a clip's metadata in the named-handle registry, then looks the name up to return its
 * handle.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

AudioClip AudioClip::define(std::string_view name, const AudioClipInfo& info) {
    NamedHandle<AudioClipInfo>::registry().define(name, info);
    return NamedHandle<AudioClipInfo>::tryFind(name);
}

}  // namespace engine
