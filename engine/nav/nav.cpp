/*
 * Thin static front for navigation that keeps no state of its own. Calls fetch the instance from
 * NavSystem::get() and pass their arguments on unchanged, going to its configuration, its world or
 * its cache folder setting; the bake count comes from a free function instead.
 */
#include "engine/nav/nav.h"

#include "engine/nav/nav_system.h"

namespace engine {

int Nav::areaIndex(std::string_view name) { return NavSystem::get().config().areas.indexOf(name); }

std::optional<NavPoint> Nav::nearestPoint(Vector3 source, float maxDistance, uint32_t areaMask) {
    return NavSystem::get().world().nearestPoint(source, maxDistance, areaMask);
}

bool Nav::computePath(Vector3 from, Vector3 to, uint32_t areaMask, NavPath& out) {
    NavSystem::get().config();
    return NavSystem::get().world().computePath(from, to, areaMask, out);
}

NavRayHit Nav::edgeRay(Vector3 from, Vector3 to, uint32_t areaMask) {
    return NavSystem::get().world().edgeRay(from, to, areaMask);
}

void Nav::shiftOrigin(Vector3 offset) { NavSystem::get().world().shiftOrigin(offset); }

// The string arrives by value and is moved on, so a caller passing a temporary avoids a copy here.
void Nav::setCacheFolder(std::string folder) { NavSystem::get().setCacheFolder(std::move(folder)); }
const std::string& Nav::cacheFolder() { return NavSystem::get().cacheFolder(); }
int Nav::bakeCount() { return navBakeCount(); }
int Nav::meshCount() { return NavSystem::get().world().meshCount(); }

}  // namespace engine
