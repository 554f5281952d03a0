#pragma once
// The two pools of one bot-match map, for one environment. When it wakes it hands its pools to the
// bots placed in the map. Inactive pools wait for the director, which activates them through
// ActivatePool when the match scene starts.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "frontend/selection/Enums.h"

class MultiplayerPool;
class MultiplayerPoolIdentifier;

class MultiplayerMap : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerMap, engine::Behaviour)

public:
    static inline engine::Instance<MultiplayerMap> instance;  // the latest map that woke

    // Activates the objects of both pools (each when set).
    void ActivatePool();

    Enums::EnvironmenName mapName = Enums::EnvironmenName::MiddleEast;  // the environment it belongs to
    engine::Ref<MultiplayerPool> NpcPool;
    engine::Ref<MultiplayerPool> companionPool;
    std::vector<engine::Ref<MultiplayerPoolIdentifier>> npcIdentifiers;
    std::vector<engine::Ref<MultiplayerPoolIdentifier>> companionIdentifiers;

protected:
    // Sets `referencePool` of the listed identifiers: the enemy pool's, then the companion pool's.
    void onWake() override;
    void onStart() override;
};
