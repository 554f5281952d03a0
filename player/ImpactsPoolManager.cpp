/*
 * Hands out objects from pre-built rings and plays impact sounds. At start a routine begins
 * filling the registry; SpawnPooledObj and PlayAudioAtPos both draw through GetPrefab, so they
 * advance the same rings and give up quietly when it yields nothing. PlaySound stands apart, with
 * its own source list and running index.
 */
#include "player/ImpactsPoolManager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "player/ImpactObjects.h"
#include "player/TempAudioTimer.h"

ENGINE_FIELDS(ImpactsPoolManager, myTransform, bulletImpactSounds, lastPlayedIndex)

void ImpactsPoolManager::onStart() {
    myTransform = transform();
    startRoutine(pool_detail::fillOnePerFrame(objRegistry, *myTransform));
}

engine::Ref<engine::SceneObject> ImpactsPoolManager::GetPrefab(int objRegIndex) {
    MultiDimensionalPool* entry = pool_detail::entry(objRegistry, objRegIndex);
    return entry ? entry->Next() : engine::Ref<engine::SceneObject>();
}

void ImpactsPoolManager::SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                        engine::Quaternion spawnRotation) {
    engine::Ref<engine::SceneObject> taken = GetPrefab(objRegIndex);
    if (!taken) return;
    // Switched on before the search below, which skips inactive objects.
    taken->setActive(true);
    taken->transform().setPositionAndRotation(spawnPosition, spawnRotation);
    // Every particle system of the object and of its active children plays (again).
    particleBuffer.clear();
    taken->findAllInChildren<engine::ParticleSystem>(particleBuffer, false);
    for (engine::ParticleSystem* effect : particleBuffer) effect->play(false);
}

engine::Ref<engine::SceneObject> ImpactsPoolManager::RecyclePooledObj(int objRegIndex,
                                                                      engine::Ref<engine::SceneObject> obj) {
    // While `myTransform` is unset, as before start, the manager's own transform stands in as the
    // parent.
    if (MultiDimensionalPool* entry = pool_detail::entry(objRegistry, objRegIndex))
        entry->Recycle(myTransform ? *myTransform : transform(), obj);
    return obj;
}

void ImpactsPoolManager::PlaySound(engine::Vector3 stereoPosition) {
    // The integer range leaves out its upper end, so this draws 0 or 1.
    if (engine::Random::range(0, 2) == 0) return;
    if (bulletImpactSounds.empty()) return;
    // Counted on in turn; an index the scene set out of range wraps into the list as well.
    const long long count = static_cast<long long>(bulletImpactSounds.size());
    // The step comes before the source check, so a destroyed source uses up its turn in silence.
    // With 3 sources an index of -5 gives -4 % 3 = -1, then (-1 + 3) % 3 = 2; the wide type keeps
    // the + 1 from overflowing at the largest int.
    lastPlayedIndex = static_cast<int>(((static_cast<long long>(lastPlayedIndex) + 1) % count + count) % count);
    engine::AudioSource* source = bulletImpactSounds[static_cast<size_t>(lastPlayedIndex)].get();
    if (!source) return;
    source->transform().setPosition(stereoPosition);
    source->play();
}

void ImpactsPoolManager::PlayAudioAtPos(engine::Vector3 postion, engine::AudioClip clip, float volume, float blend) {
    engine::Ref<engine::SceneObject> taken = GetPrefab(static_cast<int>(ImpactObjects::AudioSources));
    if (!taken) return;
    // The ring has already moved on here, so an object without a source still costs a turn.
    engine::AudioSource* source = taken->find<engine::AudioSource>();
    if (!source) return;
    taken->setActive(true);
    taken->transform().setPosition(postion);
    source->clip = clip;
    source->setVolume(volume);
    source->spatialBlend = blend;
    source->play();
    // Run by the manager: the timer outlives its audio object's switching off.
    if (TempAudioTimer* timer = taken->find<TempAudioTimer>()) startRoutine(timer->DeactivateTimer());
}
