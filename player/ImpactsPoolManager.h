#pragma once
// The scene's ring pools of impacts, enemy bullets, rockets, kill effects and pooled sounds,
// created from templates when the scene starts (one entry per frame) and handed out oldest first.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "player/MultiDimensionalPool.h"

namespace engine {
class ParticleSystem;
}

class ImpactsPoolManager : public engine::Behaviour {
    ENGINE_COMPONENT(ImpactsPoolManager, engine::Behaviour)

public:
    static inline engine::Instance<ImpactsPoolManager> instance;

    // Hand-out. The ring advances whether or not the object is still in use. An index outside the
    // registry, an entry not filled yet or a destroyed member hands out nothing.
    engine::Ref<engine::SceneObject> GetPrefab(int objRegIndex);
    void SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition, engine::Quaternion spawnRotation);
    // Plays `clip` once on the next pooled source of the AudioSources entry.
    void PlayAudioAtPos(engine::Vector3 postion, engine::AudioClip clip, float volume, float blend);

    std::vector<MultiDimensionalPool> objRegistry;

protected:
    void onStart() override;

private:
    engine::Routine FillPools();
    std::vector<engine::ParticleSystem*> particleBuffer;  // reused by each hand-out
};
