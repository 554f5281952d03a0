// phys::World: springs, cone-twist joints and welds between bodies.
#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine::phys {

// Creates, edits and destroys joints, held in one list where an id is the slot index plus one, so
// the first joint gets id 1. Cone-twists and welds build a Bullet constraint from the bodies'
// current poses, while a spring keeps its description in the joint and is filled in through
// setSpring, which finds it by id and so needs it listed first. Creating a joint or changing a
// spring ends in refreshJoints.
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
        // Bullet skips a pair if either body ignores the other, so both directions must be
        // cleared.
        oldA->rigid->setIgnoreCollisionCheck(oldC->rigid.get(), false);
        oldC->rigid->setIgnoreCollisionCheck(oldA->rigid.get(), false);
    }
    j->spring = desc;
    j->body = desc.body;
    j->connected = desc.connected;
    Body* a = m.body(desc.body);
    Body* c = m.body(desc.connected);
    // The anchor is carried through the world into the connected body's object space, or stays in
    // world space without one. Unrotated, anchor (0,1,0) on a body at (0,5,0) is (0,6,0) in the
    // world, and (-2,6,0) for a connected body at (2,0,0).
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
    // Drops the part of the swing axis along the twist axis: twist (1,0,0) with swing (1,1,0)
    // leaves (0,1,0). The two must not be parallel.
    y = (y - x * y.dot(x)).normalized();
    btVector3 z = x.cross(y);
    // The constructor takes rows, so the axes land in columns, with x as Bullet's twist axis.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform local(basis, bt(desc.anchor));
    btTransform frameA = a->frame.inverse() * local;
    btTransform world = a->objectPose() * local;
    btRigidBody& other = c ? *c->rigid : btTypedConstraint::getFixedBody();
    // Both frames coincide in the world at creation, so the current pose is the joint's rest pose.
    btTransform frameB = c ? other.getWorldTransform().inverse() * world : world;
    auto cone = std::make_unique<btConeTwistConstraint>(*a->rigid, other, frameA, frameB);
    constexpr float toRad = 3.14159265f / 180.0f;
    // Bullet's twist limit is symmetric, so the larger side wins: -20 to 70 degrees becomes 70
    // each way.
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
        // The world holds a raw pointer, so the constraint must leave it before the reset below
        // frees it.
        m.world->removeConstraint(j->constraint.get());
    }
    // The slot is emptied, not erased, which keeps later ids valid.
    m.joints[id - 1].reset();
}

bool World::jointActive(JointId id) const {
    Impl& m = *impl_;
    Joint* j = id >= 1 && id <= m.joints.size() ? m.joints[id - 1].get() : nullptr;
    return j && j->inWorld;
}

}  // namespace engine::phys
