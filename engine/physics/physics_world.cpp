/*
 * Drives a Bullet dynamics world: colliders and bodies become Bullet objects, a step advances
 * them, and what touches afterwards is reported as enter, stay and exit events. A step first
 * applies the forces stored on bodies and the spring joints, then lets Bullet detect and solve,
 * with prepareContacts run just before the solver to drop unwanted points and set surface values.
 * Afterwards gatherContacts and gatherTriggers fill `current`, and diffPairs compares it with
 * `touching`, kept from the step before, so these three must run in that order. When a collider
 * joins or leaves a body, refreshBody works out the body's shape, centre of mass and inertia
 * again. The pair filters reach their world through the global gFilterWorld, which a step points
 * at its own world first.
 */
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>

#include "engine/physics/physics_settings.h"
#include "engine/physics/world_impl.h"

namespace engine::phys {

// Points of a contact manifold closer than this count as touching.
constexpr float kContactOffset = 0.01f;
// A size at or below this marks a collider as empty. It still gets a valid Bullet shape, but
// shouldCollide refuses its pairs.
constexpr float kTinySize = 1e-6f;

// ------------------------------------------------------------------ pure rules

float deltaVelocity(ForceKind kind, float v, float mass, float dt) {
    // Force and impulse are divided by the mass, the other two kinds ignore it. A force of 10 on
    // mass 2 over 0.02 s gives 0.1. A mass of zero gives no change instead of a division by zero.
    switch (kind) {
        case ForceKind::Force: return mass > 0 ? v * dt / mass : 0.0f;
        case ForceKind::Acceleration: return v * dt;
        case ForceKind::Impulse: return mass > 0 ? v / mass : 0.0f;
        case ForceKind::VelocityChange: return v;
    }
    return 0.0f;
}

// Dividing instead of subtracting keeps the sign of v for any drag of zero or more. With v = 10,
// drag = 50 and dt = 0.02 the result is 5, and a larger drag only brings it closer to 0.
float applyDrag(float v, float drag, float dt) { return v / (1.0f + drag * dt); }

// The strength falls off linearly from the centre: force 100 and radius 10 at distance 4 give 60.
// A radius of zero or less means no limit and no fall-off. Out of range, the default Explosion is
// returned without `applies` being set.
Explosion explosionAt(float force, Vec3 centre, float radius, float upwardsModifier, Vec3 closest, bool inside) {
    Explosion e;
    btVector3 c = bt(centre), p = bt(closest);
    // A body that contains the centre counts as distance 0 and takes the full force.
    float d = inside ? 0.0f : (p - c).length();
    if (radius > 0 && d > radius) return e;
    float magnitude = radius > 0 ? force * (1.0f - d / radius) : force;
    btVector3 up(0, 1, 0);
    // The upwards modifier lowers the centre for the direction only, so things are thrown higher
    // while distance and strength still come from the real centre.
    btVector3 dir = p - (c - up * upwardsModifier);
    // A point on top of the centre has no direction and normalizing it would divide by zero, so it
    // is pushed straight up.
    dir = dir.length2() > 1e-12f ? dir.normalized() : up;
    e.force = vec(dir * magnitude);
    e.point = closest;
    e.applies = true;
    return e;
}

// ------------------------------------------------------------------ Bullet plumbing

namespace {

// The user pointer is set at the end of buildShape, which is what makes this cast valid for
// collider shapes.
Collider* colliderOfShape(const btCollisionShape* s) { return s ? static_cast<Collider*>(s->getUserPointer()) : nullptr; }

// The user index tells which type the untyped user pointer holds. It has to be checked before the
// cast, because bodies and lone colliders share the same Bullet world.
Body* bodyOf(const btCollisionObject* o) {
    return o->getUserIndex() == KindBody ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}
Collider* ownColliderOf(const btCollisionObject* o) {
    return o->getUserIndex() == KindCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// The collider a manifold point belongs to on one side.
Collider* pointCollider(const btCollisionObject* o, int index) {
    // A body with a single collider uses that collider's shape directly, so the point's index
    // names no child and is ignored. In a compound the index is the child's position, and an index
    // out of range gives null, which callers treat as a point to drop.
    if (Body* b = bodyOf(o)) {
        if (b->single) return b->singleCollider;
        if (index < 0 || index >= b->compound.getNumChildShapes()) return nullptr;
        return colliderOfShape(b->compound.getChildShape(index));
    }
    return ownColliderOf(o);
}

// A mover is not pushed by the solver even when it sits under a dynamic body, so it does not count
// as dynamic here.
bool ownerDynamic(const Collider& c) { return c.body && c.body->dynamic() && !c.isMover; }
bool ownerHasBody(const Collider& c) { return c.body != nullptr || c.isMover; }

World::Impl* gFilterWorld = nullptr;  // the world whose pairs the compound callbacks filter

// Bullet calls this for child pairs of compound shapes, before it computes contacts for them.
// Shapes without a collider are let through, and prepareContacts removes the points it can't
// assign.
bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    Collider* a = colliderOfShape(s0);
    Collider* b = colliderOfShape(s1);
    if (!a || !b || !gFilterWorld) return true;
    return gFilterWorld->shouldCollide(*a, *b);
}

// Decides which pairs reach Bullet's narrow phase at all. It runs when a pair is about to enter
// the pair cache, so rules that can change while two objects overlap are checked again in
// prepareContacts.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        Body* b0 = bodyOf(o0);
        Body* b1 = bodyOf(o1);
        Collider* c0 = ownColliderOf(o0);
        Collider* c1 = ownColliderOf(o1);
        // Triggers are found by our own overlap pass, never by the solver's pairs.
        if ((c0 && c0->desc.trigger) || (c1 && c1->desc.trigger)) return false;
        // At least one side must be a dynamic body. Two static or kinematic objects can't push
        // each other, so their pairs would be wasted work.
        bool dyn0 = b0 && b0->dynamic();
        bool dyn1 = b1 && b1->dynamic();
        if (!dyn0 && !dyn1) return false;
        if (b0 && b1 && b0 == b1) return false;
        // A mover attached under a body does not collide with that body.
        if (c0 && c1 && c0->body && c0->body == c1->body) return false;
        if (c0 && b1 && c0->body == b1) return false;
        if (c1 && b0 && c1->body == b0) return false;
        if (c0 && c1) return gFilterWorld ? gFilterWorld->shouldCollide(*c0, *c1) : true;
        // A body can hold several colliders on different layers, so layers and ignored pairs can't
        // be judged for the whole body. childPairCallback and prepareContacts judge them per
        // collider.
        return true;
    }
};

// The result serves as the weight of a collider when refreshBody averages the centre of mass.
float shapeVolume(const Collider& c) {
    const ShapeDesc& s = c.desc.shape;
    switch (s.kind) {
        case ShapeKind::Box: return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ShapeKind::Sphere: return 4.18879f * s.radius * s.radius * s.radius;
        // The height includes both round ends. Radius 0.5 and height 2 leave a cylinder of 1, and
        // pi * 0.25 * (1 + 0.667) gives about 1.31.
        case ShapeKind::Capsule: {
            float cyl = std::max(0.0f, s.height - 2 * s.radius);
            return 3.14159265f * s.radius * s.radius * (cyl + 4.0f / 3.0f * s.radius);
        }
        // Meshes, hulls and terrain are weighted by their bounding box. The lower limit keeps a
        // flat one from having no weight at all.
        default: {
            btVector3 mn, mx;
            c.shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            return std::max(1e-6f, e.x() * e.y() * e.z());
        }
    }
}

}  // namespace

// Adds one hook to Bullet's step: contacts are filtered and given their surface values after
// collision detection has refreshed them and before the solver reads them.
class PhysDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    PhysDynamicsWorld(World::Impl& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                      btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}

protected:
    void solveConstraints(btContactSolverInfo& info) override {
        owner_.prepareContacts();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    World::Impl& owner_;
};

// ------------------------------------------------------------------ pieces

btTransform Body::objectPose() const {
    // The Bullet body sits at `frame` relative to the scene object, at its centre of mass or at
    // its single shape. refreshBody sets the body to objectPose * frame, and this undoes it.
    return rigid->getWorldTransform() * frame.inverse();
}

// ------------------------------------------------------------------ crowded insertions

bool CrowdBroadphase::crowded(const btVector3& aabbMin, const btVector3& aabbMax) const {
    // A crowd is kCrowd proxies at the same spot: each one's box holds this box's centre, and the
    // two centres are closer than a quarter of the smaller box's size (plus the 2 mm leaves are
    // spread by) on every axis. A large box over many small ones (a floor, a trigger volume) is
    // no crowd. Only nodes holding the centre can hold such a leaf.
    const btVector3 centre = (aabbMin + aabbMax) * 0.5f;
    const btVector3 half = (aabbMax - aabbMin) * 0.5f;
    auto holds = [](const btDbvtVolume& v, const btVector3& p) {
        return p.x() >= v.Mins().x() && p.x() <= v.Maxs().x() && p.y() >= v.Mins().y() && p.y() <= v.Maxs().y() &&
               p.z() >= v.Mins().z() && p.z() <= v.Maxs().z();
    };
    // The count runs over both of Bullet's trees, so a crowd split between moving and still
    // proxies is found too.
    int found = 0;
    const btDbvtNode* stack[128];
    for (const btDbvt& set : m_sets) {
        if (!set.m_root) continue;
        int top = 0;
        stack[top++] = set.m_root;
        while (top > 0) {
            const btDbvtNode* n = stack[--top];
            if (!holds(n->volume, centre)) continue;
            if (n->isleaf()) {
                const btVector3 offset = n->volume.Center() - centre;
                const btVector3 leafHalf = n->volume.Extents();
                // Both sizes compared below are half extents. With 0.5 on both sides an axis
                // allows 0.25 * 0.5 + 0.002, so centres up to 0.127 apart still count as the same
                // spot.
                bool together = true;
                for (int k = 0; k < 3; ++k)
                    together = together && std::abs(offset[k]) <= 0.25f * std::min(leafHalf[k], half[k]) + 2e-3f;
                if (together && ++found >= kCrowd) return true;
            } else if (top + 2 <= 128) {
                stack[top++] = n->childs[0];
                stack[top++] = n->childs[1];
            } else {
                return true;  // deeper than any tree of spread-out proxies: a crowd
            }
        }
    }
    return false;
}

btVector3 CrowdBroadphase::spreadMax(const btVector3& aabbMax) {
    // Leaves of one box all go down the same side of Bullet's tree, one level deeper each. Each
    // crowded leaf gets a box up to a millimetre longer at its top x end instead, by the
    // van der Corput sequence, so their centres differ and the tree stays balanced; a box a
    // little larger than the shape is what a tree leaf always is.
    std::uint32_t bits = ++crowdSequence;
    // These five lines reverse the order of the 32 bits, so counting up jumps around the range: 1,
    // 2 and 3 become 0.5, 0.25 and 0.75 of it.
    bits = (bits << 16) | (bits >> 16);
    bits = ((bits & 0x00ff00ffu) << 8) | ((bits & 0xff00ff00u) >> 8);
    bits = ((bits & 0x0f0f0f0fu) << 4) | ((bits & 0xf0f0f0f0u) >> 4);
    bits = ((bits & 0x33333333u) << 2) | ((bits & 0xccccccccu) >> 2);
    bits = ((bits & 0x55555555u) << 1) | ((bits & 0xaaaaaaaau) >> 1);
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the fraction stays below
    // 1 and the box grows by less than a millimetre. A sequence value of 1 adds 0.5 mm.
    return aabbMax + btVector3(1e-3f * float(bits >> 8) / 16777216.0f, 0, 0);
}

btBroadphaseProxy* CrowdBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    // Outside a crowd Bullet's own insertion is used, which looks for overlapping pairs at once.
    if (!crowded(aabbMin, aabbMax))
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                             collisionFilterMask, dispatcher);
    // With this flag set Bullet inserts the proxy without searching for pairs. In a crowd that
    // search would return nearly everything there for each new proxy. The proxy goes on `late`,
    // and its pairs are found in calculateOverlappingPairs.
    m_deferedcollide = true;
    btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, spreadMax(aabbMax), shapeType, userPtr,
                                                         collisionFilterGroup, collisionFilterMask, dispatcher);
    // The flag must be cleared again: left on, it would make Bullet test its whole trees against
    // each other in the next pair pass.
    m_deferedcollide = false;
    late.push_back(static_cast<btDbvtProxy*>(p));
    return p;
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    // A proxy already waiting stays deferred however it moves, since its pairs will be looked up
    // at its final place anyway. This also keeps it from being listed twice.
    bool defer = !late.empty() && std::find(late.begin(), late.end(), p) != late.end();
    if (!defer) {
        // Bullet looks for pairs when the new bounds leave the proxy's grown leaf (or the proxy
        // leaves the set of still ones): then a crowd there is left for the next step.
        const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
        const bool collides = p->stage == STAGECOUNT || !p->leaf->volume.Contain(box);
        if (collides && crowded(aabbMin, aabbMax)) {
            defer = true;
            late.push_back(p);
        }
    }
    if (!defer) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    m_deferedcollide = true;
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // The spread is meant for a box that has left its leaf. One that still fits keeps its true
    // bounds, because lengthening it could push it out of the leaf for nothing.
    btDbvtBroadphase::setAabb(proxy, aabbMin, p->leaf->volume.Contain(box) ? aabbMax : spreadMax(aabbMax), dispatcher);
    m_deferedcollide = false;
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // The proxy has to leave the list before Bullet frees it, or the next pair pass would read a
    // dangling pointer.
    if (!late.empty()) std::erase(late, static_cast<btDbvtProxy*>(proxy));
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void CrowdBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The pairs a late proxy would have found when inserted, found where it is now, as Bullet
    // pairs them (the lower unique id first).
    struct Pairs : btDbvt::ICollide {
        CrowdBroadphase* bp = nullptr;
        btDbvtProxy* proxy = nullptr;
        void Process(const btDbvtNode* n) override {
            btDbvtProxy* a = proxy;
            btDbvtProxy* b = static_cast<btDbvtProxy*>(n->data);
            // The search box is the proxy's own, so the proxy finds itself as well.
            if (a == b) return;
            if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
            // The pair cache applies PairFilter and returns the existing entry for a known pair,
            // so two late proxies that find each other still make one pair.
            bp->m_paircache->addOverlappingPair(a, b);
            // Bullet uses this count to decide how many cached pairs its clean-up checks in this
            // pass.
            ++bp->m_newpairs;
        }
    } pairs;
    pairs.bp = this;
    for (btDbvtProxy* p : late) {
        pairs.proxy = p;
        const btDbvtVolume box = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
        // One tree holds moving proxies and the other still ones, and a late proxy can overlap
        // members of both.
        m_sets[0].collideTV(m_sets[0].m_root, box, pairs);
        m_sets[1].collideTV(m_sets[1].m_root, box, pairs);
    }
    // Emptied before the base call, so from the next setAabb on each proxy is judged afresh for
    // crowding.
    late.clear();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

// ------------------------------------------------------------------ colliders

btTransform Collider::frame() const {
    // The stored pose is relative to the body's object when there is a body, and a world pose
    // otherwise.
    btTransform f = bt(desc.pose);
    if (body) f = body->objectPose() * f;
    return f;
}

// shapeOffset moves from the collider's frame to the origin Bullet expects of the shape, for
// example its centre.
btTransform Collider::shapeWorld() const { return frame() * shapeOffset; }

World::Impl::Impl() {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<PhysDynamicsWorld>(*this, dispatcher.get(), &broadphase, &solver, &config);
    filter = std::make_unique<PairFilter>();
    // The filter has to be in place before objects are added, because pairs are filtered when they
    // enter the cache.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(bt(gravity()));
    world->getSolverInfo().m_numIterations = solverIterations();
    // Split impulses push overlapping bodies apart without adding that push to their velocity, so
    // deep overlaps don't end in a jump.
    world->getSolverInfo().m_splitImpulse = true;
    // Bullet then refreshes the bounds of active objects only. Code that moves an object by hand
    // must update its bounds itself, as placeObject and refreshBody do.
    world->setForceUpdateAllAabbs(false);
    // Both callbacks are globals of Bullet, shared by all worlds in the process, which is why they
    // find their world through gFilterWorld.
    gCompoundChildShapePairCallback = childPairCallback;
    gCompoundCompoundChildShapePairCallback = childPairCallback;
    gFilterWorld = this;
    candidates.reserve(256);
    hits.reserve(256);
    ids.reserve(256);
    current.reserve(256);
    events.reserve(256);
    touching.reserve(256);
}

World::Impl::~Impl() {
    // Constraints go first because they point at bodies, then colliders' own objects, then bodies.
    // Nothing may still be registered when its owner frees it.
    for (auto& j : joints)
        if (j && j->inWorld) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c && c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b && b->inWorld) world->removeRigidBody(b->rigid.get());
    // Simple shapes are built in place inside the collider's buffer, so their destructor must be
    // called by hand. Mesh, hull and terrain shapes belong to smart pointers and must not be
    // destroyed here.
    for (auto& c : colliders)
        if (c && c->shape && c->shape == reinterpret_cast<btCollisionShape*>(c->primitive)) c->shape->~btCollisionShape();
    // The Bullet world holds plain pointers to the dispatcher, broadphase, solver and
    // configuration, so it is destroyed while they still exist.
    world.reset();
    // Another world may have taken over the global in the meantime, and its filtering must go on.
    if (gFilterWorld == this) gFilterWorld = nullptr;
}

bool World::Impl::ignoredPair(ColliderId a, ColliderId b) const {
    if (ignored.empty()) return false;
    // Keys hold the smaller id first and the list is sorted, so (7, 3) and (3, 7) look up the same
    // entry. Code that adds entries must keep both rules.
    PairKey k{std::min(a, b), std::max(a, b)};
    return std::binary_search(ignored.begin(), ignored.end(), k);
}

bool World::Impl::shouldCollide(const Collider& a, const Collider& b) const {
    // The one rule for colliders meeting. Child pairs, solver contacts, reported contacts and
    // trigger overlaps all pass through it, so a change here affects all four.
    if (!a.inWorld || !b.inWorld || a.empty || b.empty) return false;
    if (!layersCollide(a.desc.layer, b.desc.layer)) return false;
    return !ignoredPair(a.id, b.id);
}

void World::Impl::buildShape(Collider& c) {
    const ShapeDesc& s = c.desc.shape;
    auto* prim = reinterpret_cast<btCollisionShape*>(c.primitive);
    // The buffer is about to be reused, so a simple shape living there is destroyed first. Shapes
    // held by smart pointers are left alone and may be used again.
    if (c.shape == prim) c.shape->~btCollisionShape();
    c.shape = nullptr;
    c.shapeOffset = btTransform(btQuaternion::getIdentity(), bt(s.center));
    const bool wasEmpty = c.empty;
    c.empty = false;
    switch (s.kind) {
        case ShapeKind::Box: {
            btVector3 he(std::abs(s.halfExtents.x), std::abs(s.halfExtents.y), std::abs(s.halfExtents.z));
            float smallest = std::min({he.x(), he.y(), he.z()});
            c.empty = smallest <= kTinySize;
            // Bullet needs a real size even for an empty box, so each half extent is raised to at
            // least 1e-5.
            he.setMax(btVector3(kTinySize, kTinySize, kTinySize) * 10);
            auto* box = new (c.primitive) btBoxShape(he);
            // Bullet's usual margin of 0.04 would be thicker than a very small box. A smallest
            // half extent of 0.02 gets a margin of 0.01, and one of 0.5 keeps 0.04.
            box->setMargin(std::min(0.04f, std::max(smallest, kTinySize) * 0.5f));
            c.shape = box;
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::abs(s.radius);
            c.empty = r <= kTinySize;
            c.shape = new (c.primitive) btSphereShape(std::max(r, kTinySize * 10));
            break;
        }
        case ShapeKind::Capsule: {
            float r = std::abs(s.radius);
            c.empty = r <= kTinySize;
            r = std::max(r, kTinySize * 10);
            // Our height runs from tip to tip, while Bullet wants the distance between the centres
            // of the two round ends. Radius 0.5 and height 2 give 1. A height below twice the
            // radius gives 0, which is a sphere.
            float cyl = std::max(0.0f, std::abs(s.height) - 2 * r);
            if (s.axis == 0)
                c.shape = new (c.primitive) btCapsuleShapeX(r, cyl);
            else if (s.axis == 2)
                c.shape = new (c.primitive) btCapsuleShapeZ(r, cyl);
            else
                c.shape = new (c.primitive) btCapsuleShape(r, cyl);
            break;
        }
        case ShapeKind::Mesh: {
            // Without a full triangle there is nothing to build. A tiny sphere stands in so that
            // c.shape is never null, and the empty flag keeps it from touching anything.
            if (!s.mesh || s.mesh->indexCount < 3) {
                c.empty = true;
                c.shape = new (c.primitive) btSphereShape(kTinySize * 10);
                break;
            }
            // Building the triangle tree is costly, so it is done once and reused by later shape
            // edits. Bullet keeps pointers to the vertex and index arrays instead of copying them,
            // so the mesh data must outlive the shape.
            if (!c.meshShape) {
                c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    s.mesh->indexCount / 3, reinterpret_cast<int*>(const_cast<std::uint32_t*>(s.mesh->indices)),
                    int(3 * sizeof(std::uint32_t)), s.mesh->vertexCount,
                    reinterpret_cast<btScalar*>(const_cast<Vec3*>(s.mesh->vertices)), int(sizeof(Vec3)));
                c.meshShape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
                c.meshRays = std::make_unique<MeshRays>();
                c.meshRays->build(*s.mesh);
            }
            btVector3 scale(std::abs(s.meshScale.x), std::abs(s.meshScale.y), std::abs(s.meshScale.z));
            c.empty = scale.minAxis() >= 0 && std::min({scale.x(), scale.y(), scale.z()}) <= kTinySize;
            scale.setMax(btVector3(1e-5f, 1e-5f, 1e-5f));
            // A new scale makes Bullet rebuild its tree over all triangles, so an unchanged one is
            // skipped.
            if ((c.meshShape->getLocalScaling() - scale).length2() > 1e-12f) c.meshShape->setLocalScaling(scale);
            c.shape = c.meshShape.get();
            break;
        }
        case ShapeKind::ConvexMesh: {
            if (!s.mesh || s.mesh->vertexCount < 1) {
                c.empty = true;
                c.shape = new (c.primitive) btSphereShape(kTinySize * 10);
                break;
            }
            if (!c.hullShape) {
                c.hullShape = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update, which is done once after the last
                // point instead of once per point.
                for (int i = 0; i < s.mesh->vertexCount; ++i) c.hullShape->addPoint(bt(s.mesh->vertices[i]), false);
                c.hullShape->recalcLocalAabb();
                c.hullShape->setMargin(0.0f);
            }
            btVector3 scale(std::abs(s.meshScale.x), std::abs(s.meshScale.y), std::abs(s.meshScale.z));
            c.empty = std::min({scale.x(), scale.y(), scale.z()}) <= kTinySize;
            // A scale of zero would flatten the hull completely, so the shape keeps a small
            // thickness even when the collider counts as empty.
            scale.setMax(btVector3(1e-5f, 1e-5f, 1e-5f));
            c.hullShape->setLocalScaling(scale);
            c.shape = c.hullShape.get();
            break;
        }
        case ShapeKind::Terrain: {
            const HeightSource* h = s.terrain;
            if (!h || !h->heights || h->samplesX < 2 || h->samplesZ < 2) {
                c.empty = true;
                c.shape = new (c.primitive) btSphereShape(kTinySize * 10);
                break;
            }
            // The height range must cover all samples, because Bullet takes the vertical centre of
            // the field from it. Heights from 2 to 10 put that centre at 6, which the offset below
            // adds back.
            float mn = h->heights[0], mx = h->heights[0];
            for (int i = 0; i < h->samplesX * h->samplesZ; ++i) {
                mn = std::min(mn, h->heights[i]);
                mx = std::max(mx, h->heights[i]);
            }
            // Built anew on each edit, since the samples or their range may have changed. Bullet
            // reads the heights through the pointer, so the array must stay alive.
            c.terrainShape = std::make_unique<btHeightfieldTerrainShape>(h->samplesX, h->samplesZ, h->heights, 1.0f,
                                                                         mn, mx, 1, PHY_FLOAT, false);
            c.terrainShape->setLocalScaling(
                btVector3(h->size.x / float(h->samplesX - 1), 1.0f, h->size.z / float(h->samplesZ - 1)));
            // Bullet centres the field on its bounds; our terrain starts at its frame's origin.
            c.shapeOffset.setOrigin(bt(s.center) + btVector3(h->size.x * 0.5f, (mn + mx) * 0.5f, h->size.z * 0.5f));
            c.shape = c.terrainShape.get();
            break;
        }
    }
    // colliderOfShape reads this to get from a Bullet shape back to its collider. The shape may be
    // a new object after the switch, so it is set each time.
    c.shape->setUserPointer(&c);
    // Ray trees leave empty shapes out, so only that is a change of members; new bounds come
    // with the move every shape edit is followed by.
    if (c.empty != wasEmpty) raysChanged(c);
}

void World::Impl::placeObject(Collider& c) {
    if (!c.object) return;
    // Reported before the object gets its new pose.
    if (c.inWorld) raysMoved(c);
    btTransform t = c.shapeWorld();
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    // Bullet's broadphase gets the new bounds at once instead of waiting for its own update during
    // a step.
    if (c.inWorld) world->updateSingleAabb(c.object.get());
}

void World::Impl::addToWorld(Collider& c) {
    if (c.inWorld || !c.enabled) return;
    // A collider under a body that is not in the world yet has to wait. addBody calls this again
    // for the body's colliders once the body is in.
    if (c.body && (!c.body->active || !c.body->inWorld)) return;
    // Set before refreshBody is called below, which counts colliders as members by this flag.
    c.inWorld = true;
    raysChanged(c);
    if (c.ownObject()) {
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserIndex(KindCollider);
            c.object->setUserPointer(&c);
        }
        c.object->setCollisionShape(c.shape);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // Movers and separate objects under a body change place from step to step. As kinematic
        // objects they may do so, while Bullet takes static ones to stay put.
        if (c.isMover || c.body) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(0.6f);
        c.object->setWorldTransform(c.shapeWorld());
        c.object->setInterpolationWorldTransform(c.shapeWorld());
        world->addCollisionObject(c.object.get());
        // Counts towards the tree rebuild in optimizeBroadphase.
        ++insertsSinceOptimize;
        c.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        refreshBody(*c.body);
    }
}

void World::Impl::leaveWorld(Collider& c) {
    // Changes each time the collider leaves the world, so a value noted earlier shows whether it
    // has left since.
    ++c.serial;
    auto involves = [&](const PairKey& k) { return k.a == c.id || k.b == c.id; };
    // Dropping the pairs here means diffPairs sends no Exit event for them. Ignored pairs are
    // forgotten too, so a collider that comes back collides with its former exceptions again.
    // remove_if keeps the order, so both lists stay sorted for the searches that need it.
    touching.erase(std::remove_if(touching.begin(), touching.end(), involves), touching.end());
    ignored.erase(std::remove_if(ignored.begin(), ignored.end(), involves), ignored.end());
}

void World::Impl::removeFromWorld(Collider& c) {
    if (!c.inWorld) return;
    // Cleared before refreshBody runs, so the body no longer counts this collider as a member.
    c.inWorld = false;
    raysChanged(c);
    leaveWorld(c);
    if (c.object && c.ownObject()) {
        world->removeCollisionObject(c.object.get());
    } else if (c.body) {
        refreshBody(*c.body);
    }
}

void World::Impl::refreshBody(Body& b) {
    bodyMoved(b);
    // Taken before `frame` changes. The rigid body is placed from it again near the end, so a
    // shifted centre of mass does not move the scene object.
    btTransform objectPose = b.objectPose();
    // Members: enabled solid colliders, ascending id.
    int n = 0;
    Collider* only = nullptr;
    for (Collider* c : b.colliders)
        if (c->inWorld && !c->ownObject()) {
            only = c;
            ++n;
        }
    // One collider and an automatic centre of mass: the body uses the collider's shape itself.
    // Bullet allocates for every new pair of a compound shape, so compounds are kept for bodies
    // that need them.
    bool single = n == 1 && b.desc.autoCenterOfMass;
    // `same` means the children of the compound can stay and just be moved. It needs the same mode
    // as before, and in compound mode the same members in the same order.
    bool same = single == b.single && (!single || b.singleCollider == only);
    if (!single) {
        int i = 0;
        for (Collider* c : b.colliders) {
            bool member = c->inWorld && !c->ownObject();
            if (member) {
                // Members must hold the indices 0, 1, 2 and so on in list order. A gap or a new
                // member shows up as a mismatch and forces a rebuild.
                if (c->childIndex != i) same = false;
                ++i;
            } else if (c->childIndex >= 0) {
                // This one has left but still owns a child shape.
                same = false;
            }
        }
        if (n != b.compound.getNumChildShapes()) same = false;
    }

    // Centre of mass
    btVector3 com = bt(b.desc.centerOfMass);
    if (b.desc.autoCenterOfMass) {
        // The average of the shape centres weighted by volume: volumes 1 and 3 at x = 0 and x = 4
        // give x = 3. With no members it falls back to the object's origin.
        btVector3 sum(0, 0, 0);
        float volume = 0;
        for (Collider* c : b.colliders) {
            if (!(c->inWorld && !c->ownObject())) continue;
            float v = shapeVolume(*c);
            sum += (bt(c->desc.pose) * c->shapeOffset).getOrigin() * v;
            volume += v;
        }
        com = volume > 0 ? sum / volume : btVector3(0, 0, 0);
    }
    b.com = com;
    // Bullet takes the body's origin as its centre of mass, so the children are shifted back by
    // it.
    btTransform toCom(btQuaternion::getIdentity(), -com);

    btCollisionShape* shape = &b.compound;
    if (single) {
        // With a single shape the body takes over the shape's own placement, rotation included, as
        // it has no child transform to hold it.
        b.frame = bt(only->desc.pose) * only->shapeOffset;
        shape = only->shape;
        for (Collider* c : b.colliders) c->childIndex = c == only ? 0 : -1;
        if (!same) {
            while (b.compound.getNumChildShapes() > 0)
                b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
        }
    } else {
        b.frame = btTransform(btQuaternion::getIdentity(), com);
        if (!same) {
            // Children are removed from the end, so no other child changes its index on the way.
            while (b.compound.getNumChildShapes() > 0)
                b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
            for (Collider* c : b.colliders) {
                c->childIndex = -1;
                if (!(c->inWorld && !c->ownObject())) continue;
                c->childIndex = b.compound.getNumChildShapes();
                b.compound.addChildShape(toCom * bt(c->desc.pose) * c->shapeOffset, c->shape);
            }
        } else {
            // Moving children costs less than adding them again. Passing false leaves the bounds
            // alone for each child, and they are recalculated once afterwards.
            for (Collider* c : b.colliders)
                if (c->childIndex >= 0)
                    b.compound.updateChildTransform(c->childIndex, toCom * bt(c->desc.pose) * c->shapeOffset, false);
            b.compound.recalculateLocalAabb();
        }
    }
    b.single = single;
    b.singleCollider = single ? only : nullptr;
    if (b.rigid->getCollisionShape() != shape) {
        // A new shape needs a new broadphase proxy.
        bool was = b.inWorld;
        if (was) world->removeRigidBody(b.rigid.get());
        b.rigid->setCollisionShape(shape);
        if (was) {
            world->addRigidBody(b.rigid.get());
            // Adding the body again must not let a kinematic one fall asleep, as it is moved by
            // code and not by contacts.
            if (b.desc.kinematic) b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        }
    }

    btRigidBody& r = *b.rigid;
    btTransform t = objectPose * b.frame;
    r.setWorldTransform(t);
    r.setInterpolationWorldTransform(t);
    // A mass of zero tells Bullet's solver that nothing can push the body.
    if (b.desc.kinematic) {
        r.setMassProps(0, btVector3(0, 0, 0));
    } else {
        // A body without colliders gets a made-up inertia of a tenth of its mass per axis. Bullet
        // reads zero inertia as not able to turn, so torques would do nothing.
        btVector3 inertia(0, 0, 0);
        if (single)
            only->shape->calculateLocalInertia(b.desc.mass, inertia);
        else if (b.compound.getNumChildShapes() > 0)
            b.compound.calculateLocalInertia(b.desc.mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * 0.1f * b.desc.mass;
        r.setMassProps(b.desc.mass, inertia);
    }
    std::uint8_t f = b.desc.constraints;
    // A factor of 0 cancels any solver push along that axis, and 1 leaves it alone.
    r.setLinearFactor(btVector3(f & FreezePosX ? 0 : 1, f & FreezePosY ? 0 : 1, f & FreezePosZ ? 0 : 1));
    r.setAngularFactor(btVector3(f & FreezeRotX ? 0 : 1, f & FreezeRotY ? 0 : 1, f & FreezeRotZ ? 0 : 1));
    // Must follow the new mass, inertia and rotation, because Bullet keeps a world-space inverse
    // inertia derived from them.
    r.updateInertiaTensor();
    if (b.desc.continuous) {
        // Fast bodies are swept with a sphere that has to fit inside the thinnest part. A smallest
        // half extent of 0.2 gives a radius of 0.18, and sweeping starts once a step moves the
        // body more than 0.1. A body with no members uses 0.05.
        float smallest = 1e9f;
        for (Collider* c : b.colliders) {
            if (c->childIndex < 0) continue;
            btVector3 mn, mx;
            c->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = (mx - mn) * 0.5f;
            smallest = std::min({smallest, e.x(), e.y(), e.z()});
        }
        if (smallest > 1e8f) smallest = 0.05f;
        r.setCcdMotionThreshold(smallest * 0.5f);
        r.setCcdSweptSphereRadius(smallest * 0.9f);
    } else {
        r.setCcdMotionThreshold(0);
        r.setCcdSweptSphereRadius(0);
    }
    if (b.inWorld) world->updateSingleAabb(&r);
    // Triggers and movers under the body have Bullet objects of their own, which must follow it.
    updateAttachedObjects(b);
}

void World::Impl::updateAttachedObjects(Body& b) {
    for (Collider* c : b.colliders)
        if (c->ownObject() && c->object) placeObject(*c);
}

void World::Impl::addBody(Body& b) {
    if (b.inWorld || !b.active) return;
    btRigidBody& r = *b.rigid;
    // The kinematic flag is set before the body is added, because Bullet picks its default
    // collision group from it.
    int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.desc.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
    // Keeps Bullet from giving the body the world's gravity when it is added. Gravity is set per
    // body instead, so useGravity can switch it off.
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world->addRigidBody(&r);
    ++insertsSinceOptimize;
    // addToWorld refuses colliders whose body is not in the world, so this comes before the loop
    // below.
    b.inWorld = true;
    r.setGravity(b.desc.useGravity && !b.desc.kinematic ? bt(gravity()) : btVector3(0, 0, 0));
    if (b.desc.kinematic)
        r.setActivationState(DISABLE_DEACTIVATION);
    else
        r.forceActivationState(ACTIVE_TAG);
    for (Collider* c : b.colliders) addToWorld(*c);
    // Needed even after the loop: a body without solid colliders has not been refreshed by it.
    refreshBody(b);
}

void World::Impl::removeBody(Body& b) {
    if (!b.inWorld) return;
    // Does the work of removeFromWorld by hand, because that would refresh the body once per
    // collider. One refresh at the end is enough.
    for (Collider* c : b.colliders) {
        if (!c->inWorld) continue;
        c->inWorld = false;
        raysChanged(*c);
        leaveWorld(*c);
        if (c->object && c->ownObject()) world->removeCollisionObject(c->object.get());
    }
    world->removeRigidBody(b.rigid.get());
    b.inWorld = false;
    refreshBody(b);
}

void World::Impl::optimizeBroadphase() const {
    // Objects inserted one by one leave an unbalanced tree; queries pay for it until it is rebuilt.
    if (insertsSinceOptimize < 32) return;
    insertsSinceOptimize = 0;
    const_cast<CrowdBroadphase&>(broadphase).optimize();
}

void World::Impl::refreshJoints() {
    for (auto& jp : joints) {
        if (!jp) continue;
        Joint& j = *jp;
        Body* a = body(j.body);
        Body* c = j.connected ? body(j.connected) : nullptr;
        // A joint is live when its body is in the world and the other end is either the world
        // itself or a body that is also in it.
        bool ok = a && a->inWorld && (j.connected == kNone || (c && c->inWorld));
        // Springs are not Bullet constraints: step applies them as impulses while inWorld is set.
        // All that is told to Bullet is that the two bodies ignore each other, and this ends as
        // soon as one of them leaves.
        if (j.kind == Joint::Kind::Spring) {
            if (a && c) {
                a->rigid->setIgnoreCollisionCheck(c->rigid.get(), ok);
                c->rigid->setIgnoreCollisionCheck(a->rigid.get(), ok);
            }
            j.inWorld = ok;
            continue;
        }
        if (ok && !j.inWorld) {
            // Passing true stops the linked bodies from colliding with each other.
            world->addConstraint(j.constraint.get(), true);
            j.inWorld = true;
        } else if (!ok && j.inWorld) {
            world->removeConstraint(j.constraint.get());
            j.inWorld = false;
        }
    }
}

// ------------------------------------------------------------------ stepping

void World::Impl::applyPending(Body& b, float dt) {
    btRigidBody& r = *b.rigid;
    if (b.desc.kinematic) return;
    // Only a body with something stored is woken, so resting bodies can stay asleep.
    bool any = !b.forceImpulse.isZero() || !b.impulse.isZero() || !b.torqueImpulse.isZero() ||
               !b.angularImpulse.isZero() || !b.spinAccel.isZero() || !b.spinDelta.isZero();
    if (any) {
        r.activate(true);
        // Continuous forces are multiplied by dt to become impulses, while the stored impulses
        // count in full whatever the step length.
        r.applyCentralImpulse(b.forceImpulse * dt + b.impulse);
        r.applyTorqueImpulse(b.torqueImpulse * dt + b.angularImpulse);
        // Spin changes ignore mass and inertia, so they go straight to the velocity. The angular
        // factor is applied by hand to keep frozen axes still.
        r.setAngularVelocity(r.getAngularVelocity() + (b.spinAccel * dt + b.spinDelta) * r.getAngularFactor());
        // Cleared so that a force acts for one step and has to be given again for the next.
        b.forceImpulse = b.impulse = b.torqueImpulse = b.angularImpulse = b.spinAccel = b.spinDelta =
            btVector3(0, 0, 0);
    }
    if (b.desc.drag > 0) r.setLinearVelocity(r.getLinearVelocity() / (1.0f + b.desc.drag * dt));
    if (b.desc.angularDrag > 0) r.setAngularVelocity(r.getAngularVelocity() / (1.0f + b.desc.angularDrag * dt));
    btVector3 w = r.getAngularVelocity();
    // Lengths are compared squared to save a root. The limit shortens the spin and keeps its axis.
    if (b.desc.maxSpin >= 0 && w.length2() > b.desc.maxSpin * b.desc.maxSpin)
        r.setAngularVelocity(w.normalized() * b.desc.maxSpin);
}

void World::Impl::prepareContacts() {
    btDispatcher* d = world->getDispatcher();
    for (int m = 0; m < d->getNumManifolds(); ++m) {
        btPersistentManifold* man = d->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        const btRigidBody* r0 = btRigidBody::upcast(o0);
        const btRigidBody* r1 = btRigidBody::upcast(o1);
        // Runs backwards because removing a point moves the last one into its place, and going
        // forwards would skip that one.
        for (int i = man->getNumContacts() - 1; i >= 0; --i) {
            btManifoldPoint& p = man->getContactPoint(i);
            Collider* c0 = pointCollider(o0, p.m_index0);
            Collider* c1 = pointCollider(o1, p.m_index1);
            // Broadphase pairs are made for whole bodies, so points between colliders that must
            // not meet can still turn up. They are removed before the solver can act on them.
            if (!c0 || !c1 || !shouldCollide(*c0, *c1)) {
                man->removeContactPoint(i);
                continue;
            }
            btVector3 v0 = r0 ? r0->getVelocityInLocalPoint(p.getPositionWorldOnA() - r0->getCenterOfMassPosition())
                              : btVector3(0, 0, 0);
            btVector3 v1 = r1 ? r1->getVelocityInLocalPoint(p.getPositionWorldOnB() - r1->getCenterOfMassPosition())
                              : btVector3(0, 0, 0);
            btVector3 rel = v0 - v1;
            // Taking out the part along the normal leaves the sliding velocity. At or above
            // kStaticFrictionSpeed the surfaces are combined as sliding, below it as resting.
            btVector3 tangential = rel - p.m_normalWorldOnB * rel.dot(p.m_normalWorldOnB);
            CombinedSurface s = combineSurfaces(c0->desc.material, c1->desc.material,
                                                tangential.length() >= kStaticFrictionSpeed);
            // Points live on from step to step, so the values are written each time to follow
            // changes of material or speed.
            p.m_combinedFriction = s.friction;
            p.m_combinedRestitution = s.restitution;
        }
    }
}

namespace {
// Searches only from `from` on, so just the entries of the current manifold. The same pair from
// another manifold is added again and merged in diffPairs. The pointer is valid until the list
// next grows.
PairEvent* findOrAdd(std::vector<PairEvent>& list, std::size_t from, ColliderId a, ColliderId b, bool trigger) {
    for (std::size_t i = from; i < list.size(); ++i)
        if (list[i].a == a && list[i].b == b && list[i].trigger == trigger) return &list[i];
    PairEvent e;
    e.a = a;
    e.b = b;
    e.trigger = trigger;
    list.push_back(e);
    return &list.back();
}

// Linear velocity alone, without the part that comes from spin. Movers and colliders without a
// body count as standing still.
btVector3 bodyVelocity(const Collider& c) {
    if (c.body && c.body->rigid && !c.isMover) return c.body->rigid->getLinearVelocity();
    return btVector3(0, 0, 0);
}
}  // namespace

void World::Impl::gatherContacts() {
    btDispatcher* d = world->getDispatcher();
    for (int m = 0; m < d->getNumManifolds(); ++m) {
        btPersistentManifold* man = d->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        std::size_t first = current.size();
        for (int i = 0; i < man->getNumContacts(); ++i) {
            const btManifoldPoint& p = man->getContactPoint(i);
            // Bullet keeps points while the surfaces are still slightly apart. A gap of 0.005
            // counts as touching, one of 0.02 does not.
            if (p.getDistance() > kContactOffset) continue;
            Collider* c0 = pointCollider(o0, p.m_index0);
            Collider* c1 = pointCollider(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1 || !shouldCollide(*c0, *c1)) continue;
            if (!ownerDynamic(*c0) && !ownerDynamic(*c1)) continue;
            // The smaller id comes first, so a pair has the same key whichever way round Bullet
            // stores it. The normal and relative velocity follow this order.
            bool swap = c1->id < c0->id;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            PairEvent* e = findOrAdd(current, first, a->id, b->id, false);
            // m_normalWorldOnB points from object 1 towards object 0.
            btVector3 n = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            e->impulse = vec(bt(e->impulse) + n * p.getAppliedImpulse());
            e->relativeVelocity = vec(bodyVelocity(*a) - bodyVelocity(*b));
            // Four points are kept at most, while the impulse above adds up all of them.
            if (e->contactCount < 4) {
                ContactPoint& cp = e->contacts[e->contactCount++];
                cp.point = vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                cp.normal = vec(n);
                cp.separation = p.getDistance();
            }
        }
    }
}

void World::Impl::gatherTriggers() {
    for (auto& tp : colliders) {
        if (!tp) continue;
        Collider& t = *tp;
        if (!t.inWorld || !t.desc.trigger || t.empty) continue;
        btVector3 mn, mx;
        t.shape->getAabb(t.shapeWorld(), mn, mx);
        // A rough search by bounding box over all layers, filling `candidates`. The exact tests
        // follow, with collidersTouch last as the one that compares the shapes themselves.
        gatherAabb(mn, mx, QueryFilter{~0u, TriggerOption::Include});
        for (Collider* c : candidates) {
            if (c == &t || c->empty || !c->inWorld) continue;
            if (c->desc.trigger && c->id < t.id) continue;  // found from the other trigger
            // A trigger does not report the other colliders of its own body.
            if (c->body && c->body == t.body) continue;
            // At least one side must have a body or be a mover, so overlaps of purely static
            // colliders are not reported.
            if (!ownerHasBody(t) && !ownerHasBody(*c)) continue;
            if (!shouldCollide(t, *c)) continue;
            if (!collidersTouch(t, *c)) continue;
            current.push_back(PairEvent{});
            PairEvent& e = current.back();
            e.trigger = true;
            e.a = std::min(t.id, c->id);
            e.b = std::max(t.id, c->id);
        }
    }
}

void World::Impl::diffPairs() {
    auto byKey = [](const PairEvent& x, const PairEvent& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.trigger < y.trigger;
    };
    // Sorting puts duplicates next to each other and lets the comparison with `touching` below
    // walk both lists once.
    std::sort(current.begin(), current.end(), byKey);
    // Merge duplicates (one pair seen through several manifolds).
    std::size_t w = 0;
    // Compacts the list in place, with w as the number of entries kept so far. A duplicate adds
    // its impulse and as many contacts as still fit into four. The other values stay those of the
    // first entry.
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (w > 0 && current[w - 1].a == current[i].a && current[w - 1].b == current[i].b &&
            current[w - 1].trigger == current[i].trigger) {
            PairEvent& into = current[w - 1];
            into.impulse = vec(bt(into.impulse) + bt(current[i].impulse));
            for (int k = 0; k < current[i].contactCount && into.contactCount < 4; ++k)
                into.contacts[into.contactCount++] = current[i].contacts[k];
        } else {
            current[w++] = current[i];
        }
    }
    current.resize(w);

    // The events of the previous step end here, so they have to be read before the next step.
    events.clear();
    auto keyLess = [](const PairKey& k, const PairEvent& e) {
        if (k.a != e.a) return k.a < e.a;
        if (k.b != e.b) return k.b < e.b;
        return k.trigger < e.trigger;
    };
    auto same = [](const PairKey& k, const PairEvent& e) { return k.a == e.a && k.b == e.b && k.trigger == e.trigger; };
    // exits
    std::size_t j = 0;
    // If (1,2) and (3,4) touched before and (3,4) and (5,6) touch now, this gives Exit for (1,2),
    // then Enter for (5,6), then Stay for (3,4). Both lists are sorted, so j never has to go back.
    for (const PairKey& k : touching) {
        while (j < current.size() && !keyLess(k, current[j]) && !same(k, current[j])) ++j;
        if (j < current.size() && same(k, current[j])) continue;
        PairEvent e;
        e.phase = PairPhase::Exit;
        e.a = k.a;
        e.b = k.b;
        e.trigger = k.trigger;
        events.push_back(e);
    }
    // enters, then stays
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t i = 0;
        for (const PairEvent& e : current) {
            while (i < touching.size() && keyLess(touching[i], e)) ++i;
            bool was = i < touching.size() && same(touching[i], e);
            // The first pass takes pairs that did not touch before, the second those that did.
            if (was == (pass == 1)) {
                events.push_back(e);
                events.back().phase = pass == 0 ? PairPhase::Enter : PairPhase::Stay;
            }
        }
    }
    touching.clear();
    // `current` is sorted and free of duplicates by now, and `touching` takes over that order,
    // which the next comparison relies on.
    for (const PairEvent& e : current) touching.push_back(PairKey{e.a, e.b, e.trigger});
    current.clear();
}

// ------------------------------------------------------------------ World

World::World() : impl_(std::make_unique<Impl>()) {}
World::~World() = default;

void World::step(float dt) {
    Impl& m = *impl_;
    // Written this way round so that a dt that is not a number is refused as well as zero and
    // negative ones. The events of the last real step then stay in place.
    if (!(dt > 0)) return;
    // The pair callbacks must ask this world while it steps, even if another one was created
    // later.
    gFilterWorld = &m;
    m.lastDt = dt;
    m.world->getSolverInfo().m_numIterations = solverIterations();
    btVector3 g = bt(gravity());
    SleepThresholds sleep = sleepThresholds();
    for (auto& bp : m.bodies) {
        if (!bp || !bp->inWorld) continue;
        Body& b = *bp;
        // Gravity is read again for each step, so changes to it or to the body's settings take
        // effect without adding the body again.
        b.rigid->setGravity(b.desc.useGravity && !b.desc.kinematic ? g : btVector3(0, 0, 0));
        b.rigid->setSleepingThresholds(sleep.linear, sleep.angular);
        m.applyPending(b, dt);
    }
    // Springs act as forces during this step.
    for (auto& jp : m.joints) {
        // refreshJoints sets inWorld for a spring only when its own body is present, so `a` is
        // used without a null check.
        if (!jp || jp->kind != Joint::Kind::Spring || !jp->inWorld) continue;
        const SpringDesc& s = jp->spring;
        Body* a = m.body(jp->body);
        Body* c = jp->connected ? m.body(jp->connected) : nullptr;
        btVector3 pa = a->objectPose() * bt(s.anchor);
        btVector3 pc = c ? c->objectPose() * bt(s.connectedAnchor) : bt(s.connectedAnchor);
        btVector3 delta = pc - pa;
        float d = delta.length();
        // With limits 1 and 2, a length of 2.5 gives 0.5 and pulls, 0.6 gives -0.4 and pushes, and
        // anything between gives 0 and leaves the spring slack.
        float excess = d > s.maxDistance ? d - s.maxDistance : (d < s.minDistance ? d - s.minDistance : 0.0f);
        // With both ends at the same point there is no direction to push in, and the division
        // below would fail.
        if (excess == 0.0f || d < 1e-6f) continue;
        btVector3 u = delta / d;
        btVector3 va = a->rigid->getVelocityInLocalPoint(pa - a->rigid->getCenterOfMassPosition());
        btVector3 vc = c ? c->rigid->getVelocityInLocalPoint(pc - c->rigid->getCenterOfMassPosition())
                         : btVector3(0, 0, 0);
        // Positive when the ends move apart. The damper then adds to the pull, and when they
        // approach it works against it.
        float separating = (vc - va).dot(u);
        btVector3 force = u * (s.spring * excess + s.damper * separating);
        if (a->dynamic()) {
            a->rigid->activate(true);
            // Applied at the anchor and not at the centre of mass, so the spring can also turn the
            // body. The other body gets the opposite impulse.
            a->rigid->applyImpulse(force * dt, pa - a->rigid->getCenterOfMassPosition());
        }
        if (c && c->dynamic()) {
            c->rigid->activate(true);
            c->rigid->applyImpulse(-force * dt, pc - c->rigid->getCenterOfMassPosition());
        }
    }
    m.optimizeBroadphase();
    // With zero substeps Bullet makes one step of exactly dt and does no splitting of its own, so
    // forces and events match one call each.
    m.world->stepSimulation(dt, 0, dt);
    for (auto& bp : m.bodies) {
        if (!bp || !bp->inWorld) continue;
        Body& b = *bp;
        // What the step moved: every dynamic body awake before it or after it.
        const bool awake = b.rigid->isActive();
        // A body that fell asleep during the step may still have moved in it, so the earlier state
        // counts too.
        if (b.dynamic() && (awake || b.wasAwake)) m.bodyMoved(b);
        b.wasAwake = awake;
        // Contacts and joints can spin a body past its limit during the solve, so the limit from
        // applyPending is applied once more.
        btVector3 w = b.rigid->getAngularVelocity();
        if (!b.desc.kinematic && w.length2() > b.desc.maxSpin * b.desc.maxSpin)
            b.rigid->setAngularVelocity(w.normalized() * b.desc.maxSpin);
        // Attached triggers have to be at their new place before gatherTriggers tests them.
        m.updateAttachedObjects(b);
    }
    m.gatherContacts();
    m.gatherTriggers();
    m.diffPairs();
    ++m.steps;
}

// The reference stays valid, but the next step with a positive dt replaces its contents.
const std::vector<PairEvent>& World::events() const { return impl_->events; }
int World::stepCount() const { return impl_->steps; }

}  // namespace engine::phys
