/*
 * Builds a group object with one child per placed point, and picks or tests candidate points for a
 * path. CreateObject makes the group on demand and keeps it in `waypointParent`, so later points
 * join it until the routine behind CreateGroup drops that reference; the old group object is not
 * destroyed. The same routine empties `m_wanderPoints`, which has to be filled again before
 * GetClosestRandomPoint can choose anything.
 */
#include "enemies/PatrolPointsGenerator.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "enemies/MWaypointGroup.h"

ENGINE_METHODS(PatrolPointsGenerator, CreateGroup)
ENGINE_FIELDS(PatrolPointsGenerator, StartMakingGroup, isEntryPoints, maxPoints, EndPoint, m_Nodes, waypointParent)

void PatrolPointsGenerator::CreateGroup() { startRoutine(ForgetGroup()); }

engine::Routine PatrolPointsGenerator::ForgetGroup() {
    waypointParent = nullptr;
    m_Nodes.clear();
    m_wanderPoints.clear();
    co_await engine::nextFrame();
}

void PatrolPointsGenerator::CreateObject(engine::Vector3 point) {
    if (!waypointParent) {
        waypointParent = engine::SceneObject::create("Waypoint Group");
        waypointParent->add<MWaypointGroup>();
    }
    engine::Ref<engine::SceneObject> node = engine::SceneObject::create("Node", *waypointParent);
    node->transform().setPosition(point);
}

engine::Vector3 PatrolPointsGenerator::GetClosestRandomPoint(engine::Vector3 point, int n) {
    if (m_wanderPoints.empty()) {
        engine::logWarning("m_wanderPoints is empty!");
        return {};
    }
    // Has to precede the cast below: a negative `n` would become a huge size_t and keep every
    // point.
    if (n < 1) return {};
    // Reorders the member list itself; points equally far from `point` keep their relative order.
    std::stable_sort(m_wanderPoints.begin(), m_wanderPoints.end(), [&](engine::Vector3 a, engine::Vector3 b) {
        return (a - point).sqrMagnitude() < (b - point).sqrMagnitude();
    });
    const size_t kept = std::min(static_cast<size_t>(n), m_wanderPoints.size());
    if (!EndPoint) return m_wanderPoints.front();
    const engine::Vector3 end = EndPoint->position();
    // Only a strictly smaller distance replaces `best`, so a tie goes to the point nearer `point`.
    size_t best = 0;
    for (size_t i = 1; i < kept; ++i)
        if ((m_wanderPoints[i] - end).sqrMagnitude() < (m_wanderPoints[best] - end).sqrMagnitude()) best = i;
    return m_wanderPoints[best];
}

bool PatrolPointsGenerator::IsPointInForwardDirection(engine::Vector3 newPoint, engine::Vector3 current,
                                                      engine::Vector3 previous) {
    const engine::Vector3 a = newPoint - previous;
    const engine::Vector3 b = current - newPoint;
    const float bSquared = b.sqrMagnitude();
    // A zero-length `b` gets a zero projection instead of a division by zero.
    const engine::Vector3 projection =
        bSquared < std::numeric_limits<float>::denorm_min() ? engine::Vector3{} : b * (engine::Vector3::dot(a, b) / bSquared);
    return engine::Vector3::dot(a.normalized(), b.normalized()) > 0.0f && projection.magnitude() > b.magnitude();
}
