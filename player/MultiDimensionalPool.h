#pragma once
// One ring-pool entry: the template, how many copies, the copies and the next to hand out. Both
// the impact pools and the player's own pool fill and hand out their entries this way.
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Transform;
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
};
