#pragma once
// A patrol path: its child objects, in child order, collected when the group starts. Every NPC on
// the path reads the same list, so a shuffle or a moved point changes the path for all of them.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"

class MWaypointGroup : public engine::Behaviour {
    ENGINE_COMPONENT(MWaypointGroup, engine::Behaviour)

public:
    // The points, collected on this first read when the group has not started yet: scene objects
    // are all enabled before any of them starts, and an NPC reads its path during its enable.
    std::vector<engine::Ref<engine::Transform>>& Points();
    // Permutes the points in place (Fisher-Yates, one draw per point from the last down).
    void Shuffle();

    std::vector<engine::Ref<engine::Transform>> wayPoints;
    engine::Ref<engine::Transform> myTransform;

    // How the path is drawn in an editor; kept as data.
    bool drawWaypoints = true;
    bool drawWireSphere = true;  // wire spheres, else solid
    bool useDirectionLines = true;
    engine::Color color = engine::Color::green();

protected:
    void onWake() override;
    void onStart() override;

private:
    void Collect();

    bool collected = false;
};
