// phys::World: colliders, their shapes, layers, attachment, bounds and ignored pairs.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/physics/world_impl.h"

namespace engine::phys {

ColliderId World::createCollider(const ColliderDesc& desc) {
    Impl& m = *impl_;
    auto c = std::make_unique<Collider>();
    c->id = ColliderId(m.colliders.size() + 1);
    c->desc = desc;
    Body* b = m.body(desc.body);
    c->body = b;
    // An unknown body id is cleared, so the desc does not name a body the collider is not attached
    // to.
    if (!b) c->desc.body = kNone;
    if (b && !b->desc.kinematic && desc.shape.kind == ShapeKind::Mesh) {
        // A concave mesh cannot move; it stays out of the simulation.
        c->enabled = false;
    }
    m.buildShape(*c);
    Collider& ref = *c;
    m.colliders.push_back(std::move(c));
    if (b) {
        // The body's list stays sorted by id, so its order does not depend on the order in which
        // colliders were attached. attach keeps the same rule.
        auto it = std::lower_bound(b->colliders.begin(), b->colliders.end(), &ref,
                                   [](Collider* x, Collider* y) { return x->id < y->id; });
        b->colliders.insert(it, &ref);
    }
    // Also called for a disabled collider, so addToWorld has to leave those out itself.
    m.addToWorld(ref);
    return ref.id;
}

// The order matters: leave the world, rebuild the body without this collider, and only then end
// the shape. The body's compound holds pointers to its child shapes and must not keep one to a
// dead shape.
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
    // A shape built in the collider's own buffer was not allocated separately, so it gets a bare
    // destructor call. A shape held elsewhere is only let go.
    if (c->shape == reinterpret_cast<btCollisionShape*>(c->primitive)) c->shape->~btCollisionShape();
    c->shape = nullptr;
    // The list holds raw pointers, so the entry has to go before the reset frees the collider.
    std::erase(m.unsettled, c);
    m.colliders[id - 1].reset();
}

bool World::colliderExists(ColliderId id) const { return impl_->collider(id) != nullptr; }

void World::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || c->enabled == enabled) return;
    // Same rule as in createCollider: a concave mesh on a dynamic body stays disabled, and the
    // request is dropped without a message.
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
        // A collider with its own Bullet object is taken out directly. One that is part of a body
        // leaves when the body is rebuilt, which works because inWorld is already false.
        if (c->object && c->ownObject())
            m.world->removeCollisionObject(c->object.get());
        else if (c->body)
            m.refreshBody(*c->body);
    }
    // Changed while the collider is out, so addToWorld places it according to the new kind.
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
    // No re-adding is needed; the new serial tells whoever stored the old one that this collider
    // has changed.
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
    // Read before buildShape, which may change it: a box scaled to zero becomes empty, and scaling
    // it back makes it solid again.
    bool wasEmpty = c->empty;
    c->desc.shape = shape;
    m.buildShape(*c);
    if (c->object && c->ownObject()) {
        c->object->setCollisionShape(c->shape);
        m.placeObject(*c);
    } else if (c->body) {
        // -2 is neither a real child index nor the -1 of a detached collider, so it cannot be
        // mistaken for a valid place in the compound.
        if (c->inWorld && wasEmpty != c->empty) c->childIndex = -2;  // forces a rebuild
        m.refreshBody(*c->body);
    }
}

namespace {
// Compares exactly, so the smallest difference counts as a move, and so do q and -q although they
// are the same rotation. Either case costs only a refresh.
bool colliderPoseUnchanged(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w;
}
}  // namespace

void World::setColliderPose(ColliderId id, const Pose& p) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c) return;
    if (c->body && !c->ownObject() && colliderPoseUnchanged(c->desc.pose, p)) {
        // Still in the same place on its body: the body's shape, mass and bounds stand as they
        // are; only a body that was turned needs its world inertia turned with it.
        if (c->body->dynamic()) c->body->rigid->updateInertiaTensor();
        return;
    }
    c->desc.pose = p;
    // A collider with its own object moves alone. A part of a body changes the shape, mass and
    // bounds of the whole, so the body is refreshed instead.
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

// p is relative to the new body, or a world pose when there is none. An unknown body id detaches
// the collider.
void World::attach(ColliderId id, BodyId bodyId, const Pose& p) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c) return;
    Body* b = m.body(bodyId);
    // Also true when both are null, so for a static collider this is just a move.
    if (c->body == b) {
        setColliderPose(id, p);
        return;
    }
    // Kept over the removal and put back, so changing bodies does not switch the collider on or
    // off.
    bool enabled = c->enabled;
    m.removeFromWorld(*c);
    if (c->object && c->inWorld) m.world->removeCollisionObject(c->object.get());
    if (c->body) {
        auto& list = c->body->colliders;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        Body* old = c->body;
        c->body = nullptr;
        c->childIndex = -1;
        // The old body is rebuilt before the collider joins the new one, so it does not keep a
        // share of the shape and mass.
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
    // A missing collider gives ~0u, so a serial stored earlier stops matching once the collider is
    // destroyed.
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
    // An empty shape has no extent, so its bounds shrink to a single point at its origin.
    if (c->empty) {
        btVector3 o = c->shapeWorld().getOrigin();
        mn = mx = o;
    }
    return Aabb{vec(mn), vec(mx)};
}

// Works on the world-aligned bounds and not on the shape itself, so for a turned or concave shape
// the result may lie off the surface. A point inside the bounds comes back unchanged.
Vec3 World::closestPointOnBox(ColliderId id, Vec3 p) const {
    Aabb b = bounds(id);
    return Vec3{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

// A point inside the shape is its own closest point. Outside, the point is taken into the shape's
// space, where each primitive has a direct solution, and the result is turned back into world
// space.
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
            // The margin is included, so these are the box's full half sizes. With half size 1,
            // local (3, 0.5, 0) clamps to (1, 0.5, 0).
            btVector3 he = box->getHalfExtentsWithMargin();
            btVector3 r(std::clamp(local.x(), -he.x(), he.x()), std::clamp(local.y(), -he.y(), he.y()),
                        std::clamp(local.z(), -he.z(), he.z()));
            return vec(t * r);
        }
        case ShapeKind::Sphere: {
            float r = static_cast<btSphereShape*>(c->shape)->getRadius();
            // Points inside have already returned, so `local` is not the centre and has a length
            // to normalise by.
            return vec(t * (local.normalized() * r));
        }
        case ShapeKind::Capsule: {
            auto* cap = static_cast<btCapsuleShape*>(c->shape);
            int up = cap->getUpAxis();
            btVector3 seg(0, 0, 0);
            // The half height covers the straight part without the caps. For height axis y, half
            // height 0.5 and radius 0.5, local (2, 0.25, 0) gives the axis point (0, 0.25, 0) and
            // the surface point (0.5, 0.25, 0).
            seg[up] = std::clamp(local[up], -cap->getHalfHeight(), cap->getHalfHeight());
            btVector3 d = local - seg;
            return vec(t * (seg + d.normalized() * cap->getRadius()));
        }
        case ShapeKind::ConvexMesh: {
            btGjkEpaSolver2::sResults res;
            // A sphere of radius zero stands in for the point. The witness is already in world
            // space, so unlike the cases above it is not multiplied by t.
            btSphereShape point(0);
            if (btGjkEpaSolver2::Distance(static_cast<btConvexShape*>(c->shape), t, &point,
                                          btTransform(btQuaternion::getIdentity(), q), btVector3(1, 0, 0), res))
                return vec(res.witnesses[0]);
            return p;
        }
        // Concave shapes have no direct solution here and fall back to their bounds.
        default: return closestPointOnBox(id, p);
    }
}

// Returns whether the request could be applied, not whether something changed: ignoring an ignored
// pair again is still true.
bool World::ignorePair(ColliderId a, ColliderId b, bool ignore) {
    Impl& m = *impl_;
    Collider* ca = m.collider(a);
    Collider* cb = m.collider(b);
    if (!ca || !cb || !ca->inWorld || !cb->inWorld || a == b) return false;
    // Smaller id first, so (7,3) and (3,7) are the same entry {3,7}. Inserting at the lower bound
    // keeps the list sorted, which the binary search relies on.
    PairKey k{std::min(a, b), std::max(a, b)};
    auto it = std::lower_bound(m.ignored.begin(), m.ignored.end(), k);
    bool present = it != m.ignored.end() && *it == k;
    if (ignore && !present) m.ignored.insert(it, k);
    if (!ignore && present) m.ignored.erase(it);
    return true;
}

bool World::pairIgnored(ColliderId a, ColliderId b) const { return impl_->ignoredPair(a, b); }

}  // namespace engine::phys
