/*
 * Passes on the position of the loot's point rather than the object, so the tracker's record can
 * still be matched after the scene is gone.
 */
#include "modes/battleroyale/BRSpawnObject.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "modes/battleroyale/SpawnManager.h"
#include "modes/battleroyale/SpawnTracker.h"

ENGINE_METHODS(BRSpawnObject, MarkSpawnPointAsUsed)
ENGINE_FIELDS(BRSpawnObject, spawnPoint, spawnManager)

void BRSpawnObject::MarkSpawnPointAsUsed() {
    if (!spawnPoint || !SpawnTracker::Instance) return;
    SpawnTracker::Instance->MarkSpawnPointUsed(spawnPoint->transform().position());
}
