#pragma once
// NavAgent: walks its object over the navigation mesh. Destinations are planned in the frame's
// navigation phase (at most 64 searches a frame, first come first served); the agent then
// accelerates, follows the path corridor, brakes into its stopping distance and stands still.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/nav/nav.h"

namespace engine {

class NavAgent : public Component {
    ENGINE_COMPONENT(NavAgent, Component)

public:
    NavAgent();
    NavAgent(const NavAgent& other);  // a clone copies the settings only
    ~NavAgent() override;

    // Settings, read at every navigation phase
    float speed = 3.5f;          // m/s
    float angularSpeed = 120.0f; // degrees/s
    float acceleration = 8.0f;   // m/s²
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;     // the transform stands this far above the mesh
    uint32_t areaMask = Nav::anyArea;
    bool avoidance = true;
    int avoidancePriority = 50;  // lower is more important
    bool updatePosition = true;  // off: the game (root motion) moves the body, the agent follows
    bool updateRotation = true;  // off: the game turns the body
    bool stopped = false;        // keeps the path, brakes to rest

    // Movement. goTo and warp fail (false) when the agent is disabled or off the mesh.
    bool goTo(Vector3 destination);
    void clearRoute();
    bool warp(Vector3 position);
    bool computePath(Vector3 target, NavPath& out) const;

    // State
    bool onMesh() const;
    Vector3 destination() const;
    bool hasRoute() const;
    bool planning() const;
    NavPathStatus routeStatus() const;
    float distanceLeft() const;
    // The route from the agent's position to its end; empty without a route.
    const std::vector<Vector3>& corners() const;
    Vector3 nextCorner() const;  // steering target; the position without a route
    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    Vector3 wantedVelocity() const;
    Vector3 simPosition() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavSystem;
    NavAgentParams params() const;
    bool usable(const char* action) const;

    int handle_ = -1;
    uint64_t order_ = 0;
    Vector3 written_{};  // last position the navigation phase wrote to the transform
    mutable std::vector<Vector3> corners_;
};

}  // namespace engine
