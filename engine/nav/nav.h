#pragma once
// Navigation queries over the meshes of every loaded scene, area names, and world recentring.
// Positions are world positions (after any shiftOrigin).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vector3.h"
#include "engine/nav/nav_world.h"

namespace engine {

class Nav {
public:
    static constexpr uint32_t anyArea = navAnyArea;

    // Area types by their content name ("Walkable", "Not Walkable", "Jump", "cover", ...).
    static int areaIndex(std::string_view name);  // -1 when unknown
    static uint32_t areaBit(int index) { return index >= 0 && index < 32 ? 1u << index : 0u; }

    // Closest mesh point of an allowed area within maxDistance (3D) of source.
    static std::optional<NavPoint> nearestPoint(Vector3 source, float maxDistance, uint32_t areaMask = anyArea);
    // Path between two points; true for Complete and Partial (see NavPathStatus).
    static bool computePath(Vector3 from, Vector3 to, uint32_t areaMask, NavPath& out);
    // Walkability ray along the mesh surface.
    static NavRayHit edgeRay(Vector3 from, Vector3 to, uint32_t areaMask = anyArea);

    // World recentring: every reported position moves by offset; agents keep walking.
    static void shiftOrigin(Vector3 offset);

    // Baked mesh cache (default "userdata/navcache"), and the number of real bakes since reset.
    static void setCacheFolder(std::string folder);
    static const std::string& cacheFolder();
    static int bakeCount();
    // Meshes of loaded scenes.
    static int meshCount();
};

}  // namespace engine
