#pragma once
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Transform;
class Routine;
}  // namespace engine

// Idle copies of one template, addressed by a small identifier. Copies are handed out inactive;
// they come back through the PoolItem on each copy when it is deactivated.
struct PoolContainer {
    explicit PoolContainer(int uid = 0) : UID(uid) {}

    std::string name;                                   // the template's name
    int UID = 0;
    int poolSize = 10;                                  // copies made when the scene starts
    engine::Ref<engine::SceneObject> poolableItemPrefab;   // must carry a PoolItem
    std::vector<engine::Ref<engine::SceneObject>> pooledItems;   // idle copies, oldest first

    // An inactive copy, taken off the list; made on demand (without parent) when none is idle.
    // None when there is no template to copy.
    engine::Ref<engine::SceneObject> GetPoolItem();
    // Appends without looking whether it is already listed (PoolItem checks that).
    void RepoolItem(engine::Ref<engine::SceneObject> poolItem);
    void SetUpUID(int uid);
    // The fill: waits a frame, then makes poolSize copies under `parent`, one per 0.5 s (scaled).
    engine::Routine Init(engine::Transform& parent);

    // The pooler these containers belong to; copies check it before handing themselves back.
    engine::RefBase owner;

private:
    engine::Ref<engine::SceneObject> CreateCopy(engine::Transform* parent);
};
