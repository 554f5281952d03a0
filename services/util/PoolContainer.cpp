/*
 * Fills and serves a list of inactive template copies. Copies are taken from the front and come
 * back at the end, so the one idle longest goes out first. Creation links each copy's PoolItem to
 * this container, and that component later calls RepoolItem. Set owner before any copy is made,
 * because the link stores its value at that moment.
 */
#include "services/util/PoolContainer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "services/util/PoolItem.h"

namespace {
void logNoTemplate(int uid) { engine::logError("No Object availabel To Instantiate with UID : " + std::to_string(uid)); }
}  // namespace

void PoolContainer::SetUpUID(int uid) {
    UID = uid;
    name = poolableItemPrefab ? poolableItemPrefab->name() : std::string();
}

engine::Ref<engine::SceneObject> PoolContainer::CreateCopy(engine::Transform* parent) {
    engine::SceneObject* prefab = poolableItemPrefab.get();
    if (!prefab) return {};
    engine::Ref<engine::SceneObject> copy =
        engine::create(*prefab, prefab->transform().position(), engine::Quaternion(), parent);
    if (!copy) return {};
    PoolItem* item = copy->find<PoolItem>();
    // The item keeps this container's address, so the container must not move in memory while its
    // owner lives.
    if (item) item->Init(*this);
    else engine::logError("Pooled object " + copy->name() + " has no PoolItem; it cannot return to its pool");
    copy->setActive(false);
    // Deactivating a fresh copy is no return: it is listed here already.
    if (item) item->cancelCalls("OnExit");
    pooledItems.push_back(copy);
    return copy;
}

engine::Ref<engine::SceneObject> PoolContainer::GetPoolItem() {
    // Copies destroyed while idle are dropped on the way.
    while (!pooledItems.empty() && !pooledItems.front()) pooledItems.erase(pooledItems.begin());
    // CreateCopy appends what it makes, so after a success on an empty list front() below is the
    // new copy.
    if (pooledItems.empty() && !CreateCopy(nullptr)) {
        logNoTemplate(UID);
        return {};
    }
    engine::Ref<engine::SceneObject> item = pooledItems.front();
    pooledItems.erase(pooledItems.begin());
    // A return still pending from before would list the copy again while the caller holds it.
    if (PoolItem* pooled = item->find<PoolItem>()) pooled->cancelCalls("OnExit");
    return item;
}

void PoolContainer::RepoolItem(engine::Ref<engine::SceneObject> poolItem) { pooledItems.push_back(poolItem); }

engine::Routine PoolContainer::Init(engine::Transform& parent) {
    engine::Transform* under = &parent;
    co_await engine::nextFrame();
    if (!poolableItemPrefab) {
        logNoTemplate(UID);
        co_return;
    }
    pooledItems.clear();
    for (int i = 0; i < poolSize; ++i) {
        CreateCopy(under);
        // Spreads the creation cost over time: with the default poolSize of 10 the fill takes
        // about 5 scaled seconds.
        co_await engine::waitSeconds(0.5f);
    }
}
