#pragma once
// Private to the physics folder: the Bullet side of phys::World. Never include from a public
// header.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/flat_bvh.h"
#include "engine/physics/mesh_rays.h"
#include "engine/physics/physics_world.h"


namespace engine::phys {

inline btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 vec(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}; }
inline btTransform bt(const Pose& p) { return btTransform(bt(p.rotation).normalized(), bt(p.position)); }
inline Pose pose(const btTransform& t) { return Pose{vec(t.getOrigin()), quat(t.getRotation())}; }

struct Body;
struct Collider;

// What a Bullet collision object's user pointer points at.
enum ObjectKind { KindBody = 1, KindCollider = 2 };

// Storage for a primitive shape that a shape edit rebuilds in place, so edits never allocate.
constexpr std::size_t kPrimitiveBytes =
    std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ)});

struct MoverState {
    MoverDesc desc;
    Vec3 position;  // the object's position (capsule centre = position + center)
    std::uint8_t sides = 0;
    bool grounded = false;
};

struct Collider {
    ColliderId id = kNone;
    ColliderDesc desc;
    Body* body = nullptr;  // attached body
    bool enabled = true;
    bool inWorld = false;
    bool empty = false;  // a shape of zero size touches nothing
    bool isMover = false;
    std::uint32_t serial = 0;

    // Shape
    alignas(16) unsigned char primitive[kPrimitiveBytes];
    btCollisionShape* shape = nullptr;  // points into `primitive` or at one of the owned shapes
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btConvexHullShape> hullShape;
    std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
    std::unique_ptr<MeshRays> meshRays;  // our own ray tree over a concave mesh's triangles
    btTransform shapeOffset;  // shape centre (and terrain centring) in the collider's frame

    // Own collision object when static, a trigger or a mover; compound child otherwise.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;

    std::unique_ptr<MoverState> mover;

    // A static collider that has not moved lately sits in the static ray tree; once moved it
    // joins the moving ones until it has been still for a while.
    bool settled = true;
    int lastMove = 0;  // step count at its last move
    // Its place in the moving ray tree (-1: not there), and whether it moved since that tree last
    // caught up with it (it then waits in the moved list).
    int raySlot = -1;
    bool rayMoved = false;

    btTransform frame() const;       // collider frame in world
    btTransform shapeWorld() const;  // shape in world
    bool ownObject() const { return body == nullptr || desc.trigger || isMover; }
    bool convex() const { return shape && shape->isConvex(); }
};

struct Body {
    BodyId id = kNone;
    BodyDesc desc;
    bool active = true;
    bool inWorld = false;
    btCompoundShape compound{false};
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Collider*> colliders;  // attached, ascending id
    btVector3 com{0, 0, 0};            // centre of mass in the object's frame
    btTransform frame = btTransform::getIdentity();  // Bullet's body frame in the object's frame
    bool single = false;               // the one collider's shape is the body's shape
    Collider* singleCollider = nullptr;

    // Pending forces, applied at the start of the next step
    btVector3 forceImpulse{0, 0, 0};   // impulse per second, times dt
    btVector3 impulse{0, 0, 0};
    btVector3 torqueImpulse{0, 0, 0};  // per second, times dt
    btVector3 angularImpulse{0, 0, 0};
    btVector3 spinAccel{0, 0, 0};      // rad/s^2, inertia ignored
    btVector3 spinDelta{0, 0, 0};

    btTransform objectPose() const;
    bool dynamic() const { return !desc.kinematic; }
    bool wasAwake = true;  // awake at the end of the last step
};

struct Joint {
    JointId id = kNone;
    enum class Kind { Spring, ConeTwist, Weld } kind = Kind::Spring;
    World::SpringDesc spring;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyId body = kNone, connected = kNone;
    bool inWorld = false;
};

struct PairKey {
    ColliderId a = kNone, b = kNone;
    bool trigger = false;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};


// Bullet's tree broadphase, except that a proxy inserted where many others already are (the
// copies of a pool, made at one spot and switched on together), or moved into one, finds its
// pairs at the next step instead of at once: at once, each copy pays a pair for every copy there
// before it, and every removal after that walks all those pairs, however soon the copies move
// apart. Every other proxy finds its pairs exactly as Bullet finds them.
struct CrowdBroadphase : btDbvtBroadphase {
    static constexpr int kCrowd = 16;  // proxies already at one spot that make it crowded
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    std::vector<btDbvtProxy*> late;  // inserted into a crowd: pairs still to find

private:
    bool crowded(const btVector3& aabbMin, const btVector3& aabbMax) const;
    btVector3 spreadMax(const btVector3& aabbMax);
    std::uint32_t crowdSequence = 0;
};

struct World::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    CrowdBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<Collider>> colliders;  // index = id - 1
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<Joint>> joints;
    std::vector<PairKey> ignored;  // sorted

    std::vector<PairKey> touching;      // last step, sorted
    std::vector<PairEvent> current;     // this step's touching pairs with their data, sorted
    std::vector<PairEvent> events;
    int steps = 0;
    mutable int insertsSinceOptimize = 0;  // the broadphase tree is rebuilt after many inserts
    void optimizeBroadphase() const;
    float lastDt = 0.02f;

    // Scratch for queries (reserved once, reused)
    mutable std::vector<Collider*> candidates;
    mutable std::vector<RawHit> hits;
    mutable btCollisionObject queryObject;
    mutable std::vector<ColliderId> ids;

    Collider* collider(ColliderId id) const {
        return id >= 1 && id <= colliders.size() ? colliders[id - 1].get() : nullptr;
    }
    Body* body(BodyId id) const { return id >= 1 && id <= bodies.size() ? bodies[id - 1].get() : nullptr; }

    // Shapes and membership
    void buildShape(Collider& c);
    void placeObject(Collider& c);
    void addToWorld(Collider& c);
    void removeFromWorld(Collider& c);
    void refreshBody(Body& b);  // rebuild compound, centre of mass, inertia
    void addBody(Body& b);
    void removeBody(Body& b);
    void updateAttachedObjects(Body& b);
    void leaveWorld(Collider& c);  // drops pairs, ignored pairs and bumps the serial
    bool shouldCollide(const Collider& a, const Collider& b) const;
    bool ignoredPair(ColliderId a, ColliderId b) const;
    void refreshJoints();

    // Stepping
    void applyPending(Body& b, float dt);
    void prepareContacts();  // drops filtered points and sets friction per point
    void gatherContacts();
    void gatherTriggers();
    void diffPairs();

    // Queries
    void gatherAabb(const btVector3& mn, const btVector3& mx, const QueryFilter& f) const;
    bool passes(const Collider& c, const QueryFilter& f) const;
    float rayLimit(const btVector3& origin, float maxDist) const;
    // One collider against the ray from `from` along unit `d`: `entry` and `exit` are where the
    // ray crosses the collider's bounds within the ray's length `len`, `limit` the farthest hit
    // still of use.
    bool rayCollider(const Collider& c, const btTransform& placed, const btVector3& from, const btVector3& d,
                     float entry, float exit, float len, float limit, RawHit& out) const;
    // Ray queries walk our own trees over the colliders: one over static colliders, rebuilt
    // when they come, go or move (rare), and one over everything that moves. The moving tree
    // holds each collider's bounds grown by a margin; a collider that moved waits in a list until
    // the next ray, which gives it its new bounds and refits the tree above it only when those
    // left the grown ones, so small motions cost a bounds check. The tree is rebuilt when its
    // colliders come, go or change shape, and built again over the same members when refits have
    // loosened it (its nodes' area grew by a tenth since it was built).
    struct RayTree {
        FlatBvh bvh;
        std::vector<Collider*> items;     // by slot
        std::vector<BvhBox> boxes;        // world bounds by slot: what rays are tested against
        std::vector<BvhBox> grown;        // the moving tree's bounds by slot, margin included
        std::vector<btTransform> placed;  // shapes in world by slot, as of the last update
        bool stale = true;                // colliders came or went: rebuild
    };
    mutable RayTree staticRays, movingRays;
    mutable std::vector<Collider*> movedForRays;  // members of the moving tree that moved since
    std::vector<Collider*> unsettled;             // static colliders moved lately
    mutable int settleCheckedAt = -1;             // step of the last look at `unsettled`
    mutable std::vector<Collider*> rayScratch;
    mutable std::vector<BvhBox> boxScratch, grownScratch;
    mutable std::vector<btTransform> placedScratch;
    bool staticForRays(const Collider& c) const { return !c.body && !c.isMover && c.settled; }
    // Call whenever a collider joins or leaves the world or changes shape (raysChanged) and
    // whenever it moves (raysMoved, or bodyMoved for the colliders a body carries).
    void raysChanged(Collider& c);
    void raysMoved(Collider& c);
    void bodyMoved(Body& b);
    void refreshRayTrees() const;
    void buildRayTree(RayTree& tree, bool statics) const;
    bool catchUpMoved() const;  // false when a bound is not finite
    void regrowMovingRays() const;  // a new moving tree over its members' current bounds
    int rayAll(Vec3 origin, Vec3 dir, float maxDist, const QueryFilter& f, bool nearestOnly) const;
    // `mover`, when set, sweeps for that character mover: only solid colliders its layer collides
    // with, never itself.
    int sweepAll(const btConvexShape& shape, const btTransform& start, Vec3 dir, float maxDist,
                 const QueryFilter& f, bool nearestOnly, const Collider* mover) const;
    int overlap(const btCollisionShape& shape, const btTransform& at, const QueryFilter& f) const;
    bool touches(const Collider& c, const btCollisionShape& shape, const btTransform& at, float margin) const;
    bool collidersTouch(const Collider& a, const Collider& b) const;
    bool containsPoint(const Collider& c, const btVector3& p) const { return containsPoint(c, c.shapeWorld(), p); }
    bool containsPoint(const Collider& c, const btTransform& placed, const btVector3& p) const;
    int sortHits(RawHit* out, int capacity, bool nearestOnly) const;
};

}  // namespace engine::phys
