/*
 * Hands out pooled objects by registry index and plays one-shot sounds on those of entry 0. The
 * start routine fills the registry over several frames, so an entry gives nothing until its turn
 * has come. A spawn takes the entry's next copy, switches it on and places it; PlayClipAt builds
 * on that, sets up the copy's audio source and leaves its timer to switch it off again.
 */
#include "player/ZirObjectPool.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "player/TempAudioTimer.h"

ENGINE_FIELDS(ZirObjectPool, myTransform)

void ZirObjectPool::onStart() {
    myTransform = transform();
    startRoutine(pool_detail::fillOnePerFrame(objRegistry, *myTransform));
}

engine::Transform* ZirObjectPool::PoolTransform() {
    ZirObjectPool* pool = instance.get();
    if (!pool) return nullptr;
    // myTransform is set in onStart, so a caller that comes earlier gets the component's own
    // transform, which is the same one.
    return pool->myTransform ? pool->myTransform.get() : &pool->transform();
}

engine::Ref<engine::SceneObject> ZirObjectPool::SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                                               engine::Quaternion spawnRotation) {
    MultiDimensionalPool* entry = pool_detail::entry(objRegistry, objRegIndex);
    engine::Ref<engine::SceneObject> taken = entry ? entry->Next() : engine::Ref<engine::SceneObject>();
    if (!taken) return {};
    // Taken whether or not it is still busy: the oldest copy is moved and restarted.
    taken->setActive(true);
    taken->transform().setPositionAndRotation(spawnPosition, spawnRotation);
    return taken;
}

engine::Ref<engine::SceneObject> ZirObjectPool::RecyclePooledObj(int objRegIndex, engine::Ref<engine::SceneObject> obj) {
    if (MultiDimensionalPool* entry = pool_detail::entry(objRegistry, objRegIndex))
        entry->Recycle(myTransform ? *myTransform : transform(), obj);
    return obj;
}

engine::AudioSource* PlayAudioAtPos::PlayClipAt(engine::AudioClip clip, engine::Vector3 pos, float vol, float blend,
                                                float pitch, float minDist, float maxDist) {
    if (!ZirObjectPool::instance) return nullptr;
    engine::Ref<engine::SceneObject> taken =
        ZirObjectPool::instance->SpawnPooledObj(0, pos, engine::Quaternion::identity());
    if (!taken) return nullptr;
    TempAudioTimer* timer = taken->find<TempAudioTimer>();
    // The timer's own link to the source is preferred, with a search of the object as the
    // fallback. The source may sit on another object than the timer, which is why its object is
    // switched on separately below.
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
