#pragma once
// Physics for game code: colliders, rigid bodies, the character mover, springs, contact and
// trigger calls, and the queries (rays, sweeps, overlaps). The simulation runs once per fixed
// step; transforms written by game code are pushed to the simulation before every step and query.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/bounds.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"

namespace engine {

class RigidBody;
class Collider;
class PhysicsSystem;
struct Mesh;
class TerrainData;

using phys::Combine;
using phys::ForceKind;
using phys::TriggerOption;
using PhysicMaterial = phys::MaterialValues;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // from the other collider towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision call receives; valid for the call only.
class Collision {
public:
    Collider* collider = nullptr;  // the other collider
    SceneObject* object = nullptr;
    int layer = 0;
    bool trigger = false;
    RigidBody* rigidbody = nullptr;  // the other collider's attached body, if any
    Vector3 relativeVelocity;
    Vector3 impulse;
    int contactCount = 0;
    ContactPoint contacts[4];
};

struct Hit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;
    Ref<SceneObject> object;
    Ref<Transform> transform;
    int triangleIndex = -1;
};

// ------------------------------------------------------------------ colliders

class Collider : public Component {
    ENGINE_COMPONENT(Collider, Component)

public:
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& m);
    RigidBody* attachedRigidbody() const;

    // World-space axis-aligned bounds; nearest points of the shape and of those bounds.
    Bounds bounds() const;
    Vector3 closestPoint(Vector3 p) const;
    Vector3 closestPointOnBox(Vector3 p) const;

    phys::ColliderId physicsId() const { return id_; }

protected:
    Collider() = default;
    Collider(const Collider& other);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The shape in the collider's own frame, unscaled; the engine applies the lossy scale.
    virtual phys::ShapeDesc localShape() const { return {}; }
    // Shape fields changed: applied at the next sync.
    void shapeChanged();

private:
    friend class PhysicsSystem;
    friend class CharacterMover;
    friend class MeshCollider;
    friend class TerrainCollider;
    phys::ColliderId id_ = phys::kNone;
    bool trigger_ = false;
    bool shapeDirty_ = false;
    Vector3 shapeScale_;  // the lossy scale of the shape the world has: a new one rebuilds it
    PhysicMaterial material_;
};

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void setCenter(Vector3 c) { center_ = c; shapeChanged(); }
    const Vector3& size() const { return size_; }
    void setSize(Vector3 s) { size_ = s; shapeChanged(); }

protected:
    phys::ShapeDesc localShape() const override;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void setCenter(Vector3 c) { center_ = c; shapeChanged(); }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }

protected:
    phys::ShapeDesc localShape() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void setCenter(Vector3 c) { center_ = c; shapeChanged(); }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }
    // Full height, caps included; below twice the radius it behaves as a sphere.
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; shapeChanged(); }
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void setDirection(int axis) { direction_ = axis; shapeChanged(); }

protected:
    phys::ShapeDesc localShape() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A content mesh; `convex` uses its hull. A non-convex mesh cannot sit on a dynamic body.
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider, Collider)

public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& other);
    // The mesh must outlive the collider (content assets do).
    void setMesh(const Mesh* mesh);
    const Mesh* mesh() const { return mesh_; }
    bool convex() const { return convex_; }
    void setConvex(bool on);

protected:
    phys::ShapeDesc localShape() const override;

private:
    const Mesh* mesh_ = nullptr;
    bool convex_ = false;
    std::vector<std::uint32_t> indices_;  // front faces in the world's winding
    phys::MeshSource source_;
};

// The height field of a terrain, rebuilt when its heights change. Hit from above only.
class TerrainCollider : public Collider {
    ENGINE_COMPONENT(TerrainCollider, Collider)

public:
    TerrainCollider() = default;
    TerrainCollider(const TerrainCollider& other);
    // The data must outlive the collider.
    void setData(const TerrainData* data);
    const TerrainData* data() const { return data_; }

protected:
    phys::ShapeDesc localShape() const override;

private:
    friend class PhysicsSystem;
    void refreshHeights();
    const TerrainData* data_ = nullptr;
    std::uint64_t seenChanges_ = ~0ull;
    std::vector<float> heights_;  // world units
    phys::HeightSource source_;
};

// An upright capsule moved by collide-and-slide; it does not simulate.
class CharacterMover : public Collider {
    ENGINE_COMPONENT(CharacterMover, Collider)

public:
    enum Sides : std::uint8_t { None = 0, SidesHit = 1, Above = 2, Below = 4 };

    // Moves by `displacement` now and returns the sides that touched something.
    std::uint8_t move(Vector3 displacement);
    bool grounded() const { return grounded_; }
    std::uint8_t sides() const { return sides_; }
    Vector3 velocity() const { return velocity_; }  // last move / frame time

    float height() const { return height_; }
    void setHeight(float h) { height_ = h; shapeChanged(); }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }
    const Vector3& center() const { return center_; }
    void setCenter(Vector3 c) { center_ = c; shapeChanged(); }
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

private:
    friend class PhysicsSystem;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    Vector3 center_;
    bool grounded_ = false;
    std::uint8_t sides_ = 0;
    Vector3 velocity_;
};

// ------------------------------------------------------------------ bodies

class RigidBody : public Component {
    ENGINE_COMPONENT(RigidBody, Component)

public:
    RigidBody() = default;
    RigidBody(const RigidBody& other);

    // Designer values
    float mass() const { return desc_.mass; }
    void setMass(float m);
    float drag() const { return desc_.drag; }
    void setDrag(float d);
    float angularDrag() const { return desc_.angularDrag; }
    void setAngularDrag(float d);
    bool useGravity() const { return desc_.useGravity; }
    void setUseGravity(bool on);
    bool isKinematic() const { return desc_.kinematic; }
    void setKinematic(bool on);
    std::uint8_t constraints() const { return desc_.constraints; }
    void setConstraints(std::uint8_t freezeBits);  // phys::Freeze bits
    float maxSpin() const { return desc_.maxSpin; }
    void setMaxSpin(float radPerSecond);
    bool continuous() const { return desc_.continuous; }
    void setContinuous(bool on);
    void setCenterOfMass(Vector3 local);
    void resetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // State
    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    Vector3 spin() const;
    void setSpin(Vector3 radPerSecond);
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic: moves during the next step, pushing what it meets; the transform (with its
    // children) follows at that step. Dynamic: teleports like a transform write.
    void moveTo(Vector3 p);
    void turnTo(Quaternion q);
    bool sleeping() const;
    void sleep();
    void wake();

    // Forces, applied at the start of the next physics step
    void push(Vector3 v, ForceKind kind = ForceKind::Force);
    void pushLocal(Vector3 v, ForceKind kind = ForceKind::Force);
    void twist(Vector3 torque, ForceKind kind = ForceKind::Force);
    void twistLocal(Vector3 torque, ForceKind kind = ForceKind::Force);
    void pushAt(Vector3 v, Vector3 point, ForceKind kind = ForceKind::Force);
    void explode(float force, Vector3 centre, float radius, float upwardsModifier = 0,
                 ForceKind kind = ForceKind::Force);

    // Headless runs write the stepped poses; the flag is kept for a windowed runner.
    bool interpolate = false;

    phys::BodyId physicsId() const { return id_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsSystem;
    phys::BodyDesc desc_;
    phys::BodyId id_ = phys::kNone;
    int depth_ = 0;
    bool moved_ = false;  // a kinematic move waits for the step to reach the transform
};

// What every joint shares: it joins this object's body to another body (none: the world) from
// connect() on, while it is enabled on an active object, and leaves the world when disabled.
class Joint : public Component {
    ENGINE_COMPONENT(Joint, Component)

public:
    void connect(Ref<RigidBody> body);
    void disconnect();
    Ref<RigidBody> connectedBody() const { return connected_; }
    bool active() const;

protected:
    Joint() = default;
    Joint(const Joint& other);  // a clone joins its own joint
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // (Re)creates the joint from the current values, or removes it when it is not wanted now.
    virtual void build() = 0;
    // True when the joint should exist now; `own` is this object's body.
    bool wantedNow(RigidBody*& own) const;
    void removeJoint();

    Ref<RigidBody> connected_;
    bool wanted_ = false;
    phys::JointId id_ = phys::kNone;
};

// Pulls its body towards the connected body (or a world point) when their anchors are further
// apart than maxDistance or closer than minDistance.
class DistanceSpring : public Joint {
    ENGINE_COMPONENT(DistanceSpring, Joint)

public:
    DistanceSpring() = default;
    DistanceSpring(const DistanceSpring& other);  // a clone joins its own spring
    Vector3 anchor;           // in this object's frame
    Vector3 connectedAnchor;  // in the connected body's frame (world when none)
    bool autoConnectedAnchor = true;
    float spring = 10.0f;
    float damper = 0.2f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;

    // connect() captures the connected anchor from the current pose unless it was set; a
    // re-enabled spring joins again.

protected:
    void build() override;
};

// A ball-and-socket joint with twist and swing limits (ragdoll limbs). The twist axis and the
// anchor are in this object's frame; limits in degrees.
class ConeTwistJoint : public Joint {
    ENGINE_COMPONENT(ConeTwistJoint, Joint)

public:
    ConeTwistJoint() = default;
    ConeTwistJoint(const ConeTwistJoint& other);

    Vector3 anchor;
    Vector3 twistAxis{1, 0, 0};
    Vector3 swingAxis{0, 1, 0};
    float lowTwist = -20, highTwist = 20, swing1 = 30, swing2 = 30;

    // connect() joins at the current poses with the values above; again while enabled after a
    // re-enable.

protected:
    void build() override;
};

// Holds this body at its pose relative to the connected body (or the world) from enabling on.
class WeldJoint : public Joint {
    ENGINE_COMPONENT(WeldJoint, Joint)

public:
    WeldJoint() = default;
    WeldJoint(const WeldJoint& other);

protected:
    void build() override;
};

// ------------------------------------------------------------------ the world

struct QueryOptions {
    LayerMask mask = Layers::defaultLayers();
    TriggerOption triggers = TriggerOption::Global;
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Global settings (survive scene loads)
Vector3 gravity();
void setGravity(Vector3 g);
void setLayersCollide(int a, int b, bool collide);
bool layersCollide(int a, int b);
bool queriesHitTriggers();
void setQueriesHitTriggers(bool on);
int solverIterations();
void setSolverIterations(int n);

// Pairs of colliders that never touch; forgotten when either leaves the world.
void ignorePair(Collider& a, Collider& b, bool ignore = true);
bool pairIgnored(const Collider& a, const Collider& b);

// Rays
bool castRay(Vector3 origin, Vector3 dir, Hit& hit, float maxDist = kInfinity, QueryOptions o = {});
bool castRay(Vector3 origin, Vector3 dir, float maxDist = kInfinity, QueryOptions o = {});
int castRayAll(Vector3 origin, Vector3 dir, Hit* out, int capacity, float maxDist = kInfinity, QueryOptions o = {});
bool castSegment(Vector3 a, Vector3 b, Hit& hit, QueryOptions o = {});
bool castSegment(Vector3 a, Vector3 b, QueryOptions o = {});

// Shape casts: distance is the travel of the shape
bool sweepSphere(Vector3 origin, float r, Vector3 dir, Hit& hit, float maxDist = kInfinity, QueryOptions o = {});
int sweepSphereAll(Vector3 origin, float r, Vector3 dir, Hit* out, int capacity, float maxDist = kInfinity,
                   QueryOptions o = {});
bool sweepCapsule(Vector3 p1, Vector3 p2, float r, Vector3 dir, Hit& hit, float maxDist = kInfinity,
                  QueryOptions o = {});
int sweepCapsuleAll(Vector3 p1, Vector3 p2, float r, Vector3 dir, Hit* out, int capacity,
                    float maxDist = kInfinity, QueryOptions o = {});
bool sweepBox(Vector3 centre, Vector3 halfExtents, Vector3 dir, Hit& hit, Quaternion orientation = {},
              float maxDist = kInfinity, QueryOptions o = {});
int sweepBoxAll(Vector3 centre, Vector3 halfExtents, Vector3 dir, Hit* out, int capacity,
                Quaternion orientation = {}, float maxDist = kInfinity, QueryOptions o = {});

// Overlaps, ascending collider id
int collidersInSphere(Vector3 c, float r, Collider** out, int capacity, QueryOptions o = {});
int collidersInCapsule(Vector3 p1, Vector3 p2, float r, Collider** out, int capacity, QueryOptions o = {});
int collidersInBox(Vector3 c, Vector3 halfExtents, Collider** out, int capacity, Quaternion orientation = {},
                   QueryOptions o = {});
bool anyInSphere(Vector3 c, float r, QueryOptions o = {});
bool anyInCapsule(Vector3 p1, Vector3 p2, float r, QueryOptions o = {});
bool anyInBox(Vector3 c, Vector3 halfExtents, Quaternion orientation = {}, QueryOptions o = {});

}  // namespace Physics

namespace Ragdoll {
// Every body under root: kinematic bodies follow their bones; dynamic ones simulate and write
// the bones after each step. Switching to dynamic starts at rest.
void setKinematic(SceneObject& root, bool kinematic);
}  // namespace Ragdoll

}  // namespace engine
