/*
 * Routes requests by identifier to a list of containers and starts one fill routine for each of
 * them, passing its own transform.
 */
#include "services/util/GenericUIDPooler.h"

#include "engine/core/routine.h"

void GenericUIDPooler::onWake() {
    for (PoolContainer& c : PooledContainers) c.owner = engine::RefBase(this);
}

void GenericUIDPooler::onStart() {
    for (PoolContainer& c : PooledContainers) startRoutine(c.Init(transform()));
}

engine::Ref<engine::SceneObject> GenericUIDPooler::GetPooledItem(int UID) {
    for (PoolContainer& c : PooledContainers) {
        if (c.UID != UID) continue;
        // The list is public, so a container added after the wake gets its owner here.
        c.owner = engine::RefBase(this);
        return c.GetPoolItem();
    }
    return {};
}
