/*
 * Plays each clip on the next source of a ring, chosen by a running counter modulo the ring size.
 */
#include "services/util/SoundsManager.h"

#include <climits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"

ENGINE_FIELDS(SoundsManager, pooledAudioSources)

void SoundsManager::PlaySound(engine::AudioClip clipToPlay) {
    if (!clipToPlay) return;
    if (pooledAudioSources.empty()) {
        engine::logError("SoundsManager has no pooled audio sources");
        return;
    }
    const int count = static_cast<int>(pooledAudioSources.size());
    // The counter only grows; it restarts from the same ring slot rather than overflowing.
    if (currentPooledSource < 0) currentPooledSource = 0;
    const int index = currentPooledSource % count;
    // With 2 sources, INT_MAX gives index 1 and the counter becomes 2, so slot 0 follows as usual.
    currentPooledSource = currentPooledSource == INT_MAX ? index + 1 : currentPooledSource + 1;
    engine::AudioSource* source = pooledAudioSources[static_cast<size_t>(index)].get();
    // The counter has already advanced, so the next call tries the following slot.
    if (!source) {
        engine::logError("SoundsManager pooled audio source is missing");
        return;
    }
    source->clip = clipToPlay;
    source->play();
}
