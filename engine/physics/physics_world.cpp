#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>
#include <limits>

#include "engine/physics/physics_settings.h"
#include "engine/physics/world_impl.h"

namespace engine::phys {

// Points of a contact manifold closer than this count as touching.
constexpr float kContactOffset = 0.01f;
constexpr float kTinySize = 1e-6f;

// ------------------------------------------------------------------ pure rules

float deltaVelocity(ForceKind kind, float v, float mass, float dt) {
    switch (kind) {
        case ForceKind::Force: return mass > 0 ? v * dt / mass : 0.0f;
        case ForceKind::Acceleration: return v * dt;
        case ForceKind::Impulse: return mass > 0 ? v / mass : 0.0f;
        case ForceKind::VelocityChange: return v;
    }
    return 0.0f;
}

float applyDrag(float v, float drag, float dt) { return v / (1.0f + drag * dt); }

Explosion explosionAt(float force, Vec3 centre, float radius, float upwardsModifier, Vec3 closest, bool inside) {
    Explosion e;
    btVector3 c = bt(centre), p = bt(closest);
    float d = inside ? 0.0f : (p - c).length();
    if (radius > 0 && d > radius) return e;
    float magnitude = radius > 0 ? force * (1.0f - d / radius) : force;
    btVector3 up(0, 1, 0);
    btVector3 dir = p - (c - up * upwardsModifier);
    dir = dir.length2() > 1e-12f ? dir.normalized() : up;
    e.force = vec(dir * magnitude);
    e.point = closest;
    e.applies = true;
    return e;
}

// ------------------------------------------------------------------ Bullet plumbing

namespace {

enum ObjectKind { KindBody = 1, KindCollider = 2 };

Collider* colliderOfShape(const btCollisionShape* s) { return s ? static_cast<Collider*>(s->getUserPointer()) : nullptr; }

Body* bodyOf(const btCollisionObject* o) {
    return o->getUserIndex() == KindBody ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}
Collider* ownColliderOf(const btCollisionObject* o) {
    return o->getUserIndex() == KindCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// The collider a manifold point belongs to on one side.
Collider* pointCollider(const btCollisionObject* o, int index) {
    if (Body* b = bodyOf(o)) {
        if (b->single) return b->singleCollider;
        if (index < 0 || index >= b->compound.getNumChildShapes()) return nullptr;
        return colliderOfShape(b->compound.getChildShape(index));
    }
    return ownColliderOf(o);
}

bool ownerDynamic(const Collider& c) { return c.body && c.body->dynamic() && !c.isMover; }
bool ownerHasBody(const Collider& c) { return c.body != nullptr || c.isMover; }

World::Impl* gFilterWorld = nullptr;  // the world whose pairs the compound callbacks filter

bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    Collider* a = colliderOfShape(s0);
    Collider* b = colliderOfShape(s1);
    if (!a || !b || !gFilterWorld) return true;
    return gFilterWorld->shouldCollide(*a, *b);
}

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
        bool dyn0 = b0 && b0->dynamic();
        bool dyn1 = b1 && b1->dynamic();
        if (!dyn0 && !dyn1) return false;
        if (b0 && b1 && b0 == b1) return false;
        // A mover attached under a body does not collide with that body.
        if (c0 && c1 && c0->body && c0->body == c1->body) return false;
        if (c0 && b1 && c0->body == b1) return false;
        if (c1 && b0 && c1->body == b0) return false;
        if (c0 && c1) return gFilterWorld ? gFilterWorld->shouldCollide(*c0, *c1) : true;
        return true;
    }
};

float shapeVolume(const Collider& c) {
    const ShapeDesc& s = c.desc.shape;
    switch (s.kind) {
        case ShapeKind::Box: return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ShapeKind::Sphere: return 4.18879f * s.radius * s.radius * s.radius;
        case ShapeKind::Capsule: {
            float cyl = std::max(0.0f, s.height - 2 * s.radius);
            return 3.14159265f * s.radius * s.radius * (cyl + 4.0f / 3.0f * s.radius);
        }
        default: {
            btVector3 mn, mx;
            c.shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            return std::max(1e-6f, e.x() * e.y() * e.z());
        }
    }
}

}  // namespace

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
    return rigid->getWorldTransform() * frame.inverse();
}

btTransform Collider::frame() const {
    btTransform f = bt(desc.pose);
    if (body) f = body->objectPose() * f;
    return f;
}

btTransform Collider::shapeWorld() const { return frame() * shapeOffset; }

World::Impl::Impl() {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<PhysDynamicsWorld>(*this, dispatcher.get(), &broadphase, &solver, &config);
    filter = std::make_unique<PairFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(bt(gravity()));
    world->getSolverInfo().m_numIterations = solverIterations();
    world->getSolverInfo().m_splitImpulse = true;
    world->setForceUpdateAllAabbs(false);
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
    for (auto& j : joints)
        if (j && j->inWorld) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c && c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b && b->inWorld) world->removeRigidBody(b->rigid.get());
    for (auto& c : colliders)
        if (c && c->shape && c->shape == reinterpret_cast<btCollisionShape*>(c->primitive)) c->shape->~btCollisionShape();
    world.reset();
    if (gFilterWorld == this) gFilterWorld = nullptr;
}

bool World::Impl::ignoredPair(ColliderId a, ColliderId b) const {
    if (ignored.empty()) return false;
    PairKey k{std::min(a, b), std::max(a, b)};
    return std::binary_search(ignored.begin(), ignored.end(), k);
}

bool World::Impl::shouldCollide(const Collider& a, const Collider& b) const {
    if (!a.inWorld || !b.inWorld || a.empty || b.empty) return false;
    if (!layersCollide(a.desc.layer, b.desc.layer)) return false;
    return !ignoredPair(a.id, b.id);
}

void World::Impl::buildShape(Collider& c) {
    const ShapeDesc& s = c.desc.shape;
    auto* prim = reinterpret_cast<btCollisionShape*>(c.primitive);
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
            he.setMax(btVector3(kTinySize, kTinySize, kTinySize) * 10);
            auto* box = new (c.primitive) btBoxShape(he);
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
            if (!s.mesh || s.mesh->indexCount < 3) {
                c.empty = true;
                c.shape = new (c.primitive) btSphereShape(kTinySize * 10);
                break;
            }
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
                for (int i = 0; i < s.mesh->vertexCount; ++i) c.hullShape->addPoint(bt(s.mesh->vertices[i]), false);
                c.hullShape->recalcLocalAabb();
                c.hullShape->setMargin(0.0f);
            }
            btVector3 scale(std::abs(s.meshScale.x), std::abs(s.meshScale.y), std::abs(s.meshScale.z));
            c.empty = std::min({scale.x(), scale.y(), scale.z()}) <= kTinySize;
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
            float mn = h->heights[0], mx = h->heights[0];
            for (int i = 0; i < h->samplesX * h->samplesZ; ++i) {
                mn = std::min(mn, h->heights[i]);
                mx = std::max(mx, h->heights[i]);
            }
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
    c.shape->setUserPointer(&c);
    // Ray trees leave empty shapes out, so only that is a change of members; new bounds come
    // with the move every shape edit is followed by.
    if (c.empty != wasEmpty) raysChanged(c);
}

void World::Impl::placeObject(Collider& c) {
    if (!c.object) return;
    if (c.inWorld) raysMoved(c);
    btTransform t = c.shapeWorld();
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (c.inWorld) world->updateSingleAabb(c.object.get());
}

void World::Impl::addToWorld(Collider& c) {
    if (c.inWorld || !c.enabled) return;
    if (c.body && (!c.body->active || !c.body->inWorld)) return;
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
        if (c.isMover || c.body) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(0.6f);
        c.object->setWorldTransform(c.shapeWorld());
        c.object->setInterpolationWorldTransform(c.shapeWorld());
        world->addCollisionObject(c.object.get());
        ++insertsSinceOptimize;
        c.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        refreshBody(*c.body);
    }
}

void World::Impl::leaveWorld(Collider& c) {
    ++c.serial;
    auto involves = [&](const PairKey& k) { return k.a == c.id || k.b == c.id; };
    touching.erase(std::remove_if(touching.begin(), touching.end(), involves), touching.end());
    ignored.erase(std::remove_if(ignored.begin(), ignored.end(), involves), ignored.end());
}

void World::Impl::removeFromWorld(Collider& c) {
    if (!c.inWorld) return;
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
    bodyMoved();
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
    bool same = single == b.single && (!single || b.singleCollider == only);
    if (!single) {
        int i = 0;
        for (Collider* c : b.colliders) {
            bool member = c->inWorld && !c->ownObject();
            if (member) {
                if (c->childIndex != i) same = false;
                ++i;
            } else if (c->childIndex >= 0) {
                same = false;
            }
        }
        if (n != b.compound.getNumChildShapes()) same = false;
    }

    // Centre of mass
    btVector3 com = bt(b.desc.centerOfMass);
    if (b.desc.autoCenterOfMass) {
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
    btTransform toCom(btQuaternion::getIdentity(), -com);

    btCollisionShape* shape = &b.compound;
    if (single) {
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
            while (b.compound.getNumChildShapes() > 0)
                b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
            for (Collider* c : b.colliders) {
                c->childIndex = -1;
                if (!(c->inWorld && !c->ownObject())) continue;
                c->childIndex = b.compound.getNumChildShapes();
                b.compound.addChildShape(toCom * bt(c->desc.pose) * c->shapeOffset, c->shape);
            }
        } else {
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
            if (b.desc.kinematic) b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        }
    }

    btRigidBody& r = *b.rigid;
    btTransform t = objectPose * b.frame;
    r.setWorldTransform(t);
    r.setInterpolationWorldTransform(t);
    if (b.desc.kinematic) {
        r.setMassProps(0, btVector3(0, 0, 0));
    } else {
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
    r.setLinearFactor(btVector3(f & FreezePosX ? 0 : 1, f & FreezePosY ? 0 : 1, f & FreezePosZ ? 0 : 1));
    r.setAngularFactor(btVector3(f & FreezeRotX ? 0 : 1, f & FreezeRotY ? 0 : 1, f & FreezeRotZ ? 0 : 1));
    r.updateInertiaTensor();
    if (b.desc.continuous) {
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
    updateAttachedObjects(b);
}

void World::Impl::updateAttachedObjects(Body& b) {
    for (Collider* c : b.colliders)
        if (c->ownObject() && c->object) placeObject(*c);
}

void World::Impl::addBody(Body& b) {
    if (b.inWorld || !b.active) return;
    btRigidBody& r = *b.rigid;
    int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.desc.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world->addRigidBody(&r);
    ++insertsSinceOptimize;
    b.inWorld = true;
    r.setGravity(b.desc.useGravity && !b.desc.kinematic ? bt(gravity()) : btVector3(0, 0, 0));
    if (b.desc.kinematic)
        r.setActivationState(DISABLE_DEACTIVATION);
    else
        r.forceActivationState(ACTIVE_TAG);
    for (Collider* c : b.colliders) addToWorld(*c);
    refreshBody(b);
}

void World::Impl::removeBody(Body& b) {
    if (!b.inWorld) return;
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
    const_cast<btDbvtBroadphase&>(broadphase).optimize();
}

void World::Impl::refreshJoints() {
    for (auto& jp : joints) {
        if (!jp) continue;
        Joint& j = *jp;
        Body* a = body(j.body);
        Body* c = j.connected ? body(j.connected) : nullptr;
        bool ok = a && a->inWorld && (j.connected == kNone || (c && c->inWorld));
        if (j.kind == Joint::Kind::Spring) {
            if (a && c) {
                a->rigid->setIgnoreCollisionCheck(c->rigid.get(), ok);
                c->rigid->setIgnoreCollisionCheck(a->rigid.get(), ok);
            }
            j.inWorld = ok;
            continue;
        }
        if (ok && !j.inWorld) {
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
    bool any = !b.forceImpulse.isZero() || !b.impulse.isZero() || !b.torqueImpulse.isZero() ||
               !b.angularImpulse.isZero() || !b.spinAccel.isZero() || !b.spinDelta.isZero();
    if (any) {
        r.activate(true);
        r.applyCentralImpulse(b.forceImpulse * dt + b.impulse);
        r.applyTorqueImpulse(b.torqueImpulse * dt + b.angularImpulse);
        r.setAngularVelocity(r.getAngularVelocity() + (b.spinAccel * dt + b.spinDelta) * r.getAngularFactor());
        b.forceImpulse = b.impulse = b.torqueImpulse = b.angularImpulse = b.spinAccel = b.spinDelta =
            btVector3(0, 0, 0);
    }
    if (b.desc.drag > 0) r.setLinearVelocity(r.getLinearVelocity() / (1.0f + b.desc.drag * dt));
    if (b.desc.angularDrag > 0) r.setAngularVelocity(r.getAngularVelocity() / (1.0f + b.desc.angularDrag * dt));
    btVector3 w = r.getAngularVelocity();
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
        for (int i = man->getNumContacts() - 1; i >= 0; --i) {
            btManifoldPoint& p = man->getContactPoint(i);
            Collider* c0 = pointCollider(o0, p.m_index0);
            Collider* c1 = pointCollider(o1, p.m_index1);
            if (!c0 || !c1 || !shouldCollide(*c0, *c1)) {
                man->removeContactPoint(i);
                continue;
            }
            btVector3 v0 = r0 ? r0->getVelocityInLocalPoint(p.getPositionWorldOnA() - r0->getCenterOfMassPosition())
                              : btVector3(0, 0, 0);
            btVector3 v1 = r1 ? r1->getVelocityInLocalPoint(p.getPositionWorldOnB() - r1->getCenterOfMassPosition())
                              : btVector3(0, 0, 0);
            btVector3 rel = v0 - v1;
            btVector3 tangential = rel - p.m_normalWorldOnB * rel.dot(p.m_normalWorldOnB);
            CombinedSurface s = combineSurfaces(c0->desc.material, c1->desc.material,
                                                tangential.length() >= kStaticFrictionSpeed);
            p.m_combinedFriction = s.friction;
            p.m_combinedRestitution = s.restitution;
        }
    }
}

namespace {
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
            if (p.getDistance() > kContactOffset) continue;
            Collider* c0 = pointCollider(o0, p.m_index0);
            Collider* c1 = pointCollider(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1 || !shouldCollide(*c0, *c1)) continue;
            if (!ownerDynamic(*c0) && !ownerDynamic(*c1)) continue;
            bool swap = c1->id < c0->id;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            PairEvent* e = findOrAdd(current, first, a->id, b->id, false);
            // m_normalWorldOnB points from object 1 towards object 0.
            btVector3 n = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            e->impulse = vec(bt(e->impulse) + n * p.getAppliedImpulse());
            e->relativeVelocity = vec(bodyVelocity(*a) - bodyVelocity(*b));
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
        gatherAabb(mn, mx, QueryFilter{~0u, TriggerOption::Include});
        for (Collider* c : candidates) {
            if (c == &t || c->empty || !c->inWorld) continue;
            if (c->desc.trigger && c->id < t.id) continue;  // found from the other trigger
            if (c->body && c->body == t.body) continue;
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
    std::sort(current.begin(), current.end(), byKey);
    // Merge duplicates (one pair seen through several manifolds).
    std::size_t w = 0;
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

    events.clear();
    auto keyLess = [](const PairKey& k, const PairEvent& e) {
        if (k.a != e.a) return k.a < e.a;
        if (k.b != e.b) return k.b < e.b;
        return k.trigger < e.trigger;
    };
    auto same = [](const PairKey& k, const PairEvent& e) { return k.a == e.a && k.b == e.b && k.trigger == e.trigger; };
    // exits
    std::size_t j = 0;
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
            if (was == (pass == 1)) {
                events.push_back(e);
                events.back().phase = pass == 0 ? PairPhase::Enter : PairPhase::Stay;
            }
        }
    }
    touching.clear();
    for (const PairEvent& e : current) touching.push_back(PairKey{e.a, e.b, e.trigger});
    current.clear();
}

// ------------------------------------------------------------------ World

World::World() : impl_(std::make_unique<Impl>()) {}
World::~World() = default;

void World::step(float dt) {
    Impl& m = *impl_;
    if (!(dt > 0)) return;
    gFilterWorld = &m;
    m.lastDt = dt;
    m.world->getSolverInfo().m_numIterations = solverIterations();
    btVector3 g = bt(gravity());
    SleepThresholds sleep = sleepThresholds();
    for (auto& bp : m.bodies) {
        if (!bp || !bp->inWorld) continue;
        Body& b = *bp;
        b.rigid->setGravity(b.desc.useGravity && !b.desc.kinematic ? g : btVector3(0, 0, 0));
        b.rigid->setSleepingThresholds(sleep.linear, sleep.angular);
        m.applyPending(b, dt);
    }
    // Springs act as forces during this step.
    for (auto& jp : m.joints) {
        if (!jp || jp->kind != Joint::Kind::Spring || !jp->inWorld) continue;
        const SpringDesc& s = jp->spring;
        Body* a = m.body(jp->body);
        Body* c = jp->connected ? m.body(jp->connected) : nullptr;
        btVector3 pa = a->objectPose() * bt(s.anchor);
        btVector3 pc = c ? c->objectPose() * bt(s.connectedAnchor) : bt(s.connectedAnchor);
        btVector3 delta = pc - pa;
        float d = delta.length();
        float excess = d > s.maxDistance ? d - s.maxDistance : (d < s.minDistance ? d - s.minDistance : 0.0f);
        if (excess == 0.0f || d < 1e-6f) continue;
        btVector3 u = delta / d;
        btVector3 va = a->rigid->getVelocityInLocalPoint(pa - a->rigid->getCenterOfMassPosition());
        btVector3 vc = c ? c->rigid->getVelocityInLocalPoint(pc - c->rigid->getCenterOfMassPosition())
                         : btVector3(0, 0, 0);
        float separating = (vc - va).dot(u);
        btVector3 force = u * (s.spring * excess + s.damper * separating);
        if (a->dynamic()) {
            a->rigid->activate(true);
            a->rigid->applyImpulse(force * dt, pa - a->rigid->getCenterOfMassPosition());
        }
        if (c && c->dynamic()) {
            c->rigid->activate(true);
            c->rigid->applyImpulse(-force * dt, pc - c->rigid->getCenterOfMassPosition());
        }
    }
    m.optimizeBroadphase();
    m.world->stepSimulation(dt, 0, dt);
    m.bodyMoved();
    for (auto& bp : m.bodies) {
        if (!bp || !bp->inWorld) continue;
        Body& b = *bp;
        btVector3 w = b.rigid->getAngularVelocity();
        if (!b.desc.kinematic && w.length2() > b.desc.maxSpin * b.desc.maxSpin)
            b.rigid->setAngularVelocity(w.normalized() * b.desc.maxSpin);
        m.updateAttachedObjects(b);
    }
    m.gatherContacts();
    m.gatherTriggers();
    m.diffPairs();
    ++m.steps;
}

const std::vector<PairEvent>& World::events() const { return impl_->events; }
int World::stepCount() const { return impl_->steps; }

// Bodies

BodyId World::createBody(const BodyDesc& desc, const Pose& objectPose) {
    Impl& m = *impl_;
    auto b = std::make_unique<Body>();
    b->id = BodyId(m.bodies.size() + 1);
    b->desc = desc;
    btRigidBody::btRigidBodyConstructionInfo info(desc.kinematic ? 0 : desc.mass, nullptr, &b->compound);
    info.m_startWorldTransform = bt(objectPose);
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_friction = 0.6f;
    b->rigid = std::make_unique<btRigidBody>(info);
    b->rigid->setUserIndex(KindBody);
    b->rigid->setUserPointer(b.get());
    Body& ref = *b;
    m.bodies.push_back(std::move(b));
    m.addBody(ref);
    return ref.id;
}

void World::destroyBody(BodyId id) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b) return;
    std::vector<Collider*> attached = b->colliders;
    for (Collider* c : attached) c->desc.pose = pose(c->frame());  // world pose, while the body exists
    m.removeBody(*b);
    for (Collider* c : attached) {
        c->body = nullptr;
        c->childIndex = -1;
        c->desc.body = kNone;
        m.addToWorld(*c);  // falls back to static at its frame's last pose
    }
    b->colliders.clear();
    m.refreshJoints();  // while the body still exists, so its joints leave the world first
    m.bodies[id - 1].reset();
}

bool World::bodyExists(BodyId id) const { return impl_->body(id) != nullptr; }

void World::setBodyActive(BodyId id, bool active) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b || b->active == active) return;
    b->active = active;
    if (active)
        m.addBody(*b);
    else
        m.removeBody(*b);
    m.refreshJoints();
}

const BodyDesc& World::bodyDesc(BodyId id) const {
    static const BodyDesc none;
    Body* b = impl_->body(id);
    return b ? b->desc : none;
}

void World::setMass(BodyId id, float mass) {
    Body* b = impl_->body(id);
    if (!b) return;
    b->desc.mass = std::max(mass, 1e-7f);
    btVector3 v = b->rigid->getLinearVelocity(), w = b->rigid->getAngularVelocity();
    impl_->refreshBody(*b);
    b->rigid->setLinearVelocity(v);
    b->rigid->setAngularVelocity(w);
}

void World::setDrag(BodyId id, float drag, float angularDrag) {
    if (Body* b = impl_->body(id)) {
        b->desc.drag = std::max(0.0f, drag);
        b->desc.angularDrag = std::max(0.0f, angularDrag);
    }
}

void World::setUseGravity(BodyId id, bool on) {
    if (Body* b = impl_->body(id)) {
        b->desc.useGravity = on;
        b->rigid->activate(true);
    }
}

void World::setKinematic(BodyId id, bool kinematic) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b || b->desc.kinematic == kinematic) return;
    bool was = b->inWorld;
    if (was) {
        // Keep pairs and ignored pairs across the switch: only the Bullet object is re-added.
        m.world->removeRigidBody(b->rigid.get());
        b->inWorld = false;
    }
    b->desc.kinematic = kinematic;
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->forceImpulse = b->impulse = b->torqueImpulse = b->angularImpulse = b->spinAccel = b->spinDelta =
        btVector3(0, 0, 0);
    if (was) {
        btRigidBody& r = *b->rigid;
        int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.setCollisionFlags(flags);
        m.refreshBody(*b);
        m.world->addRigidBody(&r);
        b->inWorld = true;
        if (kinematic)
            r.forceActivationState(DISABLE_DEACTIVATION);
        else
            r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
        m.refreshJoints();
    } else {
        m.refreshBody(*b);
    }
}

void World::setConstraints(BodyId id, std::uint8_t freeze) {
    if (Body* b = impl_->body(id)) {
        b->desc.constraints = freeze;
        impl_->refreshBody(*b);
    }
}

void World::setCenterOfMass(BodyId id, bool automatic, Vec3 local) {
    if (Body* b = impl_->body(id)) {
        b->desc.autoCenterOfMass = automatic;
        b->desc.centerOfMass = local;
        impl_->refreshBody(*b);
    }
}

void World::setMaxSpin(BodyId id, float maxSpin) {
    if (Body* b = impl_->body(id)) b->desc.maxSpin = std::max(0.0f, maxSpin);
}

void World::setContinuous(BodyId id, bool on) {
    if (Body* b = impl_->body(id)) {
        b->desc.continuous = on;
        impl_->refreshBody(*b);
    }
}

Pose World::bodyPose(BodyId id) const {
    Body* b = impl_->body(id);
    return b ? pose(b->objectPose()) : Pose{};
}

void World::teleportBody(BodyId id, const Pose& p) {
    Body* b = impl_->body(id);
    if (!b) return;
    btTransform t = bt(p) * b->frame;
    b->rigid->setWorldTransform(t);
    b->rigid->setInterpolationWorldTransform(t);
    if (b->desc.kinematic) {
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b->rigid->activate(true);
    }
    if (b->inWorld) impl_->world->updateSingleAabb(b->rigid.get());
    impl_->bodyMoved();
    impl_->updateAttachedObjects(*b);
}

void World::moveBodyTo(BodyId id, Vec3 position) {
    Body* b = impl_->body(id);
    if (!b) return;
    if (!b->desc.kinematic) {
        Pose p = bodyPose(id);
        p.position = position;
        teleportBody(id, p);
        return;
    }
    // Only the target moves; Bullet derives the velocity from the interpolation pose.
    btTransform obj = b->objectPose();
    obj.setOrigin(bt(position));
    b->rigid->setWorldTransform(obj * b->frame);
    if (b->inWorld) impl_->world->updateSingleAabb(b->rigid.get());
    impl_->bodyMoved();
    impl_->updateAttachedObjects(*b);
}

void World::turnBodyTo(BodyId id, Quat rotation) {
    Body* b = impl_->body(id);
    if (!b) return;
    if (!b->desc.kinematic) {
        Pose p = bodyPose(id);
        p.rotation = rotation;
        teleportBody(id, p);
        return;
    }
    btTransform obj = b->objectPose();
    obj.setRotation(bt(rotation).normalized());
    b->rigid->setWorldTransform(obj * b->frame);
    if (b->inWorld) impl_->world->updateSingleAabb(b->rigid.get());
    impl_->bodyMoved();
    impl_->updateAttachedObjects(*b);
}

Vec3 World::velocity(BodyId id) const {
    Body* b = impl_->body(id);
    return b ? vec(b->rigid->getLinearVelocity()) : Vec3{};
}

void World::setVelocity(BodyId id, Vec3 v) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    b->rigid->setLinearVelocity(bt(v));
    b->rigid->activate(true);
}

Vec3 World::spin(BodyId id) const {
    Body* b = impl_->body(id);
    return b ? vec(b->rigid->getAngularVelocity()) : Vec3{};
}

void World::setSpin(BodyId id, Vec3 w) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    b->rigid->setAngularVelocity(bt(w));
    b->rigid->activate(true);
}

Vec3 World::worldCenterOfMass(BodyId id) const {
    Body* b = impl_->body(id);
    return b ? vec(b->rigid->getCenterOfMassPosition()) : Vec3{};
}

bool World::sleeping(BodyId id) const {
    Body* b = impl_->body(id);
    return b && !b->desc.kinematic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void World::sleep(BodyId id) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setActivationState(ISLAND_SLEEPING);
}

void World::wake(BodyId id) {
    Body* b = impl_->body(id);
    if (b && !b->desc.kinematic) b->rigid->activate(true);
}

void World::push(BodyId id, Vec3 v, ForceKind kind) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    btVector3 x = bt(v);
    switch (kind) {
        case ForceKind::Force: b->forceImpulse += x; break;
        case ForceKind::Acceleration: b->forceImpulse += x * b->desc.mass; break;
        case ForceKind::Impulse: b->impulse += x; break;
        case ForceKind::VelocityChange: b->impulse += x * b->desc.mass; break;
    }
}

void World::twist(BodyId id, Vec3 torque, ForceKind kind) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    btVector3 x = bt(torque);
    switch (kind) {
        case ForceKind::Force: b->torqueImpulse += x; break;
        case ForceKind::Acceleration: b->spinAccel += x; break;
        case ForceKind::Impulse: b->angularImpulse += x; break;
        case ForceKind::VelocityChange: b->spinDelta += x; break;
    }
}

void World::pushAt(BodyId id, Vec3 v, Vec3 point, ForceKind kind) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    push(id, v, kind);
    btVector3 r = bt(point) - b->rigid->getCenterOfMassPosition();
    btVector3 x = bt(v);
    // The torque of the same push through the inertia tensor, whatever the kind.
    switch (kind) {
        case ForceKind::Force: b->torqueImpulse += r.cross(x); break;
        case ForceKind::Acceleration: b->torqueImpulse += r.cross(x * b->desc.mass); break;
        case ForceKind::Impulse: b->angularImpulse += r.cross(x); break;
        case ForceKind::VelocityChange: b->angularImpulse += r.cross(x * b->desc.mass); break;
    }
}

void World::explode(BodyId id, float force, Vec3 centre, float radius, float upwardsModifier, ForceKind kind) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b || b->desc.kinematic) return;
    btVector3 c = bt(centre);
    bool inside = false;
    btVector3 best = b->rigid->getCenterOfMassPosition();
    float bestD = std::numeric_limits<float>::infinity();
    for (Collider* col : b->colliders) {
        if (!col->inWorld || col->desc.trigger) continue;
        if (m.containsPoint(*col, c)) {
            inside = true;
            break;
        }
        btVector3 p = bt(closestPoint(col->id, centre));
        float d = (p - c).length();
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    if (inside) best = b->rigid->getCenterOfMassPosition();
    Explosion e = explosionAt(force, centre, radius, upwardsModifier, vec(best), inside);
    if (e.applies) pushAt(id, e.force, e.point, kind);
}

// Colliders

ColliderId World::createCollider(const ColliderDesc& desc) {
    Impl& m = *impl_;
    auto c = std::make_unique<Collider>();
    c->id = ColliderId(m.colliders.size() + 1);
    c->desc = desc;
    Body* b = m.body(desc.body);
    c->body = b;
    if (!b) c->desc.body = kNone;
    if (b && !b->desc.kinematic && desc.shape.kind == ShapeKind::Mesh) {
        // A concave mesh cannot move; it stays out of the simulation.
        c->enabled = false;
    }
    m.buildShape(*c);
    Collider& ref = *c;
    m.colliders.push_back(std::move(c));
    if (b) {
        auto it = std::lower_bound(b->colliders.begin(), b->colliders.end(), &ref,
                                   [](Collider* x, Collider* y) { return x->id < y->id; });
        b->colliders.insert(it, &ref);
    }
    m.addToWorld(ref);
    return ref.id;
}

void World::destroyCollider(ColliderId id) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c) return;
    m.removeFromWorld(*c);
    ++c->serial;
    if (c->body) {
        auto& list = c->body->colliders;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        Body* b = c->body;
        c->body = nullptr;
        c->childIndex = -1;
        m.refreshBody(*b);
    }
    if (c->shape == reinterpret_cast<btCollisionShape*>(c->primitive)) c->shape->~btCollisionShape();
    c->shape = nullptr;
    m.colliders[id - 1].reset();
}

bool World::colliderExists(ColliderId id) const { return impl_->collider(id) != nullptr; }

void World::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || c->enabled == enabled) return;
    if (enabled && c->body && !c->body->desc.kinematic && c->desc.shape.kind == ShapeKind::Mesh) return;
    c->enabled = enabled;
    if (enabled)
        m.addToWorld(*c);
    else
        m.removeFromWorld(*c);
}

bool World::colliderEnabled(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->enabled;
}

void World::setTrigger(ColliderId id, bool trigger) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || c->desc.trigger == trigger || c->isMover) return;
    bool was = c->inWorld;
    if (was) {
        // Leave Bullet without dropping pairs: the pair changes kind, which ends and begins it.
        c->inWorld = false;
        m.raysChanged(*c);
        if (c->object && c->ownObject())
            m.world->removeCollisionObject(c->object.get());
        else if (c->body)
            m.refreshBody(*c->body);
    }
    c->desc.trigger = trigger;
    if (was) m.addToWorld(*c);
}

bool World::isTrigger(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->desc.trigger;
}

void World::setLayer(ColliderId id, int layer) {
    Collider* c = impl_->collider(id);
    if (!c || c->desc.layer == layer) return;
    c->desc.layer = layer;
    ++c->serial;
}

int World::layer(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c ? c->desc.layer : 0;
}

void World::setShape(ColliderId id, const ShapeDesc& shape) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || c->isMover) return;
    bool wasEmpty = c->empty;
    c->desc.shape = shape;
    m.buildShape(*c);
    if (c->object && c->ownObject()) {
        c->object->setCollisionShape(c->shape);
        m.placeObject(*c);
    } else if (c->body) {
        if (c->inWorld && wasEmpty != c->empty) c->childIndex = -2;  // forces a rebuild
        m.refreshBody(*c->body);
    }
}

void World::setColliderPose(ColliderId id, const Pose& p) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c) return;
    c->desc.pose = p;
    if (c->object && c->ownObject())
        m.placeObject(*c);
    else if (c->body)
        m.refreshBody(*c->body);
}

void World::setMaterial(ColliderId id, const MaterialValues& mat) {
    if (Collider* c = impl_->collider(id)) c->desc.material = mat;
}

const MaterialValues& World::material(ColliderId id) const {
    static const MaterialValues none;
    Collider* c = impl_->collider(id);
    return c ? c->desc.material : none;
}

void World::attach(ColliderId id, BodyId bodyId, const Pose& p) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c) return;
    Body* b = m.body(bodyId);
    if (c->body == b) {
        setColliderPose(id, p);
        return;
    }
    bool enabled = c->enabled;
    m.removeFromWorld(*c);
    if (c->object && c->inWorld) m.world->removeCollisionObject(c->object.get());
    if (c->body) {
        auto& list = c->body->colliders;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        Body* old = c->body;
        c->body = nullptr;
        c->childIndex = -1;
        m.refreshBody(*old);
    }
    c->body = b;
    c->desc.body = b ? bodyId : kNone;
    c->desc.pose = p;
    if (b) {
        auto it = std::lower_bound(b->colliders.begin(), b->colliders.end(), c,
                                   [](Collider* x, Collider* y) { return x->id < y->id; });
        b->colliders.insert(it, c);
    }
    c->enabled = enabled;
    m.addToWorld(*c);
}

BodyId World::attachedBody(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->body ? c->body->id : kNone;
}

void* World::user(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c ? c->desc.user : nullptr;
}

std::uint32_t World::serial(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c ? c->serial : ~0u;
}

Aabb World::bounds(ColliderId id) const {
    Collider* c = impl_->collider(id);
    if (!c || !c->shape) return Aabb{};
    btVector3 mn, mx;
    c->shape->getAabb(c->shapeWorld(), mn, mx);
    // Bullet pads convex bounds by the margin; report the shape itself.
    if (c->shape->isConvex() && c->desc.shape.kind != ShapeKind::Sphere && c->desc.shape.kind != ShapeKind::Capsule &&
        c->desc.shape.kind != ShapeKind::Box) {
        btVector3 pad(c->shape->getMargin(), c->shape->getMargin(), c->shape->getMargin());
        mn += pad;
        mx -= pad;
    }
    if (c->empty) {
        btVector3 o = c->shapeWorld().getOrigin();
        mn = mx = o;
    }
    return Aabb{vec(mn), vec(mx)};
}

Vec3 World::closestPointOnBox(ColliderId id, Vec3 p) const {
    Aabb b = bounds(id);
    return Vec3{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

Vec3 World::closestPoint(ColliderId id, Vec3 p) const {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || !c->shape) return p;
    btVector3 q = bt(p);
    if (m.containsPoint(*c, q)) return p;
    btTransform t = c->shapeWorld();
    btVector3 local = t.invXform(q);
    const ShapeDesc& s = c->desc.shape;
    switch (s.kind) {
        case ShapeKind::Box: {
            auto* box = static_cast<btBoxShape*>(c->shape);
            btVector3 he = box->getHalfExtentsWithMargin();
            btVector3 r(std::clamp(local.x(), -he.x(), he.x()), std::clamp(local.y(), -he.y(), he.y()),
                        std::clamp(local.z(), -he.z(), he.z()));
            return vec(t * r);
        }
        case ShapeKind::Sphere: {
            float r = static_cast<btSphereShape*>(c->shape)->getRadius();
            return vec(t * (local.normalized() * r));
        }
        case ShapeKind::Capsule: {
            auto* cap = static_cast<btCapsuleShape*>(c->shape);
            int up = cap->getUpAxis();
            btVector3 seg(0, 0, 0);
            seg[up] = std::clamp(local[up], -cap->getHalfHeight(), cap->getHalfHeight());
            btVector3 d = local - seg;
            return vec(t * (seg + d.normalized() * cap->getRadius()));
        }
        case ShapeKind::ConvexMesh: {
            btGjkEpaSolver2::sResults res;
            btSphereShape point(0);
            if (btGjkEpaSolver2::Distance(static_cast<btConvexShape*>(c->shape), t, &point,
                                          btTransform(btQuaternion::getIdentity(), q), btVector3(1, 0, 0), res))
                return vec(res.witnesses[0]);
            return p;
        }
        default: return closestPointOnBox(id, p);
    }
}

bool World::ignorePair(ColliderId a, ColliderId b, bool ignore) {
    Impl& m = *impl_;
    Collider* ca = m.collider(a);
    Collider* cb = m.collider(b);
    if (!ca || !cb || !ca->inWorld || !cb->inWorld || a == b) return false;
    PairKey k{std::min(a, b), std::max(a, b)};
    auto it = std::lower_bound(m.ignored.begin(), m.ignored.end(), k);
    bool present = it != m.ignored.end() && *it == k;
    if (ignore && !present) m.ignored.insert(it, k);
    if (!ignore && present) m.ignored.erase(it);
    return true;
}

bool World::pairIgnored(ColliderId a, ColliderId b) const { return impl_->ignoredPair(a, b); }

// Joints

JointId World::createSpring(const SpringDesc& desc) {
    Impl& m = *impl_;
    auto j = std::make_unique<Joint>();
    j->id = JointId(m.joints.size() + 1);
    j->kind = Joint::Kind::Spring;
    Joint& ref = *j;
    m.joints.push_back(std::move(j));
    setSpring(ref.id, desc);
    return ref.id;
}

void World::setSpring(JointId id, const SpringDesc& desc) {
    Impl& m = *impl_;
    Joint* j = id >= 1 && id <= m.joints.size() ? m.joints[id - 1].get() : nullptr;
    if (!j || j->kind != Joint::Kind::Spring) return;
    // Re-connecting to another body releases the old pair's collision exception.
    Body* oldA = m.body(j->body);
    Body* oldC = m.body(j->connected);
    if (oldA && oldC && (desc.body != j->body || desc.connected != j->connected)) {
        oldA->rigid->setIgnoreCollisionCheck(oldC->rigid.get(), false);
        oldC->rigid->setIgnoreCollisionCheck(oldA->rigid.get(), false);
    }
    j->spring = desc;
    j->body = desc.body;
    j->connected = desc.connected;
    Body* a = m.body(desc.body);
    Body* c = m.body(desc.connected);
    if (desc.autoConnectedAnchor && a) {
        btVector3 world = a->objectPose() * bt(desc.anchor);
        j->spring.connectedAnchor = vec(c ? c->objectPose().invXform(world) : world);
    }
    m.refreshJoints();
}

JointId World::createConeTwist(const ConeTwistDesc& desc) {
    Impl& m = *impl_;
    Body* a = m.body(desc.body);
    if (!a) return kNone;
    Body* c = m.body(desc.connected);
    btVector3 x = bt(desc.twistAxis).normalized();
    btVector3 y = bt(desc.swingAxis);
    y = (y - x * y.dot(x)).normalized();
    btVector3 z = x.cross(y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform local(basis, bt(desc.anchor));
    btTransform frameA = a->frame.inverse() * local;
    btTransform world = a->objectPose() * local;
    btRigidBody& other = c ? *c->rigid : btTypedConstraint::getFixedBody();
    btTransform frameB = c ? other.getWorldTransform().inverse() * world : world;
    auto cone = std::make_unique<btConeTwistConstraint>(*a->rigid, other, frameA, frameB);
    constexpr float toRad = 3.14159265f / 180.0f;
    float twist = std::max(std::abs(desc.lowTwist), std::abs(desc.highTwist)) * toRad;
    cone->setLimit(desc.swing1 * toRad, desc.swing2 * toRad, twist);
    auto j = std::make_unique<Joint>();
    j->id = JointId(m.joints.size() + 1);
    j->kind = Joint::Kind::ConeTwist;
    j->body = desc.body;
    j->connected = c ? desc.connected : kNone;
    j->constraint = std::move(cone);
    JointId id = j->id;
    m.joints.push_back(std::move(j));
    m.refreshJoints();
    return id;
}

JointId World::createWeld(BodyId bodyId, BodyId connected) {
    Impl& m = *impl_;
    Body* a = m.body(bodyId);
    if (!a) return kNone;
    Body* c = m.body(connected);
    btRigidBody& other = c ? *c->rigid : btTypedConstraint::getFixedBody();
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = c ? other.getWorldTransform().inverse() * a->rigid->getWorldTransform()
                           : a->rigid->getWorldTransform();
    auto j = std::make_unique<Joint>();
    j->id = JointId(m.joints.size() + 1);
    j->kind = Joint::Kind::Weld;
    j->body = bodyId;
    j->connected = c ? connected : kNone;
    j->constraint = std::make_unique<btFixedConstraint>(*a->rigid, other, frameA, frameB);
    JointId id = j->id;
    m.joints.push_back(std::move(j));
    m.refreshJoints();
    return id;
}

void World::destroyJoint(JointId id) {
    Impl& m = *impl_;
    Joint* j = id >= 1 && id <= m.joints.size() ? m.joints[id - 1].get() : nullptr;
    if (!j) return;
    if (j->kind == Joint::Kind::Spring) {
        Body* a = m.body(j->body);
        Body* c = m.body(j->connected);
        if (a && c) {
            a->rigid->setIgnoreCollisionCheck(c->rigid.get(), false);
            c->rigid->setIgnoreCollisionCheck(a->rigid.get(), false);
        }
    } else if (j->inWorld) {
        m.world->removeConstraint(j->constraint.get());
    }
    m.joints[id - 1].reset();
}

bool World::jointActive(JointId id) const {
    Impl& m = *impl_;
    Joint* j = id >= 1 && id <= m.joints.size() ? m.joints[id - 1].get() : nullptr;
    return j && j->inWorld;
}

}  // namespace engine::phys
