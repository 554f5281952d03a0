#include "player/ZirObjectPool.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "player/TempAudioTimer.h"

void ZirObjectPool::onStart() { startRoutine(FillPools()); }

engine::Routine ZirObjectPool::FillPools() {
    for (size_t i = 0; i < objRegistry.size(); ++i) {
        co_await engine::nextFrame();
        objRegistry[i].Fill(transform());
    }
}

engine::Ref<engine::SceneObject> ZirObjectPool::SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                                               engine::Quaternion spawnRotation) {
    if (objRegIndex < 0 || static_cast<size_t>(objRegIndex) >= objRegistry.size()) return {};
    engine::Ref<engine::SceneObject> taken = objRegistry[static_cast<size_t>(objRegIndex)].Next();
    if (!taken) return {};
    // Taken whether or not it is still busy: the oldest copy is moved and restarted.
    taken->setActive(true);
    taken->transform().setPositionAndRotation(spawnPosition, spawnRotation);
    return taken;
}

engine::Ref<engine::SceneObject> ZirObjectPool::RecyclePooledObj(int objRegIndex, engine::Ref<engine::SceneObject> obj) {
    if (!obj || objRegIndex < 0 || static_cast<size_t>(objRegIndex) >= objRegistry.size()) return obj;
    const auto& list = objRegistry[static_cast<size_t>(objRegIndex)].pooledObjs;
    if (std::find(list.begin(), list.end(), obj) == list.end()) return obj;
    obj->transform().setParent(&transform());
    obj->setActive(false);
    return obj;
}

engine::AudioSource* PlayAudioAtPos::PlayClipAt(engine::AudioClip clip, engine::Vector3 pos, float vol, float blend,
                                                float pitch, float minDist, float maxDist) {
    if (!ZirObjectPool::instance) return nullptr;
    engine::Ref<engine::SceneObject> taken =
        ZirObjectPool::instance->SpawnPooledObj(0, pos, engine::Quaternion::identity());
    if (!taken) return nullptr;
    TempAudioTimer* timer = taken->find<TempAudioTimer>();
    engine::AudioSource* source = timer && timer->aSource ? timer->aSource.get() : taken->find<engine::AudioSource>();
    if (!source) return nullptr;
    source->clip = clip;
    source->object().setActive(true);
    source->spatialBlend = blend;
    source->minDistance = minDist;
    source->maxDistance = maxDist;
    source->setVolume(vol);
    source->setPitch(pitch);
    source->play();
    if (timer) timer->startRoutine(timer->DeactivateTimer());
    return source;
}
