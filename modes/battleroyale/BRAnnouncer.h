#pragma once
// The battle royale's voice: one source that says one line at a time. A line asked for while
// another still plays is dropped, never queued. Between those lines it says a random line of its
// own every `minTimeBetweenAnnouncements` to `maxTimeBetweenAnnouncements` seconds (scaled).
// The bot-match death voices and the last-squad line speak through it too.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class AudioSource;
class Routine;
}  // namespace engine

class BRAnnouncer : public engine::Behaviour {
    ENGINE_COMPONENT(BRAnnouncer, engine::Behaviour)

public:
    static inline engine::Instance<BRAnnouncer> Instance{"Instance"};  // taken at wake, the latest wins

    // Plays `clip` on the announcer's source when the source exists and is idle; else drops it.
    void PlayAudio(engine::AudioClip clip);
    engine::Routine RandomAnnouncements();

    engine::Ref<engine::AudioSource> audioSource;  // its own, taken when it starts
    std::vector<engine::AudioClip> RandomAnnouncersSfx;
    float minTimeBetweenAnnouncements = 5.0f;  // s
    float maxTimeBetweenAnnouncements = 15.0f;

protected:
    void onStart() override;
};
