// The Physics query and settings functions: every query syncs written transforms first.
#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_system.h"

namespace engine::Physics {

namespace {

// Queries and ignorePair reach the world through here, so a transform written earlier in the same
// frame already counts. The settings functions and pairIgnored bypass it and read whatever state
// is there.
PhysicsSystem& ready() {
    PhysicsSystem& s = PhysicsSystem::instance();
    s.sync();
    return s;
}

// Reduces the public options to what the world filters on: the raw layer bits, and the trigger
// option passed on as it is.
phys::QueryFilter filter(const QueryOptions& o) { return phys::QueryFilter{o.mask.bits, o.triggers}; }

// Runs an all-hits query into the system's scratch buffer, then converts up to `capacity`.
template <class Fn>
int allHits(Hit* out, int capacity, Fn&& query) {
    // The sync comes before the argument check, so even a call with a null buffer or no capacity
    // brings the world up to date before it returns 0.
    PhysicsSystem& s = ready();
    if (!out || capacity <= 0) return 0;
    // rawHits belongs to the system and the next all-hits query overwrites it, so the results are
    // converted into the caller's array before returning. The cast runs after the capacity check,
    // so a negative count cannot turn into a huge size.
    s.rawHits.resize(std::size_t(capacity));
    int n = query(s.world(), s.rawHits.data(), capacity);
    for (int i = 0; i < n; ++i) out[i] = s.toHit(s.rawHits[std::size_t(i)]);
    return n;
}

// Runs a query that yields at most one hit. `out` may be null, as in the castRay overload without
// a Hit, and then the conversion is skipped. On a miss *out keeps its old contents, so callers
// must test the result before reading it.
template <class Fn>
bool oneHit(Hit* out, Fn&& query) {
    PhysicsSystem& s = ready();
    phys::RawHit raw;
    if (!query(s.world(), raw)) return false;
    if (out) *out = s.toHit(raw);
    return true;
}

// Runs an overlap query into the shared id buffer and turns each id into its component. Ids for
// which colliderOf gives null are dropped and later ones move down: three ids with the second
// unresolved fill out[0] and out[1] and return 2.
template <class Fn>
int colliders(Collider** out, int capacity, Fn&& query) {
    PhysicsSystem& s = ready();
    if (capacity <= 0) return 0;
    s.rawIds.resize(std::size_t(capacity));
    int n = query(s.world(), s.rawIds.data(), capacity);
    int written = 0;
    for (int i = 0; i < n; ++i)
        if (Collider* c = s.colliderOf(s.rawIds[std::size_t(i)])) out[written++] = c;
    return written;
}

}  // namespace

// These settings go to phys functions that take no World, so they apply without a sync and without
// a PhysicsSystem instance.
Vector3 gravity() { return phys::gravity(); }
void setGravity(Vector3 g) { phys::setGravity(g); }
void setLayersCollide(int a, int b, bool collide) { phys::setLayersCollide(a, b, collide); }
bool layersCollide(int a, int b) { return phys::layersCollide(a, b); }
bool queriesHitTriggers() { return phys::queriesHitTriggers(); }
void setQueriesHitTriggers(bool on) { phys::setQueriesHitTriggers(on); }
int solverIterations() { return phys::solverIterations(); }
void setSolverIterations(int n) { phys::setSolverIterations(n); }

// Both colliders must be in the physics world. If either is not, the call changes nothing and
// prints a warning with both object paths.
void ignorePair(Collider& a, Collider& b, bool ignore) {
    PhysicsSystem& s = ready();
    // The order of the tests matters: the world is asked only when both ids are real. It returns
    // false itself when a collider is out of the world or when both ids are the same.
    if (a.physicsId() == phys::kNone || b.physicsId() == phys::kNone ||
        !s.world().ignorePair(a.physicsId(), b.physicsId(), ignore))
        detail::warningLine("ignorePair: " + a.object().path() + " or " + b.object().path() +
                            " is disabled or inactive; nothing changed");
}

// Unlike ignorePair, this neither syncs nor warns; a collider without a physics id just gives
// false.
bool pairIgnored(const Collider& a, const Collider& b) {
    return a.physicsId() && b.physicsId() && PhysicsSystem::instance().world().pairIgnored(a.physicsId(), b.physicsId());
}

bool castRay(Vector3 origin, Vector3 dir, Hit& hit, float maxDist, QueryOptions o) {
    return oneHit(&hit, [&](phys::World& w, phys::RawHit& r) { return w.castRay(origin, dir, maxDist, filter(o), &r); });
}
bool castRay(Vector3 origin, Vector3 dir, float maxDist, QueryOptions o) {
    return oneHit(nullptr, [&](phys::World& w, phys::RawHit& r) { return w.castRay(origin, dir, maxDist, filter(o), &r); });
}
int castRayAll(Vector3 origin, Vector3 dir, Hit* out, int capacity, float maxDist, QueryOptions o) {
    return allHits(out, capacity, [&](phys::World& w, phys::RawHit* buf, int cap) {
        return w.castRayAll(origin, dir, maxDist, filter(o), buf, cap);
    });
}
// Passes b - a without normalising it, with its length as the limit, so maxDist has to be a
// distance in world units and not a multiple of dir. From (0,0,0) to (0,0,4) the cast gets
// direction (0,0,4) and limit 4, and ends at z = 4.
bool castSegment(Vector3 a, Vector3 b, Hit& hit, QueryOptions o) {
    return castRay(a, b - a, hit, (b - a).magnitude(), o);
}
bool castSegment(Vector3 a, Vector3 b, QueryOptions o) { return castRay(a, b - a, (b - a).magnitude(), o); }

bool sweepSphere(Vector3 origin, float r, Vector3 dir, Hit& hit, float maxDist, QueryOptions o) {
    return oneHit(&hit, [&](phys::World& w, phys::RawHit& h) { return w.sweepSphere(origin, r, dir, maxDist, filter(o), &h); });
}
int sweepSphereAll(Vector3 origin, float r, Vector3 dir, Hit* out, int capacity, float maxDist, QueryOptions o) {
    return allHits(out, capacity, [&](phys::World& w, phys::RawHit* buf, int cap) {
        return w.sweepSphereAll(origin, r, dir, maxDist, filter(o), buf, cap);
    });
}
bool sweepCapsule(Vector3 p1, Vector3 p2, float r, Vector3 dir, Hit& hit, float maxDist, QueryOptions o) {
    return oneHit(&hit, [&](phys::World& w, phys::RawHit& h) { return w.sweepCapsule(p1, p2, r, dir, maxDist, filter(o), &h); });
}
int sweepCapsuleAll(Vector3 p1, Vector3 p2, float r, Vector3 dir, Hit* out, int capacity, float maxDist,
                    QueryOptions o) {
    return allHits(out, capacity, [&](phys::World& w, phys::RawHit* buf, int cap) {
        return w.sweepCapsuleAll(p1, p2, r, dir, maxDist, filter(o), buf, cap);
    });
}
bool sweepBox(Vector3 centre, Vector3 halfExtents, Vector3 dir, Hit& hit, Quaternion orientation, float maxDist,
              QueryOptions o) {
    return oneHit(&hit, [&](phys::World& w, phys::RawHit& h) {
        return w.sweepBox(centre, halfExtents, dir, orientation, maxDist, filter(o), &h);
    });
}
int sweepBoxAll(Vector3 centre, Vector3 halfExtents, Vector3 dir, Hit* out, int capacity, Quaternion orientation,
                float maxDist, QueryOptions o) {
    return allHits(out, capacity, [&](phys::World& w, phys::RawHit* buf, int cap) {
        return w.sweepBoxAll(centre, halfExtents, dir, orientation, maxDist, filter(o), buf, cap);
    });
}

// `out` needs room for `capacity` pointers. The result counts the pointers written, so entries
// past it are left untouched.
int collidersInSphere(Vector3 c, float r, Collider** out, int capacity, QueryOptions o) {
    return colliders(out, capacity, [&](phys::World& w, phys::ColliderId* buf, int cap) {
        return w.overlapSphere(c, r, filter(o), buf, cap);
    });
}
int collidersInCapsule(Vector3 p1, Vector3 p2, float r, Collider** out, int capacity, QueryOptions o) {
    return colliders(out, capacity, [&](phys::World& w, phys::ColliderId* buf, int cap) {
        return w.overlapCapsule(p1, p2, r, filter(o), buf, cap);
    });
}
int collidersInBox(Vector3 c, Vector3 halfExtents, Collider** out, int capacity, Quaternion orientation,
                   QueryOptions o) {
    return colliders(out, capacity, [&](phys::World& w, phys::ColliderId* buf, int cap) {
        return w.overlapBox(c, halfExtents, orientation, filter(o), buf, cap);
    });
}
// One slot is enough for a yes or no answer. The id is not turned into a component, so this can be
// called without an output array and depends on the world's count alone.
bool anyInSphere(Vector3 c, float r, QueryOptions o) {
    phys::ColliderId one;
    return ready().world().overlapSphere(c, r, filter(o), &one, 1) > 0;
}
bool anyInCapsule(Vector3 p1, Vector3 p2, float r, QueryOptions o) {
    phys::ColliderId one;
    return ready().world().overlapCapsule(p1, p2, r, filter(o), &one, 1) > 0;
}
bool anyInBox(Vector3 c, Vector3 halfExtents, Quaternion orientation, QueryOptions o) {
    phys::ColliderId one;
    return ready().world().overlapBox(c, halfExtents, orientation, filter(o), &one, 1) > 0;
}

}  // namespace engine::Physics
