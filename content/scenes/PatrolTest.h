#pragma once
// The patrol level shared by the "PatrolTest" scene, its tests and the enemy benchmarks: a 60 x 60 m
// walkable floor with a 4 x 4 m block in its middle and an island that no path reaches, the paths
// "PathABC" (children A, B, C), "PathTwo" and "PathOne", and the wander regions "RegionNear",
// "RegionFar" (radius 10), "RegionEntry" (two entry points), "RegionVoid" (its centre over no mesh)
// and "RegionBad" (`minWaypoints` 12 above `maxWaypoints` 4).
#include "engine/core/ref.h"

class MWaypointGroup;
class WanderRegion;

namespace patrol_content {

// Floor x, z in [-30, 30] with its top at y = 0; block x, z in [-2, 2]; island x in [36, 44],
// z in [-4, 4].
inline constexpr float floorHalf = 30.0f;

// What the level holds, for the builders that place characters on it.
struct PatrolLevel {
    engine::Ref<MWaypointGroup> pathABC, pathTwo, pathOne;
    engine::Ref<WanderRegion> regionNear, regionFar, regionEntry, regionVoid, regionBad;
};

// Builds the level's objects in the scene being built.
PatrolLevel buildPatrolLevel();

}  // namespace patrol_content
