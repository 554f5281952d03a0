// Ray, sweep and overlap queries of phys::World. Every collider is tested on its own (compound
// children included), so the per-collider rules hold: a ray ignores a collider containing its
// origin, a sweep ignores colliders overlapped at its start, meshes are hit on front faces only.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>
#include <limits>

#include "engine/physics/physics_settings.h"
#include "engine/physics/world_impl.h"

namespace engine::phys {

namespace {

struct AabbGather : btBroadphaseAabbCallback {
    explicit AabbGather(std::vector<Collider*>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        add(static_cast<const btCollisionObject*>(proxy->m_clientObject), out_);
        return true;
    }
    static void add(const btCollisionObject* o, std::vector<Collider*>& out) {
        if (o->getUserIndex() == 1) {
            auto* b = static_cast<Body*>(o->getUserPointer());
            for (Collider* c : b->colliders)
                if (c->childIndex >= 0) out.push_back(c);
        } else if (o->getUserIndex() == 2) {
            out.push_back(static_cast<Collider*>(o->getUserPointer()));
        }
    }
    std::vector<Collider*>& out_;
};

struct SingleRay : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        if (terrain && r.m_hitNormalLocal.y() <= 0) return m_closestHitFraction;  // from below
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    bool terrain = false;
    btVector3 normal{0, 1, 0};
    int triangle = -1;
};

struct SingleSweep : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hit = true;
        return r.m_hitFraction;
    }
    bool hit = false;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    int triangle = -1;
};

struct TouchResult : btManifoldResult {
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, float margin)
        : btManifoldResult(a, b) {
        m_closestPointDistanceThreshold = margin;
    }
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= m_closestPointDistanceThreshold) hit = true;
    }
    bool hit = false;
};

const btCollisionObject* hostOf(const Collider& c) {
    if (c.ownObject() && c.object) return c.object.get();
    return c.body ? c.body->rigid.get() : nullptr;
}

bool hitLess(const RawHit& a, const RawHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider < b.collider;
}

}  // namespace

bool World::Impl::passes(const Collider& c, const QueryFilter& f) const {
    if (!c.inWorld || c.empty) return false;
    if (!((f.mask >> (c.desc.layer & 31)) & 1u)) return false;
    return !c.desc.trigger || queryHitsTriggers(f.triggers);
}

void World::Impl::gatherAabb(const btVector3& mn, const btVector3& mx, const QueryFilter& f) const {
    optimizeBroadphase();
    candidates.clear();
    AabbGather g(candidates);
    const_cast<CrowdBroadphase&>(broadphase).aabbTest(mn, mx, g);
    // Broadphase order depends on the tree's shape; ids make results independent of it.
    std::sort(candidates.begin(), candidates.end(), [](Collider* a, Collider* b) { return a->id < b->id; });
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](Collider* c) { return !passes(*c, f); }),
                     candidates.end());
}

float World::Impl::rayLimit(const btVector3& origin, float maxDist) const {
    if (std::isfinite(maxDist) && maxDist < 1e6f) return maxDist;
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    if (mn.x() > mx.x()) return 0.0f;
    btVector3 far(std::max(std::abs(origin.x() - mn.x()), std::abs(origin.x() - mx.x())),
                  std::max(std::abs(origin.y() - mn.y()), std::abs(origin.y() - mx.y())),
                  std::max(std::abs(origin.z() - mn.z()), std::abs(origin.z() - mx.z())));
    return std::min(maxDist, far.length() + 1.0f);
}

namespace {
// Whether a point in a box's, sphere's or capsule's own frame lies inside it.
bool primitiveHolds(const Collider& c, const btVector3& l) {
    switch (c.desc.shape.kind) {
        case ShapeKind::Box: {
            btVector3 he = static_cast<const btBoxShape*>(c.shape)->getHalfExtentsWithMargin();
            return std::abs(l.x()) < he.x() && std::abs(l.y()) < he.y() && std::abs(l.z()) < he.z();
        }
        case ShapeKind::Sphere: {
            float r = static_cast<const btSphereShape*>(c.shape)->getRadius();
            return l.length2() < r * r;
        }
        case ShapeKind::Capsule: {
            auto* cap = static_cast<const btCapsuleShape*>(c.shape);
            int up = cap->getUpAxis();
            btVector3 seg(0, 0, 0);
            seg[up] = std::clamp(l[up], -cap->getHalfHeight(), cap->getHalfHeight());
            return (l - seg).length2() < cap->getRadius() * cap->getRadius();
        }
        default: return false;
    }
}
}  // namespace

bool World::Impl::containsPoint(const Collider& c, const btTransform& t, const btVector3& p) const {
    if (!c.shape || c.empty) return false;
    switch (c.desc.shape.kind) {
        case ShapeKind::Box:
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: return primitiveHolds(c, t.invXform(p));
        case ShapeKind::ConvexMesh: {
            btGjkEpaSolver2::sResults res;
            return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(c.shape), t, res) < 0;
        }
        default: return false;
    }
}

namespace {
// Whether a convex shape touches any triangle a mesh or terrain offers in the shape's box. Each
// triangle is a GJK distance test like two convex colliders; once one touches, the rest are
// skipped (the tree still lists them, but they cost nothing).
struct TriangleTouch : btTriangleCallback {
    TriangleTouch(const btConvexShape& s, const btTransform& local, float m) : shape(s), at(local), margin(m) {}
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        btTriangleShape t(tri[0], tri[1], tri[2]);
        t.setMargin(0);
        btGjkEpaSolver2::sResults res;
        const btVector3 centre = (tri[0] + tri[1] + tri[2]) / 3;
        bool apart = btGjkEpaSolver2::Distance(&t, btTransform::getIdentity(), &shape, at, at.getOrigin() - centre, res);
        hit = !apart || res.distance <= margin + shape.getMargin();
    }
    const btConvexShape& shape;
    const btTransform& at;
    float margin;
    bool hit = false;
};
}  // namespace

bool World::Impl::touches(const Collider& c, const btCollisionShape& shape, const btTransform& at, float margin) const {
    const btCollisionObject* host = hostOf(c);
    if (!host) return false;
    if (c.shape->isConcave() && shape.isConvex()) {
        const btTransform local = c.shapeWorld().inverse() * at;
        btVector3 mn, mx;
        shape.getAabb(local, mn, mx);
        const btVector3 pad(margin, margin, margin);
        TriangleTouch cb(static_cast<const btConvexShape&>(shape), local, margin);
        static_cast<const btConcaveShape*>(c.shape)->processAllTriangles(&cb, mn - pad, mx + pad);
        return cb.hit;
    }
    if (c.shape->isConvex() && shape.isConvex()) {
        // Two convex shapes: GJK's distance answers "touching" without a penetration depth.
        btGjkEpaSolver2::sResults res;
        const btTransform placed = c.shapeWorld();
        bool apart = btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(c.shape), placed,
                                               static_cast<const btConvexShape*>(&shape), at,
                                               at.getOrigin() - placed.getOrigin(), res);
        // The distance is between the cores; the margins (a sphere's whole radius) wrap them.
        return !apart || res.distance <= margin + c.shape->getMargin() + shape.getMargin();
    }
    queryObject.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    queryObject.setWorldTransform(at);
    const btTransform placed = c.shapeWorld();  // the wrapper keeps a reference
    btCollisionObjectWrapper wa(nullptr, c.shape, host, placed, -1, -1);
    btCollisionObjectWrapper wb(nullptr, &shape, &queryObject, at, -1, -1);
    btCollisionAlgorithm* algo = dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algo) return false;
    TouchResult result(&wa, &wb, margin);
    algo->processCollision(&wa, &wb, world->getDispatchInfo(), &result);
    algo->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algo);
    return result.hit;
}

bool World::Impl::collidersTouch(const Collider& a, const Collider& b) const {
    // Keep the convex side second: Bullet has no algorithm with a concave query shape.
    if (!b.convex() && a.convex()) return touches(b, *a.shape, a.shapeWorld(), 0.0f);
    return touches(a, *b.shape, b.shapeWorld(), 0.0f);
}

int World::Impl::sortHits(RawHit* out, int capacity, bool nearestOnly) const {
    if (hits.empty() || capacity <= 0) return 0;
    if (nearestOnly) {
        auto it = std::min_element(hits.begin(), hits.end(), hitLess);
        out[0] = *it;
        return 1;
    }
    std::sort(hits.begin(), hits.end(), hitLess);
    int n = std::min<int>(capacity, int(hits.size()));
    std::copy(hits.begin(), hits.begin() + n, out);
    return n;
}

namespace {
// Static colliders that moved (placed by code after loading, say) join the static tree again
// once they have been still for this many steps.
constexpr int kSettleSteps = 30;
// Bounds grow by this much so rounding in a shape's own test never lands outside them.
constexpr float kBoundsPad = 1e-4f;
// The moving tree holds bounds grown by this much, so a collider moving a few centimetres per
// frame leaves them only every few frames.
constexpr float kGrowth = 0.2f;
// Refits that grew the moving tree's node area by this much since its build call for a new
// tree over the same members. Rays through a loose tree open most of its nodes, and fast movers
// (projectiles) loosen it within a few frames, while the new tree costs about as much as a few
// rays: so it is built again early.
constexpr float kLooseness = 1.1f;

// A collider's world bounds as rays test them; false when not finite.
bool worldBounds(const Collider& c, const btTransform& placed, BvhBox& b) {
    btVector3 mn, mx;
    c.shape->getAabb(placed, mn, mx);
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = mn[k] - kBoundsPad;
        b.hi[k] = mx[k] + kBoundsPad;
        if (!std::isfinite(b.lo[k]) || !std::isfinite(b.hi[k])) return false;
    }
    return true;
}

bool inside(const BvhBox& inner, const BvhBox& outer) {
    for (int k = 0; k < 3; ++k)
        if (inner.lo[k] < outer.lo[k] || inner.hi[k] > outer.hi[k]) return false;
    return true;
}

BvhBox grownBy(const BvhBox& b, float m) {
    BvhBox g;
    for (int k = 0; k < 3; ++k) {
        g.lo[k] = b.lo[k] - m;
        g.hi[k] = b.hi[k] + m;
    }
    return g;
}
}  // namespace

void World::Impl::raysChanged(Collider& c) { (staticForRays(c) ? staticRays : movingRays).stale = true; }

void World::Impl::raysMoved(Collider& c) {
    if (!c.body && !c.isMover) {
        c.lastMove = steps;
        if (c.settled) {
            // It leaves the static tree for the moving one.
            c.settled = false;
            unsettled.push_back(&c);
            staticRays.stale = true;
            movingRays.stale = true;
            return;
        }
    }
    if (c.raySlot >= 0 && !c.rayMoved) {
        c.rayMoved = true;
        movedForRays.push_back(&c);
    }
}

void World::Impl::bodyMoved(Body& b) {
    for (Collider* c : b.colliders) raysMoved(*c);
}

void World::Impl::buildRayTree(RayTree& tree, bool statics) const {
    rayScratch.clear();
    boxScratch.clear();
    grownScratch.clear();
    placedScratch.clear();
    for (const auto& cp : colliders) {
        Collider* c = cp.get();
        if (!c) continue;
        if (!statics) {
            c->raySlot = -1;
            c->rayMoved = false;
        }
        if (!c->inWorld || c->empty || !c->shape || staticForRays(*c) != statics) continue;
        const btTransform placed = c->shapeWorld();
        BvhBox b;
        if (!worldBounds(*c, placed, b)) continue;  // a broken pose: nothing a ray could hit
        rayScratch.push_back(c);
        boxScratch.push_back(b);
        if (!statics) grownScratch.push_back(grownBy(b, kGrowth));
        placedScratch.push_back(placed);
    }
    if (!statics) movedForRays.clear();  // every member's bounds are fresh
    const auto n = std::uint32_t(rayScratch.size());
    tree.bvh.build(statics ? boxScratch.data() : grownScratch.data(), n, 2);
    tree.items.resize(n);
    tree.boxes.resize(n);
    tree.grown.resize(statics ? 0 : n);
    tree.placed.resize(n);
    for (std::uint32_t slot = 0; slot < n; ++slot) {
        const std::uint32_t i = tree.bvh.items()[slot];
        Collider* c = rayScratch[i];
        tree.items[slot] = c;
        tree.placed[slot] = placedScratch[i];
        tree.boxes[slot] = boxScratch[i];
        if (!statics) {
            tree.grown[slot] = grownScratch[i];
            c->raySlot = int(slot);
        }
    }
    tree.stale = false;
}

bool World::Impl::catchUpMoved() const {
    RayTree& tree = movingRays;
    for (Collider* c : movedForRays) {
        c->rayMoved = false;
        const auto slot = std::size_t(c->raySlot);
        const btTransform placed = c->shapeWorld();
        BvhBox b;
        if (!worldBounds(*c, placed, b)) return false;
        tree.placed[slot] = placed;
        tree.boxes[slot] = b;
        if (!inside(b, tree.grown[slot])) {
            tree.grown[slot] = grownBy(b, kGrowth);
            tree.bvh.refitSlot(std::uint32_t(slot), tree.grown.data());
        }
    }
    movedForRays.clear();
    if (tree.bvh.nodeArea() > kLooseness * tree.bvh.builtNodeArea()) regrowMovingRays();
    return true;
}

void World::Impl::regrowMovingRays() const {
    // The members and their bounds are all current: only the tree over them is built again,
    // from bounds grown afresh around where each one is now.
    RayTree& tree = movingRays;
    const auto n = std::uint32_t(tree.items.size());
    rayScratch.assign(tree.items.begin(), tree.items.end());
    boxScratch.assign(tree.boxes.begin(), tree.boxes.end());
    placedScratch.assign(tree.placed.begin(), tree.placed.end());
    grownScratch.resize(n);
    for (std::uint32_t slot = 0; slot < n; ++slot) grownScratch[slot] = grownBy(boxScratch[slot], kGrowth);
    tree.bvh.build(grownScratch.data(), n, 2);
    for (std::uint32_t slot = 0; slot < n; ++slot) {
        const std::uint32_t i = tree.bvh.items()[slot];
        tree.items[slot] = rayScratch[i];
        tree.boxes[slot] = boxScratch[i];
        tree.grown[slot] = grownScratch[i];
        tree.placed[slot] = placedScratch[i];
        rayScratch[i]->raySlot = int(slot);
    }
}

void World::Impl::refreshRayTrees() const {
    if (settleCheckedAt != steps && !unsettled.empty()) {
        settleCheckedAt = steps;
        auto& list = const_cast<std::vector<Collider*>&>(unsettled);
        for (std::size_t i = 0; i < list.size();) {
            Collider* c = list[i];
            if (c->settled) {  // moved again after settling: listed twice
                list[i] = list.back();
                list.pop_back();
            } else if (steps - c->lastMove >= kSettleSteps) {
                c->settled = true;
                staticRays.stale = true;
                list[i] = list.back();
                list.pop_back();
            } else {
                ++i;
            }
        }
    }
    // A collider that settled leaves the moving tree as it joins the static one.
    if (staticRays.stale) {
        buildRayTree(staticRays, true);
        movingRays.stale = true;
    }
    if (!movingRays.stale && !movedForRays.empty() && !catchUpMoved()) movingRays.stale = true;
    if (movingRays.stale) buildRayTree(movingRays, false);
}

namespace {
// Where a ray (unit direction, in the shape's own frame, starting outside it) first meets a box,
// sphere or capsule: the distance and the outward normal there, both in that frame.
struct LocalHit {
    float t = std::numeric_limits<float>::infinity();
    btVector3 normal{0, 0, 0};
};

bool rayBox(const btVector3& o, const btVector3& d, const btVector3& he, LocalHit& hit) {
    float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
    int axis = -1;  // the face the ray enters through: the last slab it enters
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0) {
            if (std::abs(o[k]) > he[k]) return false;
            continue;
        }
        const float inv = 1.0f / d[k];
        float a = (-he[k] - o[k]) * inv, b = (he[k] - o[k]) * inv;
        if (a > b) std::swap(a, b);
        if (a > t0) {
            t0 = a;
            axis = k;
        }
        t1 = std::min(t1, b);
    }
    // Entering behind the origin means starting inside (or on a face, leaving): no hit. A ray
    // starting on a face and running into the box meets it at 0.
    if (axis < 0 || t0 > t1 || t0 < 0) return false;
    hit.t = t0;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, const btVector3& centre, float r, LocalHit& hit) {
    const btVector3 oc = o - centre;
    const float b = oc.dot(d);
    const float c = oc.length2() - r * r;
    if (c >= 0 && b >= 0) return false;  // outside or on it, and not running in
    const float disc = b * b - c;
    if (disc < 0) return false;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t >= hit.t) return false;
    hit.t = t;
    hit.normal = (oc + d * t) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, int up, float halfHeight, float r, LocalHit& hit) {
    bool found = false;
    // The side: a cylinder around the axis, between the cap centres.
    btVector3 o2 = o, d2 = d;
    o2[up] = 0;
    d2[up] = 0;
    const float a = d2.length2();
    if (a > 1e-12f) {
        const float b = o2.dot(d2), c = o2.length2() - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float along = o[up] + d[up] * t;
            if (t >= 0 && std::abs(along) <= halfHeight) {
                hit.t = t;
                hit.normal = (o2 + d2 * t) / r;
                found = true;
            }
        }
    }
    // The caps: the nearest entry into the union of the three pieces is the capsule's.
    btVector3 cap(0, 0, 0);
    cap[up] = halfHeight;
    found = raySphere(o, d, cap, r, hit) || found;
    found = raySphere(o, d, -cap, r, hit) || found;
    return found;
}
}  // namespace

bool World::Impl::rayCollider(const Collider& c, const btTransform& placed, const btVector3& from,
                              const btVector3& d, float entry, float exit, float len, float limit,
                              RawHit& out) const {
    const ShapeKind kind = c.desc.shape.kind;
    if (kind == ShapeKind::Box || kind == ShapeKind::Sphere || kind == ShapeKind::Capsule) {
        // Exact tests against the shapes the colliders describe, from the origin in the shape's
        // frame (the same one that decides whether the ray starts inside).
        const btMatrix3x3& basis = placed.getBasis();
        const btVector3 lo = placed.invXform(from);
        if (c.shape && !c.empty && primitiveHolds(c, lo)) return false;
        const btVector3 ld = d * basis;
        LocalHit lh;
        bool hit = false;
        if (kind == ShapeKind::Box) {
            hit = rayBox(lo, ld, static_cast<const btBoxShape*>(c.shape)->getHalfExtentsWithMargin(), lh);
        } else if (kind == ShapeKind::Sphere) {
            hit = raySphere(lo, ld, btVector3(0, 0, 0), static_cast<const btSphereShape*>(c.shape)->getRadius(), lh);
        } else {
            auto* cap = static_cast<const btCapsuleShape*>(c.shape);
            hit = rayCapsule(lo, ld, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), lh);
        }
        if (!hit || lh.t > std::min(len, limit)) return false;
        out.distance = lh.t;
        out.point = vec(from + d * lh.t);
        btVector3 n = basis * lh.normal;
        n = n.length2() > 0 ? n.normalized() : -d;
        if (n.dot(d) > 0) n = -n;
        out.normal = vec(n);
        out.collider = c.id;
        out.triangle = -1;
        return true;
    }
    const bool convex = c.convex();
    if (convex && containsPoint(c, placed, from)) return false;
    if (kind == ShapeKind::Mesh) {
        if (!c.meshRays || !c.meshShape) return false;
        // Into the mesh's own frame, scale included: the distance along the ray stays the same.
        const btTransform& t = placed;
        const btMatrix3x3& basis = t.getBasis();
        const btVector3 scale = c.meshShape->getLocalScaling();
        const btVector3 lo = ((from - t.getOrigin()) * basis) / scale;
        const btVector3 ld = (d * basis) / scale;
        const float o[3] = {lo.x(), lo.y(), lo.z()}, dir[3] = {ld.x(), ld.y(), ld.z()};
        MeshRays::Hit mh;
        if (!c.meshRays->cast(o, dir, limit, mh)) return false;
        out.distance = mh.t;
        out.point = vec(from + d * mh.t);
        const btVector3 e1 = btVector3(mh.e1[0], mh.e1[1], mh.e1[2]) * scale;
        const btVector3 e2 = btVector3(mh.e2[0], mh.e2[1], mh.e2[2]) * scale;
        btVector3 n = basis * e1.cross(e2);
        n = n.length2() > 0 ? n.normalized() : -d;
        if (n.dot(d) > 0) n = -n;
        out.normal = vec(n);
        out.collider = c.id;
        out.triangle = int(mh.triangle);
        return true;
    }
    // Nothing of a collider lies beyond where the ray leaves its bounds, so the segment ends
    // there: the answer depends on the collider alone, not on what was tested before it.
    // Terrain has nothing before its bounds either: starting there keeps the segment its
    // height field walks short. Convex shapes keep the whole ray (their test is exact from the
    // origin).
    const float end = std::min(len, exit + 1e-3f);
    const float start = convex ? 0.0f : std::max(0.0f, std::min(entry, end) - 1e-3f);
    const btCollisionObject* host = hostOf(c);
    btCollisionObjectWrapper w(nullptr, c.shape, host, placed, -1, -1);
    SingleRay cb;
    cb.terrain = c.desc.shape.kind == ShapeKind::Terrain;
    btTransform tf(btQuaternion::getIdentity(), from + d * start), tt(btQuaternion::getIdentity(), from + d * end);
    btCollisionWorld::rayTestSingleInternal(tf, tt, &w, cb);
    if (!cb.hasHit()) return false;
    out.distance = start + cb.m_closestHitFraction * (end - start);
    if (out.distance > limit) return false;
    out.point = vec(from + d * out.distance);
    btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : -d;
    if (n.dot(d) > 0) n = -n;
    out.normal = vec(n);
    out.collider = c.id;
    out.triangle = cb.triangle;
    return true;
}

int World::Impl::rayAll(Vec3 origin, Vec3 dir, float maxDist, const QueryFilter& f, bool nearestOnly) const {
    hits.clear();
    btVector3 d = bt(dir);
    if (d.length2() < 1e-12f || !(maxDist > 0)) return 0;
    d.normalize();
    btVector3 from = bt(origin);
    float len = rayLimit(from, maxDist);
    if (!(len > 0)) return 0;
    refreshRayTrees();
    const float o[3] = {from.x(), from.y(), from.z()}, dd[3] = {d.x(), d.y(), d.z()};
    const BvhRay ray(o, dd);
    // All hits: every collider whose bounds the ray crosses. Nearest hit: the walk goes nearest
    // bounds first and drops every box that starts beyond the best hit so far, so far colliders
    // and the far part of a mesh are never tested; a box starting exactly at the best distance is
    // still tested, so an equal distance with a lower id wins whatever the walk order.
    RawHit best;
    bool found = false;
    const RayTree* tree = nullptr;
    auto leaf = [&](std::uint32_t first, std::uint32_t count, float limit) {
        for (std::uint32_t slot = first; slot < first + count; ++slot) {
            // Bounds are crossed over the whole ray, so what a collider reports never depends
            // on the best hit so far.
            float exit = len;
            const float entry = ray.enter(tree->boxes[slot], len, &exit);
            if (!(entry <= limit)) continue;
            const Collider& c = *tree->items[slot];
            if (!passes(c, f)) continue;
            RawHit h;
            if (!rayCollider(c, tree->placed[slot], from, d, entry, exit, len, limit, h)) continue;
            if (!nearestOnly) {
                hits.push_back(h);
            } else if (!found || hitLess(h, best)) {
                best = h;
                found = true;
                limit = std::min(limit, h.distance);
            }
        }
        return limit;
    };
    float limit = len;
    tree = &staticRays;
    limit = staticRays.bvh.cast(ray, limit, leaf);
    tree = &movingRays;
    movingRays.bvh.cast(ray, limit, leaf);
    if (found) hits.push_back(best);
    return int(hits.size());
}

int World::Impl::sweepAll(const btConvexShape& shape, const btTransform& start, Vec3 dir, float maxDist,
                          const QueryFilter& f, bool nearestOnly, const Collider* mover) const {
    hits.clear();
    (void)nearestOnly;
    btVector3 d = bt(dir);
    if (d.length2() < 1e-12f || !(maxDist > 0)) return 0;
    d.normalize();
    float len = rayLimit(start.getOrigin(), maxDist);
    if (!(len > 0)) return 0;
    btTransform end = start;
    end.setOrigin(start.getOrigin() + d * len);
    btVector3 mn0, mx0, mn1, mx1;
    shape.getAabb(start, mn0, mx0);
    shape.getAabb(end, mn1, mx1);
    mn0.setMin(mn1);
    mx0.setMax(mx1);
    gatherAabb(mn0, mx0, f);
    for (Collider* c : candidates) {
        if (mover) {
            if (c == mover || c->desc.trigger) continue;
            if (!layersCollide(mover->desc.layer, c->desc.layer) || ignoredPair(mover->id, c->id)) continue;
            if (c->body && c->body == mover->body) continue;
        }
        if (touches(*c, shape, start, 0.0f)) continue;  // overlapped at the start
        const btCollisionObject* host = hostOf(*c);
        const btTransform placed = c->shapeWorld();  // the wrapper keeps a reference
        btCollisionObjectWrapper w(nullptr, c->shape, host, placed, -1, -1);
        SingleSweep cb;
        btCollisionWorld::objectQuerySingleInternal(&shape, start, end, &w, cb, 0.0f);
        if (!cb.hit) continue;
        RawHit h;
        h.distance = cb.m_closestHitFraction * len;
        h.point = vec(cb.point);
        btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : -d;
        if (n.dot(d) > 0) n = -n;
        h.normal = vec(n);
        h.collider = c->id;
        h.triangle = cb.triangle;
        hits.push_back(h);
    }
    return int(hits.size());
}

int World::Impl::overlap(const btCollisionShape& shape, const btTransform& at, const QueryFilter& f) const {
    ids.clear();
    btVector3 mn, mx;
    shape.getAabb(at, mn, mx);
    gatherAabb(mn, mx, f);
    for (Collider* c : candidates) {
        bool hit = c->convex() ? touches(*c, shape, at, 0.0f) : touches(*c, shape, at, 0.0f);
        if (hit) ids.push_back(c->id);
    }
    return int(ids.size());
}

// ------------------------------------------------------------------ public query functions

namespace {
int copyIds(const std::vector<ColliderId>& ids, ColliderId* out, int capacity) {
    int n = std::min<int>(capacity, int(ids.size()));
    if (n > 0) std::copy(ids.begin(), ids.begin() + n, out);
    return std::max(0, n);
}

btTransform capsuleFrame(Vec3 p1, Vec3 p2, float& halfHeight) {
    btVector3 a = bt(p1), b = bt(p2);
    btVector3 axis = b - a;
    halfHeight = axis.length() * 0.5f;
    btQuaternion q = btQuaternion::getIdentity();
    if (halfHeight > 1e-6f) {
        btVector3 yAxis(0, 1, 0), n = axis.normalized();
        q = shortestArcQuatNormalize2(yAxis, n);
    }
    return btTransform(q, (a + b) * 0.5f);
}

btBoxShape makeBox(Vec3 he) {
    btBoxShape box(btVector3(std::max(std::abs(he.x), 1e-5f), std::max(std::abs(he.y), 1e-5f),
                             std::max(std::abs(he.z), 1e-5f)));
    float smallest = std::min({std::abs(he.x), std::abs(he.y), std::abs(he.z)});
    box.setMargin(std::min(0.04f, std::max(smallest, 1e-5f) * 0.5f));
    return box;
}
}  // namespace

bool World::castRay(Vec3 origin, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const {
    RawHit h;
    impl_->rayAll(origin, dir, maxDist, f, true);
    if (impl_->sortHits(&h, 1, true) == 0) return false;
    if (out) *out = h;
    return true;
}

int World::castRayAll(Vec3 origin, Vec3 dir, float maxDist, QueryFilter f, RawHit* out, int capacity) const {
    impl_->rayAll(origin, dir, maxDist, f, false);
    return impl_->sortHits(out, capacity, false);
}

bool World::sweepSphere(Vec3 origin, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const {
    RawHit h;
    btSphereShape s(std::max(r, 1e-5f));
    impl_->sweepAll(s, btTransform(btQuaternion::getIdentity(), bt(origin)), dir, maxDist, f, true, nullptr);
    if (impl_->sortHits(&h, 1, true) == 0) return false;
    if (out) *out = h;
    return true;
}

int World::sweepSphereAll(Vec3 origin, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out,
                          int capacity) const {
    btSphereShape s(std::max(r, 1e-5f));
    impl_->sweepAll(s, btTransform(btQuaternion::getIdentity(), bt(origin)), dir, maxDist, f, false, nullptr);
    return impl_->sortHits(out, capacity, false);
}

bool World::sweepCapsule(Vec3 p1, Vec3 p2, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out) const {
    RawHit h;
    float hh = 0;
    btTransform t = capsuleFrame(p1, p2, hh);
    btCapsuleShape s(std::max(r, 1e-5f), hh * 2);
    impl_->sweepAll(s, t, dir, maxDist, f, true, nullptr);
    if (impl_->sortHits(&h, 1, true) == 0) return false;
    if (out) *out = h;
    return true;
}

int World::sweepCapsuleAll(Vec3 p1, Vec3 p2, float r, Vec3 dir, float maxDist, QueryFilter f, RawHit* out,
                           int capacity) const {
    float hh = 0;
    btTransform t = capsuleFrame(p1, p2, hh);
    btCapsuleShape s(std::max(r, 1e-5f), hh * 2);
    impl_->sweepAll(s, t, dir, maxDist, f, false, nullptr);
    return impl_->sortHits(out, capacity, false);
}

bool World::sweepBox(Vec3 centre, Vec3 halfExtents, Vec3 dir, Quat orientation, float maxDist, QueryFilter f,
                     RawHit* out) const {
    RawHit h;
    btBoxShape s = makeBox(halfExtents);
    impl_->sweepAll(s, btTransform(bt(orientation).normalized(), bt(centre)), dir, maxDist, f, true, nullptr);
    if (impl_->sortHits(&h, 1, true) == 0) return false;
    if (out) *out = h;
    return true;
}

int World::sweepBoxAll(Vec3 centre, Vec3 halfExtents, Vec3 dir, Quat orientation, float maxDist, QueryFilter f,
                       RawHit* out, int capacity) const {
    btBoxShape s = makeBox(halfExtents);
    impl_->sweepAll(s, btTransform(bt(orientation).normalized(), bt(centre)), dir, maxDist, f, false, nullptr);
    return impl_->sortHits(out, capacity, false);
}

int World::overlapSphere(Vec3 c, float r, QueryFilter f, ColliderId* out, int capacity) const {
    btSphereShape s(std::max(r, 1e-5f));
    impl_->overlap(s, btTransform(btQuaternion::getIdentity(), bt(c)), f);
    return copyIds(impl_->ids, out, capacity);
}

int World::overlapCapsule(Vec3 p1, Vec3 p2, float r, QueryFilter f, ColliderId* out, int capacity) const {
    float hh = 0;
    btTransform t = capsuleFrame(p1, p2, hh);
    btCapsuleShape s(std::max(r, 1e-5f), hh * 2);
    impl_->overlap(s, t, f);
    return copyIds(impl_->ids, out, capacity);
}

int World::overlapBox(Vec3 c, Vec3 halfExtents, Quat orientation, QueryFilter f, ColliderId* out,
                      int capacity) const {
    btBoxShape s = makeBox(halfExtents);
    impl_->overlap(s, btTransform(bt(orientation).normalized(), bt(c)), f);
    return copyIds(impl_->ids, out, capacity);
}

}  // namespace engine::phys
