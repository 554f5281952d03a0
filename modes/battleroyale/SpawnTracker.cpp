/*
 * Used points are kept as a plain list of positions without duplicates, searched from the front on
 * each query, so a point moved even slightly counts as a new one.
 */
#include "modes/battleroyale/SpawnTracker.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"

bool SpawnTracker::IsSpawnPointUsed(const engine::Vector3& position) const {
    return std::any_of(usedSpawnPoints.begin(), usedSpawnPoints.end(), [&](const engine::Vector3& p) {
        return p.x == position.x && p.y == position.y && p.z == position.z;
    });
}

void SpawnTracker::MarkSpawnPointUsed(const engine::Vector3& position) {
    if (!IsSpawnPointUsed(position)) usedSpawnPoints.push_back(position);
}
