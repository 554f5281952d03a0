#pragma once
// The battle royale's ground loot: when the scene starts, every loot kind is laid out on its
// designer points in order, one random template per point, skipping points picked clean earlier
// in the app run; each object remembers its point through a BRSpawnObject.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class SpawnManager : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnManager, engine::Behaviour)

public:
    // One loot kind: its templates, how many of its points to fill at most, and the points.
    struct SpawnableObject {
        std::string tag;
        std::vector<engine::Ref<engine::SceneObject>> prefabs;
        int maxSpawnCount = 10;
        std::vector<engine::Ref<engine::Transform>> spawnPoints;
    };

    // Destroys every object laid out that still exists and forgets them.
    void ClearAllSpawnedObjects();

    // Scene data
    std::vector<SpawnableObject> spawnableObjects;
    float spawnDelay = 0.1f;  // s between two objects
    std::vector<engine::AudioClip> ActiveAudios;  // voice lines, one played at the start

    // State: the objects laid out for each tag
    std::map<std::string, std::vector<engine::Ref<engine::SceneObject>>> spawnedObjects;

protected:
    void onStart() override;

private:
    engine::Routine LayOut();
};
