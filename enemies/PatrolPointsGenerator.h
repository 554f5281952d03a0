#pragma once
// An authoring tool that builds path objects: a "Waypoint Group" with one "Node" child per placed
// point, and the helpers that pick the next point of a path being laid out. Nothing calls it
// while the game runs.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Routine;
class SceneObject;
}  // namespace engine

class PatrolPointsGenerator : public engine::Behaviour {
    ENGINE_COMPONENT(PatrolPointsGenerator, engine::Behaviour)

public:
    // Forgets the group being built and its points; the routine ends a frame later.
    void CreateGroup();
    // Adds a "Node" at `point` to the group, creating the "Waypoint Group" first when there is none.
    void CreateObject(engine::Vector3 point);
    // Of the `n` wander points nearest `point`, the one nearest `EndPoint` (nearest `point` without
    // an end point); the zero vector when there are none.
    engine::Vector3 GetClosestRandomPoint(engine::Vector3 point, int n);
    // Whether a step from `current` to `newPoint` carries on past `current` in the direction the
    // path came from `previous`.
    static bool IsPointInForwardDirection(engine::Vector3 newPoint, engine::Vector3 current, engine::Vector3 previous);

    bool StartMakingGroup = false;
    bool isEntryPoints = false;
    float maxPoints = 10.0f;
    std::vector<engine::Vector3> m_EntryPoints;
    std::vector<engine::Vector3> m_wanderPoints;
    engine::Ref<engine::Transform> EndPoint;
    std::vector<engine::Ref<engine::SceneObject>> m_Nodes;
    engine::Ref<engine::SceneObject> waypointParent;

private:
    engine::Routine ForgetGroup();
};
