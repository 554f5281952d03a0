#pragma once
// The scene's ring pools of impacts, enemy bullets, rockets, kill effects and pooled sounds,
// created from templates when the scene starts (one entry per frame) and handed out oldest first,
// and the impact sounds played in turn on a few designer-set sources.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "player/MultiDimensionalPool.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

class ImpactsPoolManager : public engine::Behaviour {
    ENGINE_COMPONENT(ImpactsPoolManager, engine::Behaviour)

public:
    static inline engine::Instance<ImpactsPoolManager> instance;

    // Hand-out. The ring advances whether or not the object is still in use. An index outside the
    // registry, an entry not filled yet or a destroyed member hands out nothing.
    engine::Ref<engine::SceneObject> GetPrefab(int objRegIndex);
    void SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition, engine::Quaternion spawnRotation);
    // Back under the manager and switched off when `obj` is one of entry `objRegIndex`'s objects;
    // the ring order is unchanged. Returns `obj` either way.
    engine::Ref<engine::SceneObject> RecyclePooledObj(int objRegIndex, engine::Ref<engine::SceneObject> obj);
    // Half of the calls play the next impact source at `stereoPosition`; nothing without sources.
    void PlaySound(engine::Vector3 stereoPosition);
    // Plays `clip` once on the next pooled source of the AudioSources entry.
    void PlayAudioAtPos(engine::Vector3 postion, engine::AudioClip clip, float volume, float blend);

    engine::Ref<engine::Transform> myTransform;  // parent and creation place of every pooled object
    std::vector<engine::Ref<engine::AudioSource>> bulletImpactSounds;
    std::vector<MultiDimensionalPool> objRegistry;
    int lastPlayedIndex = 0;

protected:
    void onStart() override;

private:
    std::vector<engine::ParticleSystem*> particleBuffer;  // reused by each hand-out
};
