#pragma once
// One wave of the shooter kit's wave manager: entry i of each array belongs to spawner i.
// Designer data, created empty.
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

struct MultiDimensionalInt {
    std::vector<int> NpcCounts;    // NPCs the spawner releases in the wave
    std::vector<int> NpcLoads;     // most of them alive at once
    std::vector<float> NpcDelay;   // seconds between its spawns
    std::vector<engine::Ref<engine::SceneObject>> NpcTypes;  // the NPC template it spawns
};
