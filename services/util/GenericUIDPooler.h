#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "services/util/PoolContainer.h"

// The scene's pool of pools: callers ask for an object by identifier and get an inactive copy
// they place and activate themselves.
class GenericUIDPooler : public engine::Behaviour {
    ENGINE_COMPONENT(GenericUIDPooler, engine::Behaviour)

public:
    static inline engine::Instance<GenericUIDPooler, engine::At::Wake, engine::Keep::First> instance;  // the first that woke

    std::vector<PoolContainer> PooledContainers;

    // Served by the first container with that identifier; none when no container has it.
    engine::Ref<engine::SceneObject> GetPooledItem(int UID);

protected:
    void onWake() override;
    void onStart() override;
};
