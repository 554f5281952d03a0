#pragma once
// The first-person player's ring pool of projectiles, shells, bullet marks and one-shot audio
// objects. Entry 0 holds the audio objects behind PlayAudioAtPos::PlayClipAt. Every copy is made
// when the scene starts (one entry per frame) and handed out in turn, the oldest first.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "player/MultiDimensionalPool.h"

namespace engine {
class AudioSource;
}

class ZirObjectPool : public engine::Behaviour {
    ENGINE_COMPONENT(ZirObjectPool, engine::Behaviour)

public:
    static inline engine::Instance<ZirObjectPool> instance;

    // The entry's next object, activated and placed; none when the entry is unknown or empty.
    engine::Ref<engine::SceneObject> SpawnPooledObj(int objRegIndex, engine::Vector3 spawnPosition,
                                                    engine::Quaternion spawnRotation);
    // Back under the pool and switched off when `obj` is one of entry `objRegIndex`'s objects;
    // the ring order is unchanged. Returns `obj` either way.
    engine::Ref<engine::SceneObject> RecyclePooledObj(int objRegIndex, engine::Ref<engine::SceneObject> obj);

    // The pool's transform of the running scene, parent of the objects it holds; null without one.
    static engine::Transform* PoolTransform();

    engine::Ref<engine::Transform> myTransform;  // parent and creation place of every pooled object
    std::vector<MultiDimensionalPool> objRegistry;

protected:
    void onStart() override;
};

// Plays a clip once at a place on a pooled audio object of the player's pool.
struct PlayAudioAtPos {
    // The source used, or null when the pool or its audio entry is missing.
    static engine::AudioSource* PlayClipAt(engine::AudioClip clip, engine::Vector3 pos, float vol, float blend,
                                           float pitch, float minDist, float maxDist);
};
