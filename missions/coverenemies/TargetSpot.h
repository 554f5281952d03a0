#pragma once
// A firing point of a mission stage, handed out by its AIWaypointsManager.
#include "engine/core/component.h"

class TargetSpot : public engine::Behaviour {
    ENGINE_COMPONENT(TargetSpot, engine::Behaviour)

public:
    void SetSpotReserved(bool status);

    bool isSpotReserved = false;
    bool isCover = false;  // designer-set
};
