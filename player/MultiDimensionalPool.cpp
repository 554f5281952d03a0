/*
 * Keeps reusable scene objects in one vector per entry: Fill adds them switched off, Next walks
 * the vector as a ring and Recycle takes one back. Next leaves the object's active state alone, so
 * switching it on is up to the caller.
 */
#include "player/MultiDimensionalPool.h"

#include <algorithm>

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"

void MultiDimensionalPool::Fill(engine::Transform& holder) {
    if (!prefab) return;
    // A negative poolSize counts as 0, since cast to size_t it would ask for a huge reserve.
    pooledObjs.reserve(pooledObjs.size() + static_cast<size_t>(std::max(poolSize, 0)));
    for (int n = 0; n < poolSize; ++n) {
        engine::Ref<engine::SceneObject> copy = engine::create(*prefab, holder.position(), holder.rotation(), &holder);
        if (!copy) continue;
        copy->setActive(false);
        pooledObjs.push_back(copy);
    }
}

engine::Ref<engine::SceneObject> MultiDimensionalPool::Next() {
    if (pooledObjs.empty()) return {};
    // An index outside the vector restarts at 0; with 5 copies the step below goes from 4 back to
    // 0.
    if (nextActive < 0 || static_cast<size_t>(nextActive) >= pooledObjs.size()) nextActive = 0;
    engine::Ref<engine::SceneObject> taken = pooledObjs[static_cast<size_t>(nextActive)];
    nextActive = (nextActive + 1) % static_cast<int>(pooledObjs.size());
    return taken;
}

void MultiDimensionalPool::Recycle(engine::Transform& holder, const engine::Ref<engine::SceneObject>& obj) {
    if (!obj || std::find(pooledObjs.begin(), pooledObjs.end(), obj) == pooledObjs.end()) return;
    obj->transform().setParent(&holder);
    obj->setActive(false);
}

MultiDimensionalPool* pool_detail::entry(std::vector<MultiDimensionalPool>& registry, int index) {
    if (index < 0 || static_cast<size_t>(index) >= registry.size()) return nullptr;
    return &registry[static_cast<size_t>(index)];
}

// Both references are used across the awaits, so the registry and the holder must outlive the
// routine.
engine::Routine pool_detail::fillOnePerFrame(std::vector<MultiDimensionalPool>& registry, engine::Transform& holder) {
    for (size_t i = 0; i < registry.size(); ++i) {
        co_await engine::nextFrame();
        registry[i].Fill(holder);
    }
}
