/*
 * Connects scene components to the physics world. Enabling a collider or body creates its world
 * entry or switches it back on, and sync() carries transform, shape, terrain and layer changes
 * into the world. A step then runs in a fixed order: sync, world step, poses written back to
 * transforms, pair events delivered as component calls. World ids index the component tables at id
 * - 1, and a component without an id has no world entry. Calls that depend on current poses sync
 * first, so they see transform writes made since the last step.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/mesh.h"
#include "engine/data/terrain_data.h"
#include "engine/physics/physics_settings.h"

namespace engine {

namespace {

phys::Pose worldPose(const Transform& t) { return phys::Pose{t.position(), t.rotation()}; }

// Exactly the same (the vector's own == allows a little).
bool physicsSyncSameScale(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Sizes use the absolute scale so that a mirrored object, with a negative scale on some axis, does
// not end up with negative extents or radii.
Vector3 absScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

void resetPhysics() {
    phys::resetSettings();
    PhysicsSystem::instance().reset();
}
ON_ENGINE_RESET(resetPhysics)

}  // namespace

PhysicsSystem& PhysicsSystem::instance() {
    // The lambda runs once, on the first call, so the system is registered a single time however
    // often instance() is used.
    static PhysicsSystem* system = [] {
        static PhysicsSystem s;
        registerSystem(s);
        return &s;
    }();
    return *system;
}

// Registered at start-up so the frame loop steps physics even before any collider exists.
static PhysicsSystem& physicsSystemRegistered = PhysicsSystem::instance();

PhysicsSystem::PhysicsSystem() {
    // At start-up, so every run records the same transform writes from its first frame on.
    consumer_ = Transform::registerChangeConsumer();
    changed_.reserve(256);
    scratch_.reserve(64);
    shapeDirty_.reserve(64);
    snapshots_.reserve(256);
    events_.reserve(256);
    rawHits.reserve(256);
    rawIds.reserve(256);
}

phys::World& PhysicsSystem::world() {
    if (!world_) world_ = std::make_unique<phys::World>();
    return *world_;
}

// Empties the tables along with the world, since their entries are indexed by that world's ids.
// Transform changes still waiting for this consumer are drained and dropped, so writes from before
// the reset are not replayed into the next world.
void PhysicsSystem::reset() {
    world_.reset();
    colliders_.clear();
    bodies_.clear();
    writeOrder_.clear();
    shapeDirty_.clear();
    terrains_.clear();
    events_.clear();
    layersSeenFrame_ = 0;
    if (consumer_ >= 0) Transform::drainChanges(consumer_, changed_);
    changed_.clear();
}

// Id 5 is slot 4. An id of 0 or past the end gives null, and so does the slot of a destroyed
// collider, so callers must check the result.
Collider* PhysicsSystem::colliderOf(phys::ColliderId id) const {
    return id >= 1 && id <= colliders_.size() ? colliders_[id - 1] : nullptr;
}

RigidBody* PhysicsSystem::bodyOf(phys::BodyId id) const {
    return id >= 1 && id <= bodies_.size() ? bodies_[id - 1] : nullptr;
}

// The centre takes the signed scale and the sizes the absolute one. With scale (-2, 1, 3) a box
// centre of (1, 0, 0) moves to (-2, 0, 0), on the mirrored side, while half extents of (0.5, 0.5,
// 0.5) become (1, 0.5, 1.5).
phys::ShapeDesc PhysicsSystem::worldScaledShape(const Collider& c) const {
    phys::ShapeDesc s = c.localShape();
    Vector3 k = absScale(c.transform());
    s.center = Vector3::scale(s.center, c.transform().lossyScale());
    switch (s.kind) {
        case phys::ShapeKind::Box: s.halfExtents = Vector3::scale(s.halfExtents, k); break;
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 2,
        // 3) becomes 1.5.
        case phys::ShapeKind::Sphere: s.radius *= std::max({k.x, k.y, k.z}); break;
        case phys::ShapeKind::Capsule: {
            // a is the scale along the capsule's axis, b and d the two across it. For axis 1,
            // scale (1, 3, 2), height 2 and radius 0.5, the height becomes 6 and the radius 0.5 *
            // max(2, 1) = 1.
            float a = k[s.axis], b = k[(s.axis + 1) % 3], d = k[(s.axis + 2) % 3];
            s.radius *= std::max(b, d);
            s.height *= a;
            break;
        }
        default: s.meshScale = Vector3::scale(s.meshScale, k); break;
    }
    return s;
}

namespace {
// The collider as a character mover, or null (a type check that costs no dynamic_cast).
CharacterMover* physicsMoverOf(Collider& c) {
    return c.type().isA(CharacterMover::staticType()) ? static_cast<CharacterMover*>(&c) : nullptr;
}

// Frame pose of a collider relative to a body's object (null: in world).
phys::Pose bodyRelativePose(const Collider& c, const RigidBody* rb) {
    phys::Pose p = worldPose(c.transform());
    if (!rb) return p;
    const Transform& bt = rb->transform();
    // Undoes the body's position and rotation but not its scale, so the offset stays in world
    // units. An unrotated body at (10, 0, 0) with a collider at (12, 0, 0) gives (2, 0, 0).
    Quaternion inv = Quaternion::inverse(bt.rotation());
    p.position = inv * (p.position - bt.position());
    p.rotation = inv * p.rotation;
    return p;
}
}  // namespace

// Frame pose of a collider: relative to its body's object, or in world when static.
void PhysicsSystem::applyPose(Collider& c) {
    phys::World& w = world();
    // A mover takes its position alone and is not placed relative to a body; the rotation of its
    // object is not passed on.
    if (physicsMoverOf(c)) {
        w.teleportMover(c.id_, c.transform().position());
        return;
    }
    w.setColliderPose(c.id_, bodyRelativePose(c, bodyOf(w.attachedBody(c.id_))));
}

// Serves both first use and later calls. Without an id it creates the world entry; with one it
// switches the existing entry on. The search for a body runs either way, which is why
// rebindColliders() can call this again on colliders that are already enabled.
void PhysicsSystem::colliderEnabled(Collider& c) {
    phys::World& w = world();
    if (c.id_ == phys::kNone) {
        if (auto* m = physicsMoverOf(c)) {
            phys::MoverDesc d;
            // The mover's height follows the y scale and its radius the larger of x and z. sync()
            // repeats this formula when the shape changes, so the two places must stay alike.
            Vector3 k = absScale(c.transform());
            d.height = m->height_ * k.y;
            d.radius = m->radius_ * std::max(k.x, k.z);
            d.center = Vector3::scale(m->center_, c.transform().lossyScale());
            d.slopeLimit = m->slopeLimit;
            d.stepOffset = m->stepOffset;
            d.skinWidth = m->skinWidth;
            d.minMoveDistance = m->minMoveDistance;
            d.layer = c.object().layer();
            d.user = &c;
            c.id_ = w.createMover(d, c.transform().position());
            c.shapeScale_ = c.transform().lossyScale();
        } else {
            phys::ColliderDesc d;
            d.shape = worldScaledShape(c);
            d.layer = c.object().layer();
            d.trigger = c.trigger_;
            d.material = c.material_;
            // The collider starts in world space. If a body is found below, attach() replaces this
            // with a pose relative to that body.
            d.pose = worldPose(c.transform());
            d.user = &c;
            // This reports the combination but does not refuse it: the collider is still created.
            if (d.shape.kind == phys::ShapeKind::Mesh) {
                RigidBody* rb = c.object().findInParents<RigidBody>();
                if (rb && !rb->isKinematic()) reportEngineError(c.object().path() + ": a non-convex mesh collider on a dynamic body");
            }
            c.id_ = w.createCollider(d);
            // Remembers the scale already worked into the shape. sync() compares against it to
            // decide whether the shape must be computed again.
            c.shapeScale_ = c.transform().lossyScale();
        }
        // Grows the table to reach the new id and fills any gap with null, so colliderOf() can
        // look up an id in between without finding garbage.
        if (colliders_.size() < c.id_) colliders_.resize(c.id_, nullptr);
        colliders_[c.id_ - 1] = &c;
        if (auto* t = dynamic_cast<TerrainCollider*>(&c)) terrains_.push_back(t);
    } else {
        w.setColliderEnabled(c.id_, true);
    }
    // Attach to the nearest enabled body on this object or above.
    if (!physicsMoverOf(c)) {
        RigidBody* rb = nullptr;
        for (SceneObject* o = &c.object(); o; o = o->transform().parentObject()) {
            RigidBody* candidate = o->find<RigidBody>();
            // A body that is disabled or has no world entry is passed over and the walk goes on
            // upwards, so a collider can belong to a body further up. If none is found the target
            // is kNone and the collider is static.
            if (candidate && candidate->id_ != phys::kNone && candidate->isActiveAndEnabled()) {
                rb = candidate;
                break;
            }
        }
        phys::BodyId target = rb ? rb->id_ : phys::kNone;
        // Attaching is skipped when the collider already hangs on the right body, so a repeated
        // call does not attach it again.
        if (w.attachedBody(c.id_) != target) w.attach(c.id_, target, bodyRelativePose(c, rb));
    }
    w.setLayer(c.id_, c.object().layer());
}

// The id and the table slot are kept, so enabling again finds the same world entry. Testing world_
// directly avoids creating a world just to switch something off.
void PhysicsSystem::colliderDisabled(Collider& c) {
    if (c.id_ != phys::kNone && world_) world_->setColliderEnabled(c.id_, false);
}

// Takes the collider out of the lists that sync() walks, because those hold raw pointers and are
// followed without a check. Clearing the id at the end makes a later colliderEnabled() create a
// new entry, which MeshCollider::setMesh() relies on.
void PhysicsSystem::colliderDestroyed(Collider& c) {
    if (c.id_ == phys::kNone) return;
    if (world_) world_->destroyCollider(c.id_);
    if (Collider*& slot = colliders_[c.id_ - 1]; slot == &c) slot = nullptr;
    shapeDirty_.erase(std::remove(shapeDirty_.begin(), shapeDirty_.end(), &c), shapeDirty_.end());
    terrains_.erase(std::remove(terrains_.begin(), terrains_.end(), &c), terrains_.end());
    c.shapeDirty_ = false;
    c.id_ = phys::kNone;
}

// The flag keeps a collider in the list once, so several changes before the next sync cost one
// shape update.
void PhysicsSystem::shapeChanged(Collider& c) {
    if (c.shapeDirty_) return;
    c.shapeDirty_ = true;
    shapeDirty_.push_back(&c);
}

// Runs the enabled colliders under root through colliderEnabled() to choose their body again. It
// fills scratch_, which sync() also uses while looping, so it must not be called from inside that
// loop.
void PhysicsSystem::rebindColliders(SceneObject& root) {
    scratch_.clear();
    root.findAllInChildren<Collider>(scratch_, false);
    for (Collider* c : scratch_)
        if (c->id_ != phys::kNone && c->isActiveAndEnabled()) colliderEnabled(*c);
}

void PhysicsSystem::bodyEnabled(RigidBody& b) {
    phys::World& w = world();
    if (b.id_ == phys::kNone) {
        b.id_ = w.createBody(b.desc_, worldPose(b.transform()));
        if (bodies_.size() < b.id_) bodies_.resize(b.id_, nullptr);
        bodies_[b.id_ - 1] = &b;
    } else {
        // The transform may have moved while the body was off, so the body is placed there before
        // it becomes active.
        w.teleportBody(b.id_, worldPose(b.transform()));
        w.setBodyActive(b.id_, true);
    }
    b.moved_ = false;  // it starts where its transform is
    // Depth is the number of ancestors: 0 for a root object, 2 for a grandchild. writeBack() sorts
    // by it.
    b.depth_ = 0;
    for (Transform* t = b.transform().parent(); t; t = t->parent()) ++b.depth_;
    writeOrder_.push_back(&b);
    writeOrderDirty_ = true;
    // Done after the body has its id, because the search in colliderEnabled() skips bodies without
    // one.
    rebindColliders(b.object());
}

// writeBack() follows writeOrder_ without checking for disabled bodies, so the entry has to go
// here. Removing it leaves the others in order, so no new sort is needed.
void PhysicsSystem::bodyDisabled(RigidBody& b) {
    if (b.id_ == phys::kNone || !world_) return;
    world_->setBodyActive(b.id_, false);
    writeOrder_.erase(std::remove(writeOrder_.begin(), writeOrder_.end(), &b), writeOrder_.end());
}

void PhysicsSystem::bodyDestroyed(RigidBody& b) {
    if (b.id_ == phys::kNone) return;
    writeOrder_.erase(std::remove(writeOrder_.begin(), writeOrder_.end(), &b), writeOrder_.end());
    if (world_) world_->destroyBody(b.id_);
    bodies_[b.id_ - 1] = nullptr;
    b.id_ = phys::kNone;
}

// Transforms and terrains are handled before the shape list because both can add to it, and their
// new shapes then reach the world in this same call. Changes are drained as they are read, so a
// second call with nothing written in between has little to do.
void PhysicsSystem::sync() {
    phys::World& w = world();
    Transform::drainChanges(consumer_, changed_);
    for (Transform* t : changed_) {
        SceneObject& o = t->object();
        if (RigidBody* rb = o.find<RigidBody>(); rb && rb->id_ != phys::kNone && rb->isActiveAndEnabled())
            w.teleportBody(rb->id_, worldPose(*t));
        scratch_.clear();
        o.findAll<Collider>(scratch_);
        for (Collider* c : scratch_) {
            if (c->id_ == phys::kNone) continue;
            applyPose(*c);
            // A move or turn alone needs just the new pose. The shape is queued when the scale
            // differs from the one it was built with.
            if (!physicsSyncSameScale(c->transform().lossyScale(), c->shapeScale_)) shapeChanged(*c);
        }
    }
    for (TerrainCollider* t : terrains_)
        if (t->data_ && t->data_->changeCount() != t->seenChanges_) {
            t->refreshHeights();
            shapeChanged(*t);
        }
    for (Collider* c : shapeDirty_) {
        // Cleared before the id check so that the collider can be queued again later, even if this
        // pass skips it.
        c->shapeDirty_ = false;
        if (c->id_ == phys::kNone) continue;
        c->shapeScale_ = c->transform().lossyScale();
        if (auto* m = physicsMoverOf(*c)) {
            Vector3 k = absScale(c->transform());
            w.setMoverShape(c->id_, m->height_ * k.y, m->radius_ * std::max(k.x, k.z),
                            Vector3::scale(m->center_, c->transform().lossyScale()));
            w.setMoverParams(c->id_, m->slopeLimit, m->stepOffset, m->skinWidth, m->minMoveDistance);
        } else {
            w.setShape(c->id_, worldScaledShape(*c));
        }
    }
    shapeDirty_.clear();
    // A collider's layer is its object's: looked at before every step and once per frame for
    // queries, so a frame of many queries does not scan every collider each time.
    if (!stepping_ && layersSeenFrame_ == frameCount() + 1) return;
    // Storing the frame count plus one keeps frame 0 apart from the 0 that reset() leaves: a scan
    // in frame 0 stores 1, and after a reset the next sync scans again.
    layersSeenFrame_ = frameCount() + 1;
    for (Collider* c : colliders_)
        if (c && c->id_ != phys::kNone && w.layer(c->id_) != c->object().layer()) w.setLayer(c->id_, c->object().layer());
}

// The order matters. Transform writes must be in the world before it steps, and the new poses must
// be in the transforms before dispatch(), so that hooks read positions that match the contacts
// they are told about. stepping_ forces the layer scan even if a query already did it this frame.
void PhysicsSystem::physicsStep(float dt) {
    phys::World& w = world();
    stepping_ = true;
    sync();
    stepping_ = false;
    w.step(dt);
    writeBack();
    dispatch();
}

// Setting a parent's transform carries its children along, so a child body written before its
// parent would be dragged off its own pose.
void PhysicsSystem::writeBack() {
    if (writeOrderDirty_) {
        // Parents before children, keeping the enable order otherwise. An insertion sort: the list
        // is nearly sorted (a body enabled or disabled since), and it needs no buffer, so bodies
        // switched on and off in play allocate nothing here.
        for (std::size_t i = 1; i < writeOrder_.size(); ++i) {
            RigidBody* moving = writeOrder_[i];
            std::size_t j = i;
            // Depths 0, 2, 1 become 0, 1, 2: the last entry is held in moving while the 2 shifts
            // right. The strict comparison leaves bodies of equal depth in their order.
            for (; j > 0 && writeOrder_[j - 1]->depth_ > moving->depth_; --j) writeOrder_[j] = writeOrder_[j - 1];
            writeOrder_[j] = moving;
        }
        writeOrderDirty_ = false;
    }
    phys::World& w = *world_;
    // The poses written below come from the world, so they are made in the scope of this system's
    // own consumer and need no trip back through sync().
    Transform::ConsumerWriteScope own(consumer_);
    for (RigidBody* b : writeOrder_) {
        // A kinematic body reaches its transform only after a move of its own: it keeps the
        // implied velocity (no teleport back), and what it carries follows into the world at the
        // next sync.
        const bool moved = b->moved_;
        b->moved_ = false;
        // A sleeping dynamic body has not moved, so its transform is left alone.
        if (b->desc_.kinematic ? !moved : w.sleeping(b->id_)) continue;
        phys::Pose p = w.bodyPose(b->id_);
        b->transform().setPositionAndRotation(p.position, p.rotation);
        if (b->desc_.kinematic) b->transform().markChildrenMoved();
    }
}

namespace {

// The object and body object of one side; calls go to both when they differ.
void deliver(Collider& self, Collider& other, const phys::PairEvent& e, bool selfIsA) {
    // The trigger flag and the phase pick one of six hooks, and the same hook is used for each
    // component reached below.
    Hook hook;
    if (e.trigger)
        hook = e.phase == phys::PairPhase::Enter ? Hook::TriggerEnter
               : e.phase == phys::PairPhase::Stay ? Hook::TriggerStay
                                                  : Hook::TriggerExit;
    else
        hook = e.phase == phys::PairPhase::Enter ? Hook::CollisionEnter
               : e.phase == phys::PairPhase::Stay ? Hook::CollisionStay
                                                  : Hook::CollisionExit;
    Collision col;
    // Trigger hooks receive just the other collider, so the collision data is filled for contacts
    // alone.
    if (!e.trigger) {
        col.collider = &other;
        col.object = &other.object();
        col.layer = other.object().layer();
        col.trigger = other.isTrigger();
        col.rigidbody = other.attachedRigidbody();
        // The event holds its vectors as side A sees them, so they are negated for side B. A
        // normal of (0, 1, 0) for A is (0, -1, 0) for B.
        float sign = selfIsA ? 1.0f : -1.0f;
        col.relativeVelocity = e.relativeVelocity * sign;
        col.impulse = e.impulse * sign;
        col.contactCount = e.contactCount;
        for (int i = 0; i < e.contactCount; ++i) {
            col.contacts[i].point = e.contacts[i].point;
            col.contacts[i].normal = e.contacts[i].normal * sign;
            col.contacts[i].separation = e.contacts[i].separation;
            col.contacts[i].thisCollider = &self;
            col.contacts[i].otherCollider = &other;
        }
    }
    // A collider on a child of the body's object reaches two objects, its own first and then the
    // body's. When both are the same object the second slot stays null, so no component is called
    // twice.
    SceneObject* targets[2] = {&self.object(), nullptr};
    if (RigidBody* rb = self.attachedRigidbody(); rb && &rb->object() != &self.object()) targets[1] = &rb->object();
    // A hook may destroy the other collider. The reference is tested before each call, and
    // delivery stops once it is empty, because other and the pointers in col would no longer be
    // valid.
    Ref<Collider> otherRef(&other);
    for (SceneObject* o : targets) {
        if (!o || !o->activeInHierarchy()) continue;
        // The count is read again on each pass, since a hook can add or remove components.
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->componentAt(i);
            if (!c.hasHook(hook) || c.isDestroyMarked()) continue;
            if (!otherRef) return;
            guardedCall(c, "physics call", [&] {
                switch (hook) {
                    case Hook::TriggerEnter: c.onTriggerEnter(other); break;
                    case Hook::TriggerStay: c.onTriggerStay(other); break;
                    case Hook::TriggerExit: c.onTriggerExit(other); break;
                    case Hook::CollisionEnter: c.onCollisionEnter(col); break;
                    case Hook::CollisionStay: c.onCollisionStay(col); break;
                    default: c.onCollisionExit(col); break;
                }
            });
        }
    }
}

}  // namespace

// Hooks can change the world, so the loop works on a copy of the events. The serials and layers of
// both sides are recorded before the first hook runs, giving later events something to compare
// with.
void PhysicsSystem::dispatch() {
    phys::World& w = *world_;
    events_.assign(w.events().begin(), w.events().end());
    snapshots_.clear();
    for (const phys::PairEvent& e : events_) {
        Collider* a = colliderOf(e.a);
        // A side without a collider is recorded with layer -1, which no real layer equals, so a
        // collider that appears there during the calls counts as changed.
        Collider* b = colliderOf(e.b);
        snapshots_.push_back(Snapshot{w.serial(e.a), w.serial(e.b), a ? a->object().layer() : -1,
                                      b ? b->object().layer() : -1});
    }
    for (size_t i = 0; i < events_.size(); ++i) {
        const phys::PairEvent& e = events_[i];
        const Snapshot& s = snapshots_[i];
        // Both sides, lower id first; a side that left the world, was destroyed or re-layered
        // by an earlier call of this step gets no further calls.
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side, because the hooks of the first side may have
            // destroyed either collider.
            Collider* a = colliderOf(e.a);
            Collider* b = colliderOf(e.b);
            if (!a || !b) break;
            bool changed = w.serial(e.a) != s.serialA || w.serial(e.b) != s.serialB || a->isDestroyMarked() ||
                           b->isDestroyMarked() || a->object().layer() != s.layerA || b->object().layer() != s.layerB;
            if (e.phase != phys::PairPhase::Exit && changed) break;
            // An Exit still goes out after a change of serial or layer, so scripts that saw the
            // Enter can finish what they began. A side marked for destruction does stop it.
            if (e.phase == phys::PairPhase::Exit && (a->isDestroyMarked() || b->isDestroyMarked())) break;
            if (side == 0)
                deliver(*a, *b, e, true);
            else
                deliver(*b, *a, e, false);
        }
    }
}

// The geometry is filled in even when the id no longer leads to a collider; the references then
// stay empty.
Hit PhysicsSystem::toHit(const phys::RawHit& raw) const {
    Hit h;
    h.point = raw.point;
    h.normal = raw.normal;
    h.distance = raw.distance;
    h.triangleIndex = raw.triangle;
    if (Collider* c = colliderOf(raw.collider)) {
        h.collider = Ref<Collider>(c);
        h.rigidbody = Ref<RigidBody>(c->attachedRigidbody());
        h.object = Ref<SceneObject>(&c->object());
        h.transform = Ref<Transform>(&c->transform());
    }
    return h;
}

// ------------------------------------------------------------------ components

Collider::Collider(const Collider& other)
    : Component(other), trigger_(other.trigger_), material_(other.material_) {}

void Collider::onEnable() { PhysicsSystem::instance().colliderEnabled(*this); }
void Collider::onDisable() { PhysicsSystem::instance().colliderDisabled(*this); }
void Collider::onDestroy() { PhysicsSystem::instance().colliderDestroyed(*this); }

void Collider::shapeChanged() {
    if (id_ != phys::kNone) PhysicsSystem::instance().shapeChanged(*this);
}

// Without a world entry the value is just stored, and colliderEnabled() reads it when it creates
// the collider. setMaterial() works the same way.
void Collider::setTrigger(bool trigger) {
    trigger_ = trigger;
    if (id_ != phys::kNone) PhysicsSystem::instance().world().setTrigger(id_, trigger);
}

void Collider::setMaterial(const PhysicMaterial& m) {
    material_ = m;
    if (id_ != phys::kNone) PhysicsSystem::instance().world().setMaterial(id_, m);
}

// The world is asked which body the collider hangs on, so the answer is what colliderEnabled()
// last attached, not a new search through the parents.
RigidBody* Collider::attachedRigidbody() const {
    if (id_ == phys::kNone) return nullptr;
    PhysicsSystem& s = PhysicsSystem::instance();
    return s.bodyOf(s.world().attachedBody(id_));
}

// A collider with no world entry returns default bounds. Otherwise the sync comes first, so a move
// made earlier in this frame is counted.
Bounds Collider::bounds() const {
    Bounds b;
    if (id_ == phys::kNone) return b;
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    phys::Aabb a = s.world().bounds(id_);
    b.setMinMax(a.min, a.max);
    return b;
}

// Without a world entry the point itself is returned, which a caller sees as distance zero.
Vector3 Collider::closestPoint(Vector3 p) const {
    if (id_ == phys::kNone) return p;
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    return s.world().closestPoint(id_, p);
}

Vector3 Collider::closestPointOnBox(Vector3 p) const {
    if (id_ == phys::kNone) return p;
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    return s.world().closestPointOnBox(id_, p);
}

// Local shapes leave out the object's scale, which worldScaledShape() applies afterwards. A size
// of (1, 2, 1) gives half extents of (0.5, 1, 0.5).
phys::ShapeDesc BoxCollider::localShape() const {
    phys::ShapeDesc s;
    s.kind = phys::ShapeKind::Box;
    s.center = center_;
    s.halfExtents = size_ * 0.5f;
    return s;
}

phys::ShapeDesc SphereCollider::localShape() const {
    phys::ShapeDesc s;
    s.kind = phys::ShapeKind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

phys::ShapeDesc CapsuleCollider::localShape() const {
    phys::ShapeDesc s;
    s.kind = phys::ShapeKind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    // The axis is used as an index into the scale, so it is held to 0, 1 or 2; a direction of 5
    // becomes 2.
    s.axis = std::clamp(direction_, 0, 2);
    return s;
}

// Goes through setMesh() instead of copying source_, because source_ points into the index buffer
// of its own collider and a copied one would point into the other object's.
MeshCollider::MeshCollider(const MeshCollider& o) : Collider(o), convex_(o.convex_) { setMesh(o.mesh_); }

// Indices are copied but vertices are not: source_ points straight at the mesh's vertex array. The
// mesh must therefore outlive its use here, and setMesh() must be called again if that array is
// reallocated.
void MeshCollider::setMesh(const Mesh* mesh) {
    mesh_ = mesh;
    indices_.clear();
    source_ = {};
    if (mesh) {
        indices_.reserve(mesh->triangles.size());
        bool flip = mesh->winding == Mesh::Winding::CounterClockwise;
        // Counter-clockwise meshes have their last two corners swapped, so triangle 0, 1, 2 is
        // stored as 0, 2, 1. Leftover indices that do not fill a triangle are dropped: 7 indices
        // give two triangles.
        for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
            indices_.push_back(std::uint32_t(mesh->triangles[i]));
            indices_.push_back(std::uint32_t(mesh->triangles[flip ? i + 2 : i + 1]));
            indices_.push_back(std::uint32_t(mesh->triangles[flip ? i + 1 : i + 2]));
        }
        source_ = phys::MeshSource{mesh->vertices.data(), int(mesh->vertices.size()), indices_.data(),
                                   int(indices_.size())};
    }
    if (id_ != phys::kNone) {
        // A different mesh is a different shape: rebuild the collider.
        PhysicsSystem& s = PhysicsSystem::instance();
        bool on = isActiveAndEnabled();
        // Destroying clears the id, so the enable that follows creates a new entry from the new
        // mesh. A collider that is not active stays without an entry until it is next enabled.
        s.colliderDestroyed(*this);
        if (on) s.colliderEnabled(*this);
    }
}

void MeshCollider::setConvex(bool on) {
    if (convex_ == on) return;
    convex_ = on;
    // The convex flag decides the shape kind in localShape(), so setting the same mesh again is
    // what rebuilds the collider with the new kind.
    setMesh(mesh_);
}

phys::ShapeDesc MeshCollider::localShape() const {
    phys::ShapeDesc s;
    s.kind = convex_ ? phys::ShapeKind::ConvexMesh : phys::ShapeKind::Mesh;
    s.mesh = mesh_ ? &source_ : nullptr;
    return s;
}

TerrainCollider::TerrainCollider(const TerrainCollider& o) : Collider(o) { setData(o.data_); }

void TerrainCollider::setData(const TerrainData* data) {
    data_ = data;
    seenChanges_ = ~0ull;
    refreshHeights();
    shapeChanged();
}

// Heights are multiplied by the terrain's y size: 0.5 with a size of 100 becomes 50. source_ is
// set last because resizing heights_ can move the buffer it points to.
void TerrainCollider::refreshHeights() {
    if (!data_) {
        source_ = {};
        return;
    }
    seenChanges_ = data_->changeCount();
    const std::vector<float>& h = data_->heights();
    heights_.resize(h.size());
    float scale = data_->size().y;
    for (std::size_t i = 0; i < h.size(); ++i) heights_[i] = h[i] * scale;
    source_ = phys::HeightSource{heights_.data(), data_->resolution(), data_->resolution(), data_->size()};
}

phys::ShapeDesc TerrainCollider::localShape() const {
    phys::ShapeDesc s;
    s.kind = phys::ShapeKind::Terrain;
    s.terrain = data_ ? &source_ : nullptr;
    return s;
}

// Syncs first so the mover starts from its current transform, then lets the world resolve the
// motion. A mover that is disabled or has no world entry returns None and stays where it is.
std::uint8_t CharacterMover::move(Vector3 displacement) {
    if (id_ == phys::kNone || !isActiveAndEnabled()) return None;
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    phys::World& w = s.world();
    Vector3 before = w.moverPosition(id_);
    std::uint8_t result = w.move(id_, displacement);
    // A displacement shorter than the minimum returns its result but keeps the sides, grounded
    // state and velocity of the last full move.
    if ((displacement).magnitude() < minMoveDistance) return result;
    Vector3 after = w.moverPosition(id_);
    sides_ = result;
    grounded_ = (result & phys::SideBelow) != 0;
    float dt = frameTime();
    // Velocity comes from the distance really covered, so motion blocked by a wall does not count:
    // 0.1 units in 0.02 seconds is 5 per second. A frame time of zero gives zero instead of a
    // division by zero.
    velocity_ = dt > 0 ? (after - before) * (1.0f / dt) : Vector3{};
    transform().setPosition(after);  // the next sync finds the mover already there
    return result;
}

// The settings are copied but not the id, so the copy gets a body of its own when it is enabled.
RigidBody::RigidBody(const RigidBody& other) : Component(other), interpolate(other.interpolate), desc_(other.desc_) {}

void RigidBody::onEnable() { PhysicsSystem::instance().bodyEnabled(*this); }
void RigidBody::onDisable() { PhysicsSystem::instance().bodyDisabled(*this); }
void RigidBody::onDestroy() {
    PhysicsSystem& s = PhysicsSystem::instance();
    // The body must lose its id first. The colliders then skip it in their search and attach to
    // the next enabled body above, or become static.
    s.bodyDestroyed(*this);
    s.rebindColliders(object());
}

// Setters store the value in desc_ and use this to pass it on if the body exists. Otherwise
// bodyEnabled() hands the stored desc_ to the world at creation.
#define BODY_WORLD(call)                                     \
    do {                                                     \
        if (id_ != phys::kNone) PhysicsSystem::instance().world().call; \
    } while (0)

// Zero and negative masses become 1e-7, which keeps the inverse of the mass finite.
void RigidBody::setMass(float m) { desc_.mass = std::max(m, 1e-7f); BODY_WORLD(setMass(id_, desc_.mass)); }
void RigidBody::setDrag(float d) { desc_.drag = std::max(0.0f, d); BODY_WORLD(setDrag(id_, desc_.drag, desc_.angularDrag)); }
void RigidBody::setAngularDrag(float d) {
    desc_.angularDrag = std::max(0.0f, d);
    BODY_WORLD(setDrag(id_, desc_.drag, desc_.angularDrag));
}
void RigidBody::setUseGravity(bool on) { desc_.useGravity = on; BODY_WORLD(setUseGravity(id_, on)); }
void RigidBody::setKinematic(bool on) {
    if (desc_.kinematic == on) return;
    desc_.kinematic = on;
    if (id_ == phys::kNone) return;
    PhysicsSystem& s = PhysicsSystem::instance();
    // Transform writes still waiting are applied while the body is in its old mode, before the
    // switch.
    s.sync();
    s.world().setKinematic(id_, on);
}
void RigidBody::setConstraints(std::uint8_t bits) { desc_.constraints = bits; BODY_WORLD(setConstraints(id_, bits)); }
void RigidBody::setMaxSpin(float w) { desc_.maxSpin = std::max(0.0f, w); BODY_WORLD(setMaxSpin(id_, desc_.maxSpin)); }
void RigidBody::setContinuous(bool on) { desc_.continuous = on; BODY_WORLD(setContinuous(id_, on)); }
// Giving a centre turns the automatic one off until resetCenterOfMass() is called.
void RigidBody::setCenterOfMass(Vector3 local) {
    desc_.autoCenterOfMass = false;
    desc_.centerOfMass = local;
    BODY_WORLD(setCenterOfMass(id_, false, local));
}
void RigidBody::resetCenterOfMass() {
    desc_.autoCenterOfMass = true;
    BODY_WORLD(setCenterOfMass(id_, true, {}));
}
Vector3 RigidBody::worldCenterOfMass() const {
    return id_ ? PhysicsSystem::instance().world().worldCenterOfMass(id_) : transform().position();
}
Vector3 RigidBody::velocity() const { return id_ ? PhysicsSystem::instance().world().velocity(id_) : Vector3{}; }
// Velocity is not part of desc_, so setting it on a body without a world entry has no effect. The
// same holds for spin, pushes and twists.
void RigidBody::setVelocity(Vector3 v) { BODY_WORLD(setVelocity(id_, v)); }
Vector3 RigidBody::spin() const { return id_ ? PhysicsSystem::instance().world().spin(id_) : Vector3{}; }
void RigidBody::setSpin(Vector3 w) { BODY_WORLD(setSpin(id_, w)); }
Vector3 RigidBody::position() const {
    if (!id_) return transform().position();
    PhysicsSystem::instance().sync();
    return PhysicsSystem::instance().world().bodyPose(id_).position;
}
Quaternion RigidBody::rotation() const {
    if (!id_) return transform().rotation();
    PhysicsSystem::instance().sync();
    return PhysicsSystem::instance().world().bodyPose(id_).rotation;
}
// The sync comes first because an older transform write left waiting would be applied later and
// teleport the body away from this target. For a kinematic body, moved_ tells the next writeBack()
// to copy the pose to the transform.
void RigidBody::moveTo(Vector3 p) {
    if (!id_) return;
    PhysicsSystem::instance().sync();
    PhysicsSystem::instance().world().moveBodyTo(id_, p);
    if (desc_.kinematic) moved_ = true;
}
void RigidBody::turnTo(Quaternion q) {
    if (!id_) return;
    PhysicsSystem::instance().sync();
    PhysicsSystem::instance().world().turnBodyTo(id_, q);
    if (desc_.kinematic) moved_ = true;
}
bool RigidBody::sleeping() const { return id_ && PhysicsSystem::instance().world().sleeping(id_); }
void RigidBody::sleep() { BODY_WORLD(sleep(id_)); }
void RigidBody::wake() { BODY_WORLD(wake(id_)); }
void RigidBody::push(Vector3 v, ForceKind kind) { BODY_WORLD(push(id_, v, kind)); }
// Turns the vector from the body's axes into world axes; rotation() syncs on the way, so the
// current orientation is used.
void RigidBody::pushLocal(Vector3 v, ForceKind kind) { push(rotation() * v, kind); }
void RigidBody::twist(Vector3 t, ForceKind kind) { BODY_WORLD(twist(id_, t, kind)); }
void RigidBody::twistLocal(Vector3 t, ForceKind kind) { twist(rotation() * t, kind); }
// The effect depends on where the point lies relative to the body, so the pose has to be current.
// push() has no such need and skips the sync.
void RigidBody::pushAt(Vector3 v, Vector3 point, ForceKind kind) {
    if (!id_) return;
    PhysicsSystem::instance().sync();
    PhysicsSystem::instance().world().pushAt(id_, v, point, kind);
}
void RigidBody::explode(float force, Vector3 centre, float radius, float upwardsModifier, ForceKind kind) {
    if (!id_) return;
    PhysicsSystem::instance().sync();
    PhysicsSystem::instance().world().explode(id_, force, centre, radius, upwardsModifier, kind);
}
#undef BODY_WORLD

// Joints

Joint::Joint(const Joint& o) : Component(o), connected_(o.connected_), wanted_(o.wanted_) {}

// An empty reference is allowed and joins the body to kNone instead of another body. That is why
// wanted_ is kept apart from connected_: it tells such a joint from one that was disconnected.
void Joint::connect(Ref<RigidBody> body) {
    connected_ = body;
    wanted_ = true;
    build();
}

void Joint::disconnect() {
    wanted_ = false;
    connected_ = nullptr;
    removeJoint();
}

bool Joint::active() const { return id_ != phys::kNone && PhysicsSystem::instance().world().jointActive(id_); }

void Joint::onEnable() { build(); }
void Joint::onDisable() { removeJoint(); }
void Joint::onDestroy() { removeJoint(); }

// Can be called repeatedly, since clearing the id makes a second call do nothing.
void Joint::removeJoint() {
    if (id_ != phys::kNone) PhysicsSystem::instance().world().destroyJoint(id_);
    id_ = phys::kNone;
}

// A joint exists while it has been asked for, is active, and sits on an object whose body has a
// world entry. own is set even when the result is false.
bool Joint::wantedNow(RigidBody*& own) const {
    own = object().find<RigidBody>();
    return wanted_ && isActiveAndEnabled() && own && own->physicsId() != phys::kNone;
}

DistanceSpring::DistanceSpring(const DistanceSpring& o)
    : Joint(o), anchor(o.anchor), connectedAnchor(o.connectedAnchor), autoConnectedAnchor(o.autoConnectedAnchor),
      spring(o.spring), damper(o.damper), minDistance(o.minDistance), maxDistance(o.maxDistance) {}

// A spring already in the world takes the new values in place.
void DistanceSpring::build() {
    RigidBody* own = nullptr;
    if (!wantedNow(own)) return removeJoint();
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    phys::World::SpringDesc d;
    d.body = own->physicsId();
    RigidBody* other = connected_.get();
    d.connected = other ? other->physicsId() : phys::kNone;
    d.anchor = anchor;
    d.connectedAnchor = connectedAnchor;
    d.autoConnectedAnchor = autoConnectedAnchor;
    d.spring = spring;
    d.damper = damper;
    d.minDistance = minDistance;
    d.maxDistance = maxDistance;
    // Keeping the id means that a rebuild updates the existing spring instead of replacing it,
    // unlike the other two joint types, which remove and create.
    if (id_ == phys::kNone)
        id_ = s.world().createSpring(d);
    else
        s.world().setSpring(id_, d);
}

ConeTwistJoint::ConeTwistJoint(const ConeTwistJoint& o)
    : Joint(o), anchor(o.anchor), twistAxis(o.twistAxis), swingAxis(o.swingAxis), lowTwist(o.lowTwist),
      highTwist(o.highTwist), swing1(o.swing1), swing2(o.swing2) {}

void ConeTwistJoint::build() {
    removeJoint();
    RigidBody* own = nullptr;
    if (!wantedNow(own)) return;
    PhysicsSystem& s = PhysicsSystem::instance();
    // The bodies are brought to their current transforms before the joint is created between them.
    s.sync();
    phys::World::ConeTwistDesc d;
    d.body = own->physicsId();
    d.connected = connected_ ? connected_->physicsId() : phys::kNone;
    d.anchor = anchor;
    d.twistAxis = twistAxis;
    d.swingAxis = swingAxis;
    d.lowTwist = lowTwist;
    d.highTwist = highTwist;
    d.swing1 = swing1;
    d.swing2 = swing2;
    id_ = s.world().createConeTwist(d);
}

WeldJoint::WeldJoint(const WeldJoint& o) : Joint(o) {}

void WeldJoint::build() {
    removeJoint();
    RigidBody* own = nullptr;
    if (!wantedNow(own)) return;
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    id_ = s.world().createWeld(own->physicsId(), connected_ ? connected_->physicsId() : phys::kNone);
}

// Ragdoll

void Ragdoll::setKinematic(SceneObject& root, bool kinematic) {
    std::vector<RigidBody*> bodies;
    root.findAllInChildren<RigidBody>(bodies, true);
    PhysicsSystem::instance().sync();
    for (RigidBody* b : bodies) {
        b->setKinematic(kinematic);
        if (!kinematic && b->physicsId()) {
            b->setVelocity({});
            b->setSpin({});
        }
    }
}

}  // namespace engine
