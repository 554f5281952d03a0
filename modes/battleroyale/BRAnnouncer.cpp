/*
 * A single endless routine, started with the component, waits, picks a clip and passes it to
 * PlayAudio. Outside callers go through the same gate, so a random line that comes due during one
 * of theirs is lost as well.
 */
#include "modes/battleroyale/BRAnnouncer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"

ENGINE_METHODS(BRAnnouncer, RandomAnnouncements)
ENGINE_FIELDS(BRAnnouncer, audioSource, RandomAnnouncersSfx, minTimeBetweenAnnouncements, maxTimeBetweenAnnouncements)

void BRAnnouncer::onStart() {
    audioSource = find<engine::AudioSource>();
    startRoutine(RandomAnnouncements());
}

void BRAnnouncer::PlayAudio(engine::AudioClip clip) {
    engine::AudioSource* source = audioSource.get();
    if (!source || !clip || source->isPlaying()) return;
    source->clip = clip;
    source->play();
}

engine::Routine BRAnnouncer::RandomAnnouncements() {
    for (;;) {
        co_await engine::waitSeconds(engine::Random::range(minTimeBetweenAnnouncements, maxTimeBetweenAnnouncements));
        // The wait comes before this check, so an empty list is looked at once per interval and
        // clips added later are still heard.
        if (RandomAnnouncersSfx.empty()) continue;
        const auto pick = static_cast<size_t>(engine::Random::range(0, static_cast<int>(RandomAnnouncersSfx.size())));
        PlayAudio(RandomAnnouncersSfx[pick]);
    }
}
