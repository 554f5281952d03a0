#pragma once
// On every ground-loot object: the point it was laid out on, marked used once the loot is taken.
#include "engine/core/component.h"

namespace engine {
class Transform;
}
class SpawnManager;

class BRSpawnObject : public engine::Behaviour {
    ENGINE_COMPONENT(BRSpawnObject, engine::Behaviour)

public:
    void SetSpawnPoint(engine::Ref<engine::SceneObject> point, engine::Ref<SpawnManager> manager = {}) {
        spawnPoint = point;
        spawnManager = manager;
    }
    // Records the point's position with the tracker; without a point or a tracker nothing happens.
    void MarkSpawnPointAsUsed();

    engine::Ref<engine::SceneObject> spawnPoint;
    engine::Ref<SpawnManager> spawnManager;  // the layout that put it there
};
