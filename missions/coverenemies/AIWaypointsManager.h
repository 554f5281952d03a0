#pragma once
// The firing points of a mission stage, handed out so that two of its enemies do not take the
// same one: free points in `availableSpots`, held ones in `reservedSpots`.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"

class TargetSpot;

class AIWaypointsManager : public engine::Behaviour {
    ENGINE_COMPONENT(AIWaypointsManager, engine::Behaviour)

public:
    // The manager that woke last.
    static inline engine::Instance<AIWaypointsManager> instance;

    // Holds `spot`: into the held list, one occurrence out of the free list; nothing for none.
    void ReserveSpot(TargetSpot* spot);
    // Frees `spot`: one occurrence out of the held list, into the free list (also when it is
    // already there); nothing for none.
    void UnReserveSpot(TargetSpot* spot);
    // A free point drawn at random, not reserved; none when no point is free.
    TargetSpot* GetAvailableSpot() const;

    std::vector<engine::Ref<TargetSpot>> targetPoints;  // designer list
    std::vector<engine::Ref<TargetSpot>> availableSpots, reservedSpots;

protected:
    // Every designer point starts free, in list order.
    void onWake() override;
};
