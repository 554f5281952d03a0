#pragma once
// A wander region: a circle on the navigation mesh around the object's position in which a
// random number of reachable points is generated each time an NPC enters it.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

class WanderRegion : public engine::Behaviour {
    ENGINE_COMPONENT(WanderRegion, engine::Behaviour)

public:
    // Fills `list` (emptied first) with between `minWaypoints` and `maxWaypoints` mesh points
    // reachable from the centre, in the order they were generated; the region's own `waypoints`
    // gets the same points as a nearest-neighbour chain. Points that could not be found are left
    // out, so the list may be shorter, or empty.
    void GenerateWaypoints(std::vector<engine::Vector3>& list);

    // Designer values
    float radius = 50.0f;      // m
    int minWaypoints = 3;      // both bounds inclusive
    int maxWaypoints = 10;
    float checkRadius = 2.0f;  // how far (m) a random point may lie from the mesh
    std::vector<engine::Ref<engine::Transform>> EntryPoints;  // optional starts of the ordering

    // The last generated points, ordered for the editor view.
    std::vector<engine::Vector3> waypoints;

    // How the region is drawn in an editor; kept as data.
    engine::Color gizmoColor = engine::Color::green();
    engine::Color radiusColor{0.0f, 1.0f, 0.0f, 0.2f};
    float gizmoSize = 0.5f;

    static constexpr int triesPerPoint = 10;

protected:
    void onStart() override;

private:
    bool FindValidPoint(engine::Vector3 centre, engine::Vector3& point) const;
    void OrderAsChain();
};
