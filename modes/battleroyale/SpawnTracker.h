#pragma once
// The loot points picked clean during this app run, so that a later battle-royale scene leaves
// them empty. Survives scene loads; a copy made by a later scene removes itself.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/math/vector3.h"

class SpawnTracker : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnTracker, engine::Behaviour)

public:
    static inline engine::Instance<SpawnTracker, engine::At::Wake, engine::Keep::FirstAcrossLoads> Instance{"Instance"};

    // Positions are compared exactly.
    bool IsSpawnPointUsed(const engine::Vector3& position) const;
    void MarkSpawnPointUsed(const engine::Vector3& position);
    void ResetTracker() { usedSpawnPoints.clear(); }

    std::vector<engine::Vector3> usedSpawnPoints;
};
