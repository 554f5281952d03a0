/*
 * Returns a deactivated object to its container through a delayed OnExit, which checks the
 * object's state again when it runs. Init must come first: without a container OnExit does
 * nothing.
 */
#include "services/util/PoolItem.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "services/util/PoolContainer.h"

ENGINE_METHODS(PoolItem, OnExit, RePoolItem)

void PoolItem::Init(PoolContainer& container) {
    container_ = &container;
    containerOwner_ = container.owner;
}

// The owner is tested first because container_ is a raw pointer that cannot tell whether its
// container still exists.
PoolContainer* PoolItem::pooledContainer() const { return containerOwner_.alive() ? container_ : nullptr; }

void PoolItem::onDisable() {
    if (repoolOnDisable) callLater("OnExit", rePoolDelay);
}

void PoolItem::RePoolItem() { OnExit(); }

void PoolItem::OnExit() {
    PoolContainer* container = pooledContainer();
    if (!container || object().activeSelf()) return;
    const engine::Ref<engine::SceneObject> me(&object());
    if (std::find(container->pooledItems.begin(), container->pooledItems.end(), me) != container->pooledItems.end())
        return;
    container->RepoolItem(me);
}
