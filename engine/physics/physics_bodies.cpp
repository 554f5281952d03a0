// phys::World: rigid bodies, their mass, motion, sleep and forces.
#include <cmath>
#include <limits>

#include "engine/physics/world_impl.h"

namespace engine::phys {

// Ids are slot numbers plus one. destroyBody empties a slot without erasing it, so ids are not
// reused: after bodies 1 to 3, destroying 2 leaves a gap and the next body gets 4.
BodyId World::createBody(const BodyDesc& desc, const Pose& objectPose) {
    Impl& m = *impl_;
    auto b = std::make_unique<Body>();
    b->id = BodyId(m.bodies.size() + 1);
    b->desc = desc;
    // Bullet reads mass 0 as a body that forces cannot move, which is what a kinematic one needs;
    // desc.mass keeps the real value for a later switch to dynamic. With no motion state, poses
    // are read from and written to the rigid body directly.
    btRigidBody::btRigidBodyConstructionInfo info(desc.kinematic ? 0 : desc.mass, nullptr, &b->compound);
    info.m_startWorldTransform = bt(objectPose);
    // Bullet's own damping stays at zero; the drag values live in the desc, where setDrag writes
    // them.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_friction = 0.6f;
    b->rigid = std::make_unique<btRigidBody>(info);
    b->rigid->setUserIndex(KindBody);
    // Leads from a Bullet object back to its Body. The Body is on the heap, so the pointer stays
    // valid when the vector grows.
    b->rigid->setUserPointer(b.get());
    Body& ref = *b;
    m.bodies.push_back(std::move(b));
    m.addBody(ref);
    return ref.id;
}

// Colliders outlive their body: they are detached and go back into the world as static ones at the
// place where they last were.
void World::destroyBody(BodyId id) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b) return;
    // A copy, so the loops below do not depend on what the removal does to the body's own list.
    std::vector<Collider*> attached = b->colliders;
    for (Collider* c : attached) c->desc.pose = pose(c->frame());  // world pose, while the body exists
    m.removeBody(*b);
    for (Collider* c : attached) {
        // All three links are cleared before addToWorld, so that it sees a collider without a body
        // and reads desc.pose as a world pose.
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

// Calling it with the current state does nothing, which keeps a body from being added twice.
// Joints are refreshed after either change because their place in the world depends on their
// bodies being there.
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
    // Shared fallback, so an unknown id still gives a valid reference. For a live body the
    // reference points into the Body and must not be kept past destroyBody.
    static const BodyDesc none;
    Body* b = impl_->body(id);
    return b ? b->desc : none;
}

void World::setMass(BodyId id, float mass) {
    Body* b = impl_->body(id);
    if (!b) return;
    // Keeps the mass above zero, because Bullet would treat a dynamic body of zero mass as
    // immovable.
    b->desc.mass = std::max(mass, 1e-7f);
    // Velocities are saved and put back around the refresh, so a new mass does not change the
    // current motion.
    btVector3 v = b->rigid->getLinearVelocity(), w = b->rigid->getAngularVelocity();
    impl_->refreshBody(*b);
    b->rigid->setLinearVelocity(v);
    b->rigid->setAngularVelocity(w);
}

// Negative values become 0. Only the desc changes, so no refresh is needed and a sleeping body
// stays asleep.
void World::setDrag(BodyId id, float drag, float angularDrag) {
    if (Body* b = impl_->body(id)) {
        b->desc.drag = std::max(0.0f, drag);
        b->desc.angularDrag = std::max(0.0f, angularDrag);
    }
}

void World::setUseGravity(BodyId id, bool on) {
    if (Body* b = impl_->body(id)) {
        b->desc.useGravity = on;
        // Bullet does not move sleeping bodies, so without the wake-up a resting body would hang
        // in place after gravity is turned on.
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
    // The switch starts from rest in both directions: motion and every queued push or twist are
    // dropped, so forces gathered before it cannot fire afterwards.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->forceImpulse = b->impulse = b->torqueImpulse = b->angularImpulse = b->spinAccel = b->spinDelta =
        btVector3(0, 0, 0);
    if (was) {
        btRigidBody& r = *b->rigid;
        int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Flags and mass are updated while the body is out of Bullet's world, because addRigidBody
        // picks the collision group and mask from whether the body is static or kinematic at that
        // moment.
        r.setCollisionFlags(flags);
        m.refreshBody(*b);
        m.world->addRigidBody(&r);
        b->inWorld = true;
        // The forced form is needed because Bullet's setActivationState does nothing on a body in
        // DISABLE_DEACTIVATION, so a kinematic body could not become ACTIVE_TAG again. Kinematic
        // bodies must stay active for their moves to be processed.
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
    // Bullet stores the pose of the centre of mass, while p is the pose of the object; `frame`
    // leads from one to the other. With a frame offset of 0.5 along x, an unrotated object at x =
    // 5 puts the rigid body at 5.5.
    btTransform t = bt(p) * b->frame;
    b->rigid->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between the interpolation pose and
    // the world pose. Setting both closes the gap, so a teleport is not taken for a very fast
    // move.
    b->rigid->setInterpolationWorldTransform(t);
    if (b->desc.kinematic) {
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b->rigid->activate(true);
    }
    // Refreshes the broadphase box at once; otherwise a query before the next step would look for
    // the body at its old place.
    if (b->inWorld) impl_->world->updateSingleAabb(b->rigid.get());
    impl_->bodyMoved(*b);
    impl_->updateAttachedObjects(*b);
}

// A kinematic body is moved so that it carries a velocity: 0.5 m within a step of 1/60 s counts as
// 30 m/s. A dynamic body is teleported instead, keeping its rotation and its velocity.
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
    impl_->bodyMoved(*b);
    impl_->updateAttachedObjects(*b);
}

// The same split as moveBodyTo. The turn is made on the object pose and then taken through
// `frame`, so the body rotates about the object's origin and not about its centre of mass.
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
    impl_->bodyMoved(*b);
    impl_->updateAttachedObjects(*b);
}

Vec3 World::velocity(BodyId id) const {
    Body* b = impl_->body(id);
    return b ? vec(b->rigid->getLinearVelocity()) : Vec3{};
}

void World::setVelocity(BodyId id, Vec3 v) {
    Body* b = impl_->body(id);
    // A kinematic body's velocity comes from its moves, so a value set by hand is refused.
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
    // Kinematic bodies are held active and never count as sleeping.
    return b && !b->desc.kinematic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void World::sleep(BodyId id) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    // Motion is cleared first; otherwise the body would go on with its old velocity when something
    // wakes it.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setActivationState(ISLAND_SLEEPING);
}

void World::wake(BodyId id) {
    Body* b = impl_->body(id);
    if (b && !b->desc.kinematic) b->rigid->activate(true);
}

// Only adds to sums that a later step uses, so pushes made while no step runs add up. Acceleration
// and VelocityChange are multiplied by the mass to share sums with Force and Impulse: on a 2 kg
// body, a VelocityChange of 5 and an Impulse of 10 both store 10.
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
        // Unlike in push, the kinds that ignore mass get sums of their own, because turning them
        // into torque would take the inertia tensor and not just a factor.
        case ForceKind::Acceleration: b->spinAccel += x; break;
        case ForceKind::Impulse: b->angularImpulse += x; break;
        case ForceKind::VelocityChange: b->spinDelta += x; break;
    }
}

void World::pushAt(BodyId id, Vec3 v, Vec3 point, ForceKind kind) {
    Body* b = impl_->body(id);
    if (!b || b->desc.kinematic) return;
    push(id, v, kind);
    // The lever arm starts at the centre of mass, so a push through that point adds no torque. An
    // Impulse of (10,0,0) applied 1 m above it adds (0,0,-10) to the angular sum.
    btVector3 r = bt(point) - b->rigid->getCenterOfMassPosition();
    btVector3 x = bt(v);
    // The torque of the same push through the inertia tensor, whatever the kind.
    switch (kind) {
        case ForceKind::Force: b->torqueImpulse += r.cross(x); break;
        // Scaled by mass exactly as in push, so the linear and the angular part describe the same
        // force.
        case ForceKind::Acceleration: b->torqueImpulse += r.cross(x * b->desc.mass); break;
        case ForceKind::Impulse: b->angularImpulse += r.cross(x); break;
        case ForceKind::VelocityChange: b->angularImpulse += r.cross(x * b->desc.mass); break;
    }
}

// Pushes the body at the point of its solid colliders nearest to the centre. Without a usable
// collider, or with the centre inside one, the centre of mass takes that role.
void World::explode(BodyId id, float force, Vec3 centre, float radius, float upwardsModifier, ForceKind kind) {
    Impl& m = *impl_;
    Body* b = m.body(id);
    if (!b || b->desc.kinematic) return;
    btVector3 c = bt(centre);
    bool inside = false;
    btVector3 best = b->rigid->getCenterOfMassPosition();
    float bestD = std::numeric_limits<float>::infinity();
    for (Collider* col : b->colliders) {
        // Triggers and colliders outside the world have no solid surface for the blast to meet.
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
    // An earlier collider may already have moved `best` to its surface before a later one turned
    // out to contain the centre.
    if (inside) best = b->rigid->getCenterOfMassPosition();
    // explosionAt decides whether the body is affected at all; if not, nothing is queued.
    Explosion e = explosionAt(force, centre, radius, upwardsModifier, vec(best), inside);
    if (e.applies) pushAt(id, e.force, e.point, kind);
}

}  // namespace engine::phys
