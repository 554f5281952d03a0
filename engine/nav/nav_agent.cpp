/*
 * Connects a game component to its record in the NavWorld reached through NavSystem, which does
 * the planning and walking. Enabling adds the agent and disabling removes it; a negative handle_
 * marks an agent without a record. goTo and warp copy the current settings into the record before
 * acting, while the queries read its state or answer a neutral value without one.
 */
#include "engine/nav/nav_agent.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_system.h"

namespace engine {

NavAgent::NavAgent() : order_(NavSystem::get().nextAgentOrder()) { corners_.reserve(NavPath::maxCorners + 1); }

// handle_, written_ and corners_ keep their initial values, so a clone starts without a record. A
// setting added to the class must be listed here too, or clones silently get its default.
NavAgent::NavAgent(const NavAgent& o)
    : Component(o),
      speed(o.speed),
      angularSpeed(o.angularSpeed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      autoBraking(o.autoBraking),
      radius(o.radius),
      height(o.height),
      baseOffset(o.baseOffset),
      areaMask(o.areaMask),
      avoidance(o.avoidance),
      avoidancePriority(o.avoidancePriority),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation),
      stopped(o.stopped),
      order_(NavSystem::get().nextAgentOrder()) {
    corners_.reserve(NavPath::maxCorners + 1);
}

NavAgent::~NavAgent() {
    if (handle_ >= 0) NavSystem::get().removeAgent(*this);
}

// angularSpeed, baseOffset and the two update flags are left out; warp, for one, adds baseOffset
// itself.
NavAgentParams NavAgent::params() const {
    NavAgentParams p;
    p.speed = speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.autoBraking = autoBraking;
    p.radius = radius;
    p.height = height;
    p.areaMask = areaMask;
    p.avoidance = avoidance;
    p.priority = avoidancePriority;
    p.stopped = stopped;
    return p;
}

void NavAgent::onEnable() {
    NavSystem::get().addAgent(*this);
    // Checked after addAgent, since onMesh() is false without a record. An agent off the mesh
    // stays registered, so a later warp can still place it.
    if (!onMesh()) {
        logWarning([&] {
            return object().path() + ": navigation agent is not on the navigation mesh";
        });
    }
}

void NavAgent::onDisable() { NavSystem::get().removeAgent(*this); }

bool NavAgent::usable(const char* action) const {
    if (handle_ < 0) {
        logError([&] { return object().path() + ": " + action + " on a disabled navigation agent"; });
        return false;
    }
    if (!onMesh()) {
        logError([&] { return object().path() + ": " + action + " on an agent that is not on the navigation mesh"; });
        return false;
    }
    return true;
}

bool NavAgent::goTo(Vector3 destination) {
    if (!usable("goTo")) return false;
    // Pushed first so that settings changed since the last navigation phase count for this
    // request.
    NavSystem::get().world().setParams(handle_, params());
    return NavSystem::get().world().goTo(handle_, destination);
}

void NavAgent::clearRoute() {
    if (handle_ >= 0) NavSystem::get().world().clearRoute(handle_);
}

bool NavAgent::warp(Vector3 position) {
    // Does not go through usable(), because an agent off the mesh may warp onto it.
    if (handle_ < 0) {
        logError([&] { return object().path() + ": warp on a disabled navigation agent"; });
        return false;
    }
    NavWorld& w = NavSystem::get().world();
    w.setParams(handle_, params());
    if (!w.warp(handle_, position)) return false;
    if (updatePosition) {
        // Read back because the world snaps the point to the mesh: a warp to y 0.5 over a floor at
        // 0 with baseOffset 1 puts the transform at y 1.
        const Vector3 p = w.state(handle_).position + Vector3(0.0f, baseOffset, 0.0f);
        NavSystem::get().writePosition(*this, p);
    }
    return true;
}

bool NavAgent::computePath(Vector3 target, NavPath& out) const {
    if (handle_ < 0) {
        out.corners.clear();
        out.status = NavPathStatus::Invalid;
        return false;
    }
    return NavSystem::get().world().computeAgentPath(handle_, target, out);
}

bool NavAgent::onMesh() const { return handle_ >= 0 && NavSystem::get().world().state(handle_).onMesh; }
Vector3 NavAgent::destination() const {
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).destination : Vector3{};
}
bool NavAgent::hasRoute() const { return handle_ >= 0 && NavSystem::get().world().state(handle_).hasRoute; }
bool NavAgent::planning() const { return handle_ >= 0 && NavSystem::get().world().state(handle_).planning; }
NavPathStatus NavAgent::routeStatus() const {
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).routeStatus : NavPathStatus::Invalid;
}
float NavAgent::distanceLeft() const {
    // Also 0 while a first route is still being planned, so arrival needs planning() to be false
    // too.
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).distanceLeft : 0.0f;
}
Vector3 NavAgent::velocity() const {
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).velocity : Vector3{};
}
void NavAgent::setVelocity(Vector3 v) {
    if (handle_ >= 0) NavSystem::get().world().setVelocity(handle_, v);
}
Vector3 NavAgent::wantedVelocity() const {
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).wantedVelocity : Vector3{};
}
Vector3 NavAgent::simPosition() const {
    return handle_ >= 0 ? NavSystem::get().world().state(handle_).position : transform().position();
}

const std::vector<Vector3>& NavAgent::corners() const {
    // One buffer serves all calls, so the next call overwrites what an earlier returned reference
    // shows.
    corners_.clear();
    if (handle_ < 0) return corners_;
    const NavWorld& w = NavSystem::get().world();
    const int n = w.cornerCount(handle_);
    for (int i = 0; i < n; ++i) corners_.push_back(w.corner(handle_, i));
    return corners_;
}

Vector3 NavAgent::nextCorner() const {
    if (handle_ < 0) return transform().position();
    const NavWorld& w = NavSystem::get().world();
    // Corner 0 is the agent's own position, so the target is corner 1; fewer than two corners
    // leave nothing to steer to.
    return w.cornerCount(handle_) >= 2 ? w.corner(handle_, 1) : w.state(handle_).position;
}

}  // namespace engine
