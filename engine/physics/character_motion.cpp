// Character movers: an upright capsule moved by collide-and-slide. A move lifts the capsule by
// the step offset, slides it horizontally, then puts it down again, so ledges up to the step
// offset are climbed; surfaces steeper than the slope limit act as walls.
#include <cmath>

#include "engine/physics/physics_settings.h"
#include "engine/physics/world_impl.h"

namespace engine::phys {

namespace {

constexpr int kSlideIterations = 4;

struct RayToCollider : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 1, 0};
};

// The surface normal of one collider where a ray from `from` to `to` meets it, if it does.
bool surfaceNormal(const Collider& c, const btVector3& from, const btVector3& to, btVector3& normal) {
    const btCollisionObject* host = c.ownObject() && c.object ? c.object.get() : (c.body ? c.body->rigid.get() : nullptr);
    if (!host || !c.shape) return false;
    const btTransform placed = c.shapeWorld();  // the wrapper keeps a reference
    btCollisionObjectWrapper w(nullptr, c.shape, host, placed, -1, -1);
    RayToCollider cb;
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &w, cb);
    if (!cb.hasHit() || cb.normal.length2() < 1e-12f) return false;
    normal = cb.normal.normalized();
    if (normal.dot(to - from) > 0) normal = -normal;
    return true;
}

void buildMoverShape(ShapeDesc& s, const MoverDesc& d) {
    s.kind = ShapeKind::Capsule;
    s.axis = 1;
    s.radius = std::max(d.radius, 1e-4f);
    s.height = std::max(d.height, 2 * s.radius);
    s.center = d.center;
}

}  // namespace

ColliderId World::createMover(const MoverDesc& desc, Vec3 position) {
    Impl& m = *impl_;
    auto c = std::make_unique<Collider>();
    c->id = ColliderId(m.colliders.size() + 1);
    c->isMover = true;
    c->desc.layer = desc.layer;
    c->desc.user = desc.user;
    c->desc.pose = Pose{position, Quat{}};
    buildMoverShape(c->desc.shape, desc);
    c->mover = std::make_unique<MoverState>();
    c->mover->desc = desc;
    c->mover->position = position;
    m.buildShape(*c);
    Collider& ref = *c;
    m.colliders.push_back(std::move(c));
    m.addToWorld(ref);
    return ref.id;
}

void World::setMoverShape(ColliderId id, float height, float radius, Vec3 center) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || !c->isMover) return;
    MoverDesc& d = c->mover->desc;
    if (d.height == height && d.radius == radius && d.center.x == center.x && d.center.y == center.y &&
        d.center.z == center.z)
        return;
    d.height = height;
    d.radius = radius;
    d.center = center;
    buildMoverShape(c->desc.shape, d);
    m.buildShape(*c);
    c->object->setCollisionShape(c->shape);
    m.placeObject(*c);
}

void World::setMoverParams(ColliderId id, float slopeLimit, float stepOffset, float skinWidth, float minMove) {
    Collider* c = impl_->collider(id);
    if (!c || !c->isMover) return;
    MoverDesc& d = c->mover->desc;
    d.slopeLimit = slopeLimit;
    d.stepOffset = std::max(0.0f, stepOffset);
    d.skinWidth = std::max(0.0f, skinWidth);
    d.minMoveDistance = std::max(0.0f, minMove);
}

void World::teleportMover(ColliderId id, Vec3 position) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || !c->isMover) return;
    c->mover->position = position;
    c->desc.pose.position = position;
    m.placeObject(*c);
}

Vec3 World::moverPosition(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->isMover ? c->mover->position : Vec3{};
}

std::uint8_t World::lastSides(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->isMover ? c->mover->sides : 0;
}

bool World::grounded(ColliderId id) const {
    Collider* c = impl_->collider(id);
    return c && c->isMover && c->mover->grounded;
}

std::uint8_t World::move(ColliderId id, Vec3 displacement) {
    Impl& m = *impl_;
    Collider* c = m.collider(id);
    if (!c || !c->isMover || !c->inWorld) return SideNone;
    MoverState& s = *c->mover;
    const MoverDesc& d = s.desc;
    btVector3 disp = bt(displacement);
    if (disp.length() < d.minMoveDistance) return SideNone;

    const auto& shape = *static_cast<const btConvexShape*>(c->shape);
    const btVector3 centre = bt(d.center);
    const float skin = d.skinWidth;
    const float cosLimit = std::cos(d.slopeLimit * 3.14159265f / 180.0f);
    const float radius = static_cast<const btCapsuleShape*>(c->shape)->getRadius();
    const float halfCyl = static_cast<const btCapsuleShape*>(c->shape)->getHalfHeight();
    const QueryFilter solid{~0u, TriggerOption::Ignore};

    auto sweep = [&](const btVector3& at, const btVector3& v, RawHit& hit) {
        float len = v.length();
        if (len < 1e-7f) return false;
        btTransform t(btQuaternion::getIdentity(), at + centre);
        if (m.sweepAll(shape, t, vec(v / len), len + skin, solid, true, c) == 0) return false;
        RawHit best;
        m.sortHits(&best, 1, true);
        hit = best;
        return true;
    };

    auto attempt = [&](float stepOffset, btVector3& pos, std::uint8_t& sides, bool& steepLanding) {
        pos = bt(s.position);
        sides = SideNone;
        steepLanding = false;
        btVector3 horizontal(disp.x(), 0, disp.z());
        float rise = std::max(disp.y(), 0.0f);
        float stepUsed = 0;
        const float footStart = s.position.y + d.center.y - std::max(d.height * 0.5f, radius);

        // 1. Up: the caller's rise plus the step offset when moving sideways.
        float up = rise + (horizontal.length2() > 1e-12f ? stepOffset : 0.0f);
        if (up > 0) {
            RawHit h;
            float moved = up;
            if (sweep(pos, btVector3(0, up, 0), h)) moved = std::clamp(h.distance - skin, 0.0f, up);
            pos.setY(pos.y() + moved);
            if (moved + 1e-5f < rise) sides |= SideAbove;
            stepUsed = std::max(0.0f, moved - rise);
        }

        // 2. Sideways, sliding along what is hit.
        btVector3 rem = horizontal;
        for (int i = 0; i < kSlideIterations && rem.length2() > 1e-12f; ++i) {
            RawHit h;
            if (!sweep(pos, rem, h)) {
                pos += rem;
                break;
            }
            float len = rem.length();
            btVector3 dir = rem / len;
            float adv = std::clamp(h.distance - skin, 0.0f, len);
            pos += dir * adv;
            rem = dir * (len - adv);
            // What blocks us: the surface just below the contact, seen from the lower cap's
            // centre, tells a slope from a ledge whose edge only looks like one.
            btVector3 n = bt(h.normal);
            btVector3 capCentre = pos + centre - btVector3(0, halfCyl, 0);
            // (further down than the box margins round the edges)
            btVector3 target = bt(h.point) - btVector3(0, 0.08f, 0);
            btVector3 ray = target - capCentre;
            if (ray.length2() > 1e-10f) {
                btVector3 surface;
                if (surfaceNormal(*m.collider(h.collider), capCentre, target + ray.normalized() * 0.05f, surface))
                    n = surface;
            }
            if (n.y() > cosLimit) {
                rem -= n * rem.dot(n);
            } else if (n.y() < -0.1f) {
                sides |= SideAbove;
                rem -= n * rem.dot(n);
                rem.setY(std::min(rem.y(), 0.0f));
            } else {
                sides |= SideSides;
                btVector3 nh(n.x(), 0, n.z());
                if (nh.length2() > 1e-10f) {
                    nh.normalize();
                    rem -= nh * rem.dot(nh);
                }
                rem.setY(0);
            }
        }

        // 3. Down: back by the step used plus the caller's fall.
        btVector3 downLeft(0, -(stepUsed + std::max(-disp.y(), 0.0f)), 0);
        for (int i = 0; i < 2 && downLeft.length2() > 1e-12f; ++i) {
            RawHit h;
            if (!sweep(pos, downLeft, h)) {
                pos += downLeft;
                break;
            }
            float len = downLeft.length();
            btVector3 dir = downLeft / len;
            float adv = std::clamp(h.distance - skin, 0.0f, len);
            pos += dir * adv;
            // The ground under the contact point, looked at from just above it and slightly
            // away from the capsule's axis (so a ledge's edge reads as its top).
            btVector3 n = bt(h.normal);
            btVector3 p = bt(h.point);
            btVector3 away(p.x() - (pos.x() + centre.x()), 0, p.z() - (pos.z() + centre.z()));
            away = away.length2() > 1e-10f ? away.normalized() * 0.01f : btVector3(0, 0, 0);
            btVector3 surface;
            if (surfaceNormal(*m.collider(h.collider), p + btVector3(0, 0.05f, 0) + away,
                              p - btVector3(0, 0.1f, 0) + away, surface))
                n = surface;
            // Standing on something higher above the starting foot than the step offset
            // means the step-up carried us onto a ledge we may not climb.
            bool tooHigh = stepUsed > 0 && p.y() > footStart + stepOffset + 1e-3f;
            if (n.y() > cosLimit && !tooHigh) {
                sides |= SideBelow;
                break;
            }
            if (stepUsed > 0) {
                steepLanding = true;
                break;
            }
            // Too steep to stand on: slide down along it.
            sides |= SideSides;
            btVector3 left = dir * (len - adv);
            left -= n * left.dot(n);
            if (left.y() > 0) break;
            downLeft = left;
        }
    };

    btVector3 pos;
    std::uint8_t sides = 0;
    bool steep = false;
    attempt(d.stepOffset, pos, sides, steep);
    if (steep) attempt(0.0f, pos, sides, steep);

    s.position = vec(pos);
    s.sides = sides;
    s.grounded = (sides & SideBelow) != 0;
    c->desc.pose.position = s.position;
    m.placeObject(*c);
    return sides;
}

}  // namespace engine::phys
