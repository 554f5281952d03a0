#include "services/util/GenericUIDPooler.h"

#include "engine/core/reset.h"
#include "engine/core/routine.h"

engine::Ref<GenericUIDPooler> GenericUIDPooler::instance;
ON_ENGINE_RESET([] { GenericUIDPooler::instance = nullptr; })

void GenericUIDPooler::onWake() {
    for (PoolContainer& c : PooledContainers) c.owner = engine::RefBase(this);
    if (!instance) instance = self();
}

void GenericUIDPooler::onStart() {
    for (PoolContainer& c : PooledContainers) startRoutine(c.Init(transform()));
}

engine::Ref<engine::SceneObject> GenericUIDPooler::GetPooledItem(int UID) {
    for (PoolContainer& c : PooledContainers) {
        if (c.UID != UID) continue;
        c.owner = engine::RefBase(this);
        return c.GetPoolItem();
    }
    return {};
}
