#pragma once
// The navigation world: the baked meshes of the loaded scenes, the queries over all of them and
// the simulation of agents walking on them. Plain class over Detour; the component layer
// (NavAgent, NavSystem) drives it once per navigation phase.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"

namespace engine {

inline constexpr uint32_t navAnyArea = 0xffffffffu;

struct NavPoint {
    Vector3 position;
    float distance = 0.0f;
    int area = 0;
};

enum class NavPathStatus { Complete, Partial, Invalid };

// A computed path. Keeps its corner buffer between calls, so repeated queries do not allocate.
struct NavPath {
    static constexpr int maxCorners = 256;
    NavPath() { corners.reserve(maxCorners); }

    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vector3> corners;  // first = snapped start, last = path end
    float length() const;
};

struct NavRayHit {
    bool hit = false;
    Vector3 position;
    float distance = 0.0f;
};

// The settings an agent walks with.
struct NavAgentParams {
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    uint32_t areaMask = navAnyArea;
    bool avoidance = true;
    int priority = 50;  // lower is more important; an agent gives way only to agents of <= priority
    bool stopped = false;
};

// What an agent reports after a navigation phase (positions in the shifted frame).
struct NavAgentState {
    bool onMesh = false;
    bool hasRoute = false;
    bool planning = false;
    NavPathStatus routeStatus = NavPathStatus::Invalid;
    Vector3 destination;
    Vector3 position;         // simulated position on the mesh
    Vector3 velocity;         // displacement of the last phase / its time step
    Vector3 wantedVelocity;   // what the agent steered for (before acceleration and avoidance)
    float distanceLeft = 0.0f;
};

class NavWorld {
public:
    // Path searches an update runs: at most this many, and no new one once they have opened this
    // many nodes (flooded polygons included); at least one runs whatever its size.
    static constexpr int pathBudgetPerUpdate = 64;
    static constexpr int nodeBudgetPerUpdate = 65536;

    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Meshes (one per loaded scene). addMesh returns -1 for bytes Detour cannot read.
    int addMesh(const NavMeshBlob& blob);
    void removeMesh(int meshId);  // its agents go off-mesh
    int meshCount() const;
    void setAreas(const NavAreaTable& areas);  // costs used by searches
    void setAgentHeight(float height);         // vertical reach of the path extents

    // Queries over every mesh (positions in the shifted frame).
    std::optional<NavPoint> nearestPoint(Vector3 source, float maxDistance, uint32_t areaMask) const;
    bool computePath(Vector3 from, Vector3 to, uint32_t areaMask, NavPath& out) const;
    NavRayHit edgeRay(Vector3 from, Vector3 to, uint32_t areaMask) const;

    // Moves the reported frame by `offset` (world recentring); mesh data stays untouched.
    void shiftOrigin(Vector3 offset);
    Vector3 origin() const;

    // Agents. `order` fixes the update order (creation order of the owner).
    int addAgent(const NavAgentParams& params, uint64_t order);
    void removeAgent(int agent);
    void setParams(int agent, const NavAgentParams& params);
    const NavAgentParams& params(int agent) const;
    bool place(int agent, Vector3 position);     // snap near position; false: off-mesh
    bool warp(int agent, Vector3 position);      // place + drop the path and velocity
    void follow(int agent, Vector3 position);    // re-sync along the surface, keeping the path
    bool goTo(int agent, Vector3 destination);   // false when off-mesh
    void clearRoute(int agent);
    bool computeAgentPath(int agent, Vector3 target, NavPath& out) const;
    NavAgentState state(int agent) const;
    int cornerCount(int agent) const;
    Vector3 corner(int agent, int index) const;
    void setVelocity(int agent, Vector3 velocity);
    void reserveAgents(int count);

    // One navigation phase: pending path searches (budgeted), then movement over dt seconds.
    void update(float dt);
    // The search budget of an update (defaults above).
    void setSearchBudget(int searches, int nodes);
    int pendingSearches() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
