/*
 * At scene start a voice line is played and a routine lays out the loot kinds one after another, a
 * short wait after each object. Finished kinds are stored by tag in spawnedObjects, which
 * ClearAllSpawnedObjects later walks to destroy what is left. SpawnTracker is asked about each
 * point before it is filled.
 */
#include "modes/battleroyale/SpawnManager.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRSpawnObject.h"
#include "modes/battleroyale/SpawnTracker.h"

ENGINE_METHODS(SpawnManager, ClearAllSpawnedObjects)
ENGINE_FIELDS(SpawnManager, spawnDelay)

void SpawnManager::onStart() {
    if (!ActiveAudios.empty() && BRAnnouncer::Instance)
        BRAnnouncer::Instance->PlayAudio(ActiveAudios[engine::Random::range(0, static_cast<int>(ActiveAudios.size()))]);
    startRoutine(LayOut());
}

engine::Routine SpawnManager::LayOut() {
    for (size_t k = 0; k < spawnableObjects.size(); ++k) {
        const SpawnableObject& kind = spawnableObjects[k];
        // A local list without the null prefabs, so it stays valid while the routine waits.
        std::vector<engine::Ref<engine::SceneObject>> templates;
        for (const auto& prefab : kind.prefabs)
            if (prefab) templates.push_back(prefab);
        if (templates.empty() || kind.spawnPoints.empty()) {
            engine::logWarning("SpawnableObject " + kind.tag + " is not properly configured.");
            continue;
        }
        std::vector<engine::Ref<engine::SceneObject>> laid;
        // A negative maximum is raised to 0 before the cast, which would otherwise wrap to a huge
        // count. A maximum of 10 with 6 points gives 6.
        const size_t count = std::min(static_cast<size_t>(std::max(kind.maxSpawnCount, 0)), kind.spawnPoints.size());
        for (size_t i = 0; i < count; ++i) {
            // The kind may have been edited while the layout waited: read it again.
            if (k >= spawnableObjects.size() || i >= spawnableObjects[k].spawnPoints.size()) break;
            engine::Ref<engine::Transform> point = spawnableObjects[k].spawnPoints[i];
            if (!point) continue;
            // A used point still takes its turn: with a maximum of 4 and one used point among the
            // first four, three objects appear.
            if (SpawnTracker::Instance && SpawnTracker::Instance->IsSpawnPointUsed(point->position())) continue;
            const engine::Ref<engine::SceneObject> chosen =
                templates[engine::Random::range(0, static_cast<int>(templates.size()))];
            if (!chosen) continue;
            engine::Ref<engine::SceneObject> loot =
                engine::create(*chosen, point->position() + engine::Vector3::up() * 0.2f, chosen->transform().rotation());
            if (!loot) continue;
            laid.push_back(loot);
            loot->transform().setParent(point.get(), true);
            loot->setActive(true);
            loot->add<BRSpawnObject>().SetSpawnPoint(engine::Ref<engine::SceneObject>(&point->object()),
                                                     engine::Ref<SpawnManager>(this));
            // Reached after a placed object only, so skipped points cost no time.
            co_await engine::waitSeconds(spawnDelay);
        }
        // Stored once the kind is finished, replacing any list already under that tag.
        if (k < spawnableObjects.size()) spawnedObjects[spawnableObjects[k].tag] = std::move(laid);
    }
    engine::logInfo("All objects spawned successfully.");
}

void SpawnManager::ClearAllSpawnedObjects() {
    for (auto& [tag, objects] : spawnedObjects)
        for (const auto& o : objects)
            if (o) engine::destroy(*o);
    spawnedObjects.clear();
    engine::logInfo("All spawned objects have been cleared.");
}
