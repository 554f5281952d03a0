/*
 * Moves firing points between a free and a held list while keeping each point's own
 * `isSpotReserved` in step. Waking passes the designer list through `UnReserveSpot`. Drawing and
 * holding are separate steps, so a caller that draws a point must also reserve it.
 */
#include "missions/coverenemies/AIWaypointsManager.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "missions/coverenemies/TargetSpot.h"

ENGINE_FIELDS(AIWaypointsManager, targetPoints, availableSpots, reservedSpots)

namespace {
// Compares by address and removes the first match only; a spot that isn't listed leaves the list
// as it was.
void eraseOne(std::vector<engine::Ref<TargetSpot>>& spots, const TargetSpot* spot) {
    auto it = std::find_if(spots.begin(), spots.end(), [spot](const engine::Ref<TargetSpot>& s) { return s.get() == spot; });
    if (it != spots.end()) spots.erase(it);
}
}  // namespace

void AIWaypointsManager::onWake() {
    for (const engine::Ref<TargetSpot>& spot : targetPoints) UnReserveSpot(spot.get());
}

void AIWaypointsManager::ReserveSpot(TargetSpot* spot) {
    if (!spot) return;
    reservedSpots.emplace_back(spot);
    if (!availableSpots.empty()) eraseOne(availableSpots, spot);
    spot->isSpotReserved = true;
}

void AIWaypointsManager::UnReserveSpot(TargetSpot* spot) {
    if (!spot) return;
    if (!reservedSpots.empty()) eraseOne(reservedSpots, spot);
    availableSpots.emplace_back(spot);
    spot->isSpotReserved = false;
}

TargetSpot* AIWaypointsManager::GetAvailableSpot() const {
    if (availableSpots.empty()) return nullptr;
    return engine::Random::pick(availableSpots)->get();
}
