#include "player/ImpactsPoolManager.h"

#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "player/ImpactObjects.h"
#include "player/TempAudioTimer.h"

void ImpactsPoolManager::onStart() { startRoutine(FillPools()); }

engine::Routine ImpactsPoolManager::FillPools() {
    for (size_t i = 0; i < objRegistry.size(); ++i) {
        co_await engine::nextFrame();
        objRegistry[i].Fill(transform());
    }
}

engine::Ref<engine::SceneObject> ImpactsPoolManager::GetPrefab(int objRegIndex) {
    if (objRegIndex < 0 || static_cast<size_t>(objRegIndex) >= objRegistry.size()) return {};
    return objRegistry[static_cast<size_t>(objRegIndex)].Next();
}

void ImpactsPoolManager::SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                        engine::Quaternion spawnRotation) {
    engine::Ref<engine::SceneObject> taken = GetPrefab(objRegIndex);
    if (!taken) return;
    taken->setActive(true);
    taken->transform().setPositionAndRotation(spawnPosition, spawnRotation);
    // Every particle system of the object and of its active children plays (again).
    particleBuffer.clear();
    taken->findAllInChildren<engine::ParticleSystem>(particleBuffer, false);
    for (engine::ParticleSystem* effect : particleBuffer) effect->play(false);
}

void ImpactsPoolManager::PlayAudioAtPos(engine::Vector3 postion, engine::AudioClip clip, float volume, float blend) {
    engine::Ref<engine::SceneObject> taken = GetPrefab(static_cast<int>(ImpactObjects::AudioSources));
    if (!taken) return;
    engine::AudioSource* source = taken->find<engine::AudioSource>();
    if (!source) return;
    taken->setActive(true);
    taken->transform().setPosition(postion);
    source->clip = clip;
    source->setVolume(volume);
    source->spatialBlend = blend;
    source->play();
    if (TempAudioTimer* timer = taken->find<TempAudioTimer>()) startRoutine(timer->DeactivateTimer());
}
