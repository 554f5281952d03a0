#pragma once
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class AudioSource;
}

// Plays flat interface and match sounds on a small ring of sources, so that overlapping clicks
// and reward jingles do not cut each other off: a sound only cuts the one started a full ring
// earlier. Callers test `instance` first.
class SoundsManager : public engine::Behaviour {
    ENGINE_COMPONENT(SoundsManager, engine::Behaviour)

public:
    static inline engine::Instance<SoundsManager> instance;   // the last one that woke

    std::vector<engine::Ref<engine::AudioSource>> pooledAudioSources;
    int currentPooledSource = 0;                  // next source to use, counted upwards

    // Restarts the next source of the ring with the clip; an empty clip plays nothing.
    void PlaySound(engine::AudioClip clipToPlay);
};
