#pragma once
// A loot crate: on request it throws its items in arcs onto spaced points around itself (on the
// navigation mesh where it can), and it disappears with the items still on it once the player has
// been out of its trigger for `DestroyTime` s.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

// One kind of item: the templates one of which is thrown.
struct SpawnableItem {
    std::vector<engine::Ref<engine::SceneObject>> items;
};

class CrateDrop : public engine::Behaviour {
    ENGINE_COMPONENT(CrateDrop, engine::Behaviour)

public:
    // Starts the scatter: the must-include kind first (when it names one), then random other kinds.
    void SpawnCrateItems();
    // A free point around `spawnOrigin` at least `minDistanceBetweenItems` from those already given.
    engine::Vector3 GenerateValidSpawnPoint();
    engine::Routine MoveObjectInArc(engine::Ref<engine::SceneObject> obj, engine::Vector3 target, float height,
                                    float duration);

    // Scene data
    std::vector<SpawnableItem> items;
    int itemCount = 5;
    float spawnRadius = 2.0f;
    float minSpawnRadius = 0.5f;
    float minDistanceBetweenItems = 0.5f;
    engine::Ref<engine::Transform> spawnOrigin;
    float arcHeight = 2.0f;
    float travelTime = 1.0f;          // s
    float delayBetweenSpawns = 0.1f;  // s
    float DestroyTime = 10.0f;        // s without the player in the trigger
    int mustIncludeItemIndex = -1;    // an entry of `items`, or none

    // State
    std::vector<engine::Vector3> spawnPositions;  // points already given to items
    float currentDestroyTime = 0.0f;
    bool playerEnteredToPick = false;

protected:
    void onFrame() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    engine::Routine Scatter();
    void PlaceItem(int kind);
    bool Spaced(engine::Vector3 point) const;
};
