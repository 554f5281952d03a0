#pragma once
// A patrol path: its child objects, in child order, collected when the group starts.
#include <vector>

#include "engine/core/component.h"

class MWaypointGroup : public engine::Behaviour {
    ENGINE_COMPONENT(MWaypointGroup, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::Transform>> wayPoints;

protected:
    void onStart() override;
};
