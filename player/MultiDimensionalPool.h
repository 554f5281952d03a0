#pragma once
// One ring-pool entry: the template, how many copies, the copies and the next to hand out.
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

struct MultiDimensionalPool {
    engine::Ref<engine::SceneObject> prefab;  // none: the entry gets no objects
    int poolSize = 0;
    int nextActive = 0;
    std::vector<engine::Ref<engine::SceneObject>> pooledObjs;
};
