#include "enemies/WanderRegion.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"

ENGINE_FIELDS(WanderRegion, radius, minWaypoints, maxWaypoints, checkRadius, EntryPoints, waypoints, gizmoColor,
              radiusColor, gizmoSize)

namespace {

// One path buffer for every region: generation runs on the main thread only.
engine::NavPath& scratchPath() {
    static engine::NavPath path;
    return path;
}

}  // namespace

// Values that would break generation are reported once, by the region's name.
void WanderRegion::onStart() {
    const std::string name = object().path();
    if (minWaypoints < 0)
        engine::logError(name + ": minWaypoints " + std::to_string(minWaypoints) + " is negative; read as 0");
    if (std::max(minWaypoints, 0) > maxWaypoints)
        engine::logError(name + ": minWaypoints " + std::to_string(minWaypoints) + " is above maxWaypoints " +
                         std::to_string(maxWaypoints) + "; the count is minWaypoints");
    if (radius < 0.0f) engine::logError(name + ": radius " + std::to_string(radius) + " is negative; no points");
    if (checkRadius <= 0.0f)
        engine::logError(name + ": checkRadius " + std::to_string(checkRadius) + " is not positive; no points");
}

void WanderRegion::GenerateWaypoints(std::vector<engine::Vector3>& list) {
    list.clear();
    waypoints.clear();
    if (radius < 0.0f || checkRadius <= 0.0f) return;

    const int lowest = std::max(minWaypoints, 0);
    const int count = lowest > maxWaypoints ? lowest : engine::Random::range(lowest, maxWaypoints + 1);
    // Room for the largest count at once, so later generations into the same lists allocate nothing.
    const size_t room = static_cast<size_t>(std::max(lowest, maxWaypoints));
    list.reserve(room);
    waypoints.reserve(room);
    const engine::Vector3 centre = transform().position();
    for (int i = 0; i < count; ++i) {
        engine::Vector3 point;
        // A failure is the zero vector, and so is a point found exactly at the origin.
        if (!FindValidPoint(centre, point) || point.sqrMagnitude() < 1e-10f) continue;
        waypoints.push_back(point);
        list.push_back(point);
    }
    OrderAsChain();
}

bool WanderRegion::FindValidPoint(engine::Vector3 centre, engine::Vector3& point) const {
    engine::NavPath& path = scratchPath();
    for (int attempt = 0; attempt < triesPerPoint; ++attempt) {
        const engine::Vector3 s = engine::Random::insideUnitSphere();
        const engine::Vector3 candidate{centre.x + s.x * radius, centre.y, centre.z + s.z * radius};
        const auto hit = engine::Nav::nearestPoint(candidate, checkRadius, engine::Nav::anyArea);
        if (!hit) continue;
        engine::Nav::computePath(centre, hit->position, engine::Nav::anyArea, path);
        if (path.status != engine::NavPathStatus::Complete) continue;
        point = hit->position;
        return true;
    }
    return false;
}

// The editor's view of the region: starting from a random entry point (or, without one, a random
// generated point), each next point is the nearest of those left (the earlier of equals).
void WanderRegion::OrderAsChain() {
    if (waypoints.empty()) return;
    int liveEntries = 0;
    for (const auto& entry : EntryPoints) liveEntries += entry ? 1 : 0;
    engine::Vector3 from;
    if (liveEntries > 0) {
        int pick = engine::Random::range(0, liveEntries);
        for (const auto& entry : EntryPoints)
            if (entry && pick-- == 0) {
                from = entry->position();
                break;
            }
        engine::logError("Sorting from entry Points");
    } else {
        from = waypoints[static_cast<size_t>(engine::Random::range(0, static_cast<int>(waypoints.size())))];
    }
    for (auto next = waypoints.begin(); next != waypoints.end(); ++next) {
        auto nearest = next;
        float best = (*next - from).sqrMagnitude();
        for (auto it = next + 1; it != waypoints.end(); ++it) {
            const float d = (*it - from).sqrMagnitude();
            if (d < best) {
                best = d;
                nearest = it;
            }
        }
        // Rotating keeps the remaining points in their order, so ties still go to the earlier one.
        std::rotate(next, nearest, nearest + 1);
        from = *next;
    }
}
