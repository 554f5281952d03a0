#pragma once
// The simulated world behind the physics components: bodies, colliders, character movers,
// joints, queries and the pair bookkeeping that turns contacts into enter/stay/exit events.
// Everything is addressed by ids so the components never see a Bullet type.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"

namespace engine::phys {

// ------------------------------------------------------------------ descriptions

// Triangle data of a content mesh. The world keeps pointers: the data must outlive the collider.
struct MeshSource {
    const Vec3* vertices = nullptr;
    int vertexCount = 0;
    const std::uint32_t* indices = nullptr;  // three per triangle, content winding
    int indexCount = 0;
};

// Height samples of a terrain, row-major by z then x, heights in metres; `size` spans the samples.
struct HeightSource {
    const float* heights = nullptr;
    int samplesX = 0;
    int samplesZ = 0;
    Vec3 size{1, 1, 1};  // x and z extent; y unused (heights are absolute)
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh, ConvexMesh, Terrain };

// A collider's shape in its frame, with the object's scale already applied.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule
    float height = 2.0f;                 // capsule, caps included
    int axis = 1;                        // capsule: 0 x, 1 y, 2 z
    const MeshSource* mesh = nullptr;    // mesh, convex mesh
    Vec3 meshScale{1, 1, 1};
    const HeightSource* terrain = nullptr;
};

struct ColliderDesc {
    ShapeDesc shape;
    int layer = 0;
    bool trigger = false;
    MaterialValues material;
    BodyId body = kNone;  // attached body, or none for a static collider
    // Pose of the collider's frame: relative to the body's object when attached, else in world.
    Pose pose;
    void* user = nullptr;  // the owning component, handed back in events
};

enum Freeze : std::uint8_t {
    FreezePosX = 1, FreezePosY = 2, FreezePosZ = 4, FreezeRotX = 8, FreezeRotY = 16, FreezeRotZ = 32,
    FreezePosition = 7, FreezeRotation = 56, FreezeAll = 63,
};

struct BodyDesc {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    std::uint8_t constraints = 0;  // Freeze bits
    bool autoCenterOfMass = true;
    Vec3 centerOfMass;  // object frame, used when not automatic
    float maxSpin = 7.0f;
    bool continuous = false;
};

struct MoverDesc {
    float height = 2.0f;
    float radius = 0.5f;
    Vec3 center;
    float slopeLimit = 45.0f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;
    int layer = 0;
    void* user = nullptr;
};

enum MoveSides : std::uint8_t { SideNone = 0, SideSides = 1, SideAbove = 2, SideBelow = 4 };

// ------------------------------------------------------------------ results

struct Aabb {
    Vec3 min, max;
};

struct RawHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    ColliderId collider = kNone;
    int triangle = -1;
};

struct QueryFilter {
    std::uint32_t mask = ~0u;
    TriggerOption triggers = TriggerOption::Global;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // from the pair's second collider towards the first
    float separation = 0;
};

enum class PairPhase : std::uint8_t { Enter, Stay, Exit };

// One enter, stay or exit of a pair in a step. `a` has the lower id. Trigger events carry no
// contacts.
struct PairEvent {
    PairPhase phase = PairPhase::Enter;
    bool trigger = false;
    ColliderId a = kNone, b = kNone;
    Vec3 relativeVelocity;  // velocity of a's body minus b's
    Vec3 impulse;           // total impulse applied to a
    int contactCount = 0;
    ContactPoint contacts[4];
};

// ------------------------------------------------------------------ the world

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Simulation: one step of exactly dt, then the pair events of that step.
    void step(float dt);
    const std::vector<PairEvent>& events() const;
    int stepCount() const;

    // Bodies
    BodyId createBody(const BodyDesc& desc, const Pose& objectPose);
    void destroyBody(BodyId id);
    bool bodyExists(BodyId id) const;
    // An inactive body is out of the world with its colliders.
    void setBodyActive(BodyId id, bool active);
    const BodyDesc& bodyDesc(BodyId id) const;
    void setMass(BodyId id, float mass);
    void setDrag(BodyId id, float drag, float angularDrag);
    void setUseGravity(BodyId id, bool on);
    void setKinematic(BodyId id, bool kinematic);
    void setConstraints(BodyId id, std::uint8_t freeze);
    void setCenterOfMass(BodyId id, bool automatic, Vec3 local);
    void setMaxSpin(BodyId id, float maxSpin);
    void setContinuous(BodyId id, bool on);

    Pose bodyPose(BodyId id) const;                   // the object's pose
    void teleportBody(BodyId id, const Pose& pose);   // keeps velocity (zero for kinematic)
    void moveBodyTo(BodyId id, Vec3 position);        // kinematic: reached during the next step
    void turnBodyTo(BodyId id, Quat rotation);
    Vec3 velocity(BodyId id) const;
    void setVelocity(BodyId id, Vec3 v);
    Vec3 spin(BodyId id) const;
    void setSpin(BodyId id, Vec3 w);
    Vec3 worldCenterOfMass(BodyId id) const;
    bool sleeping(BodyId id) const;
    void sleep(BodyId id);
    void wake(BodyId id);

    // Forces wait for the start of the next step; ignored on kinematic bodies.
    void push(BodyId id, Vec3 v, ForceKind kind);
    void twist(BodyId id, Vec3 torque, ForceKind kind);
    void pushAt(BodyId id, Vec3 v, Vec3 point, ForceKind kind);
    void explode(BodyId id, float force, Vec3 centre, float radius, float upwardsModifier, ForceKind kind);

    // Colliders
    ColliderId createCollider(const ColliderDesc& desc);
    void destroyCollider(ColliderId id);
    bool colliderExists(ColliderId id) const;
    void setColliderEnabled(ColliderId id, bool enabled);
    bool colliderEnabled(ColliderId id) const;
    void setTrigger(ColliderId id, bool trigger);
    bool isTrigger(ColliderId id) const;
    void setLayer(ColliderId id, int layer);
    int layer(ColliderId id) const;
    void setShape(ColliderId id, const ShapeDesc& shape);
    void setColliderPose(ColliderId id, const Pose& pose);
    void setMaterial(ColliderId id, const MaterialValues& m);
    const MaterialValues& material(ColliderId id) const;
    void attach(ColliderId id, BodyId body, const Pose& pose);
    BodyId attachedBody(ColliderId id) const;
    void* user(ColliderId id) const;
    // Bumped whenever the collider leaves the world, is re-layered or destroyed; lets a caller
    // drop calls that were computed before such a change.
    std::uint32_t serial(ColliderId id) const;

    Aabb bounds(ColliderId id) const;
    Vec3 closestPoint(ColliderId id, Vec3 p) const;
    Vec3 closestPointOnBox(ColliderId id, Vec3 p) const;

    // Ignored pairs; false (and no effect) when either collider is out of the world.
    bool ignorePair(ColliderId a, ColliderId b, bool ignore);
    bool pairIgnored(ColliderId a, ColliderId b) const;

    // Character movers (colliders of their own kind)
    ColliderId createMover(const MoverDesc& desc, Vec3 position);
    void setMoverShape(ColliderId id, float height, float radius, Vec3 center);
    void setMoverParams(ColliderId id, float slopeLimit, float stepOffset, float skinWidth, float minMove);
    void teleportMover(ColliderId id, Vec3 position);
    Vec3 moverPosition(ColliderId id) const;
    std::uint8_t move(ColliderId id, Vec3 displacement);
    std::uint8_t lastSides(ColliderId id) const;
    bool grounded(ColliderId id) const;

    // Queries (nearest first; buffer variants return the count written, keeping the nearest)
    bool castRay(Vec3 origin, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const;
    int castRayAll(Vec3 origin, Vec3 dir, float maxDist, QueryFilter f, RawHit* out, int capacity) const;
    bool sweepSphere(Vec3 origin, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const;
    int sweepSphereAll(Vec3 origin, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out, int capacity) const;
    bool sweepCapsule(Vec3 p1, Vec3 p2, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const;
    int sweepCapsuleAll(Vec3 p1, Vec3 p2, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out,
                        int capacity) const;
    bool sweepBox(Vec3 centre, Vec3 halfExtents, Vec3 dir, Quat orientation, float maxDist, QueryFilter f,
                  RawHit* out) const;
    int sweepBoxAll(Vec3 centre, Vec3 halfExtents, Vec3 dir, Quat orientation, float maxDist, QueryFilter f,
                    RawHit* out, int capacity) const;
    // Colliders touching the shape, ascending id; truncation keeps the lowest ids.
    int overlapSphere(Vec3 c, float r, QueryFilter f, ColliderId* out, int capacity) const;
    int overlapCapsule(Vec3 p1, Vec3 p2, float r, QueryFilter f, ColliderId* out, int capacity) const;
    int overlapBox(Vec3 c, Vec3 halfExtents, Quat orientation, QueryFilter f, ColliderId* out, int capacity) const;

    // Joints; bodies joined by a joint do not collide with each other.
    struct SpringDesc {
        BodyId body = kNone;
        BodyId connected = kNone;  // none: a fixed world point
        Vec3 anchor;               // body frame
        Vec3 connectedAnchor;      // connected body frame (world when none)
        bool autoConnectedAnchor = true;
        float spring = 10.0f;
        float damper = 0.2f;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
    };
    JointId createSpring(const SpringDesc& desc);
    void setSpring(JointId id, const SpringDesc& desc);
    struct ConeTwistDesc {
        BodyId body = kNone;
        BodyId connected = kNone;
        Vec3 anchor;
        Vec3 twistAxis{1, 0, 0};
        Vec3 swingAxis{0, 1, 0};
        float lowTwist = -20, highTwist = 20, swing1 = 30, swing2 = 30;  // degrees
    };
    JointId createConeTwist(const ConeTwistDesc& desc);
    JointId createWeld(BodyId body, BodyId connected);
    void destroyJoint(JointId id);
    bool jointActive(JointId id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The pure rules, exposed for their tests.
// Velocity change of `kind` with magnitude v on mass m over dt.
float deltaVelocity(ForceKind kind, float v, float mass, float dt);
// v / (1 + drag dt), our drag.
float applyDrag(float v, float drag, float dt);

struct Explosion {
    Vec3 force;  // the force to apply at `point`
    Vec3 point;
    bool applies = false;
};
// `closest` is the nearest point of the body's colliders to `centre`, `inside` when the centre
// lies inside one of them (then `closest` should be the centre of mass).
Explosion explosionAt(float force, Vec3 centre, float radius, float upwardsModifier, Vec3 closest, bool inside);

}  // namespace engine::phys
