#pragma once
// One ring-pool entry: the template, how many copies, the copies and the next to hand out. Both
// the impact pools and the player's own pool fill and hand out their entries this way.
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Transform;
class Routine;
}  // namespace engine

struct MultiDimensionalPool {
    engine::Ref<engine::SceneObject> prefab;  // none: the entry gets no objects
    int poolSize = 0;
    int nextActive = 0;
    std::vector<engine::Ref<engine::SceneObject>> pooledObjs;

    // Creates `poolSize` inactive copies of the template under `holder`, at its pose.
    void Fill(engine::Transform& holder);
    // The next copy in ring order, whether or not it is still in use; none when the entry is
    // empty or that copy was destroyed (the ring still advances).
    engine::Ref<engine::SceneObject> Next();
    // Puts `obj` back under `holder`, switched off, when it is one of this entry's copies
    // (otherwise nothing changes). The ring order stays as it is.
    void Recycle(engine::Transform& holder, const engine::Ref<engine::SceneObject>& obj);
};

namespace pool_detail {
// Entry `index` of a registry, or null for an index outside it.
MultiDimensionalPool* entry(std::vector<MultiDimensionalPool>& registry, int index);
// Fills the registry one entry per frame, the first one a frame after the start: entry i exists
// from the (i + 1)-th frame on. Run by the pool component that owns the registry.
engine::Routine fillOnePerFrame(std::vector<MultiDimensionalPool>& registry, engine::Transform& holder);
}  // namespace pool_detail
