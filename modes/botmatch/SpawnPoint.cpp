/*
 * Reserves a point by raising its busy flag and scheduling, by method name, the call that clears
 * it.
 */
#include "modes/botmatch/SpawnPoint.h"

#include "engine/core/methods.h"

ENGINE_METHODS(SpawnPoint, PingSpawnPoint, MakeItAvailable)
ENGINE_FIELDS(SpawnPoint, IsBusy, DrawLine)

namespace {
constexpr float busySeconds = 5.0f;
}  // namespace

void SpawnPoint::PingSpawnPoint() {
    IsBusy = true;
    callLater("MakeItAvailable", busySeconds);
}

void SpawnPoint::MakeItAvailable() { IsBusy = false; }
