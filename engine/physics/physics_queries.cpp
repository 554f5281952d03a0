// Ray, sweep and overlap queries of phys::World. Every collider is tested on its own (compound
// children included), so the per-collider rules hold: a ray ignores a collider containing its
// origin, a sweep ignores colliders overlapped at its start, meshes are hit on front faces only.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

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

struct RayGather : btBroadphaseRayCallback {
    RayGather(const btVector3& from, const btVector3& to, std::vector<Collider*>& out) : out_(out) {
        btVector3 d = (to - from).normalized();
        m_rayDirectionInverse = btVector3(d[0] == 0 ? BT_LARGE_FLOAT : 1 / d[0], d[1] == 0 ? BT_LARGE_FLOAT : 1 / d[1],
                                          d[2] == 0 ? BT_LARGE_FLOAT : 1 / d[2]);
        for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0;
        m_lambda_max = d.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        AabbGather::add(static_cast<const btCollisionObject*>(proxy->m_clientObject), out_);
        return true;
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
    const_cast<btDbvtBroadphase&>(broadphase).aabbTest(mn, mx, g);
    // Broadphase order depends on the tree's shape; ids make results independent of it.
    std::sort(candidates.begin(), candidates.end(), [](Collider* a, Collider* b) { return a->id < b->id; });
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](Collider* c) { return !passes(*c, f); }),
                     candidates.end());
}

void World::Impl::gatherRay(const btVector3& from, const btVector3& to, const QueryFilter& f) const {
    optimizeBroadphase();
    candidates.clear();
    RayGather g(from, to, candidates);
    const_cast<btDbvtBroadphase&>(broadphase).rayTest(from, to, g);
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

bool World::Impl::containsPoint(const Collider& c, const btVector3& p) const {
    if (!c.shape || c.empty) return false;
    btTransform t = c.shapeWorld();
    btVector3 l = t.invXform(p);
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

bool World::Impl::rayCollider(const Collider& c, const btVector3& from, const btVector3& d, float len,
                              RawHit& out, float skip) const {
    const bool convex = c.convex();
    if (convex && containsPoint(c, from)) return false;
    // A mesh or terrain has nothing before its box: starting the ray there keeps the bounds of
    // the segment small, so its triangle tree culls far more nodes. Convex shapes keep the whole
    // ray (their test is cheap and exact from the origin).
    float start = convex ? 0.0f : std::max(0.0f, std::min(skip, len) - 1e-3f);
    const btCollisionObject* host = hostOf(c);
    const btTransform placed = c.shapeWorld();  // the wrapper keeps a reference
    btCollisionObjectWrapper w(nullptr, c.shape, host, placed, -1, -1);
    SingleRay cb;
    cb.terrain = c.desc.shape.kind == ShapeKind::Terrain;
    if (c.desc.shape.kind == ShapeKind::Mesh) cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btTransform tf(btQuaternion::getIdentity(), from + d * start), tt(btQuaternion::getIdentity(), from + d * len);
    btCollisionWorld::rayTestSingleInternal(tf, tt, &w, cb);
    if (!cb.hasHit()) return false;
    out.distance = start + cb.m_closestHitFraction * (len - start);
    out.point = vec(from + d * out.distance);
    btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : -d;
    if (n.dot(d) > 0) n = -n;
    out.normal = vec(n);
    out.collider = c.id;
    out.triangle = cb.triangle;
    return true;
}

namespace {
// Distance along the ray where it enters the box, or +inf when it misses within `limit`;
// `exit` receives where it leaves. `sign` holds, per axis, whether the ray runs towards minus,
// which picks the near and far planes without comparing them.
inline float entryDistance(const btDbvtVolume& v, const btVector3& from, const btVector3& inv, const int* sign,
                           float limit, float* exit = nullptr) {
    const btVector3& mn = v.Mins();
    const btVector3& mx = v.Maxs();
    float t0 = 0, t1 = limit;
    for (int i = 0; i < 3; ++i) {
        const float nearPlane = sign[i] ? mx[i] : mn[i];
        const float farPlane = sign[i] ? mn[i] : mx[i];
        t0 = std::max(t0, (nearPlane - from[i]) * inv[i]);
        t1 = std::min(t1, (farPlane - from[i]) * inv[i]);
    }
    if (t0 > t1) return std::numeric_limits<float>::infinity();
    if (exit) *exit = t1;
    return t0;
}
}  // namespace

int World::Impl::rayAll(Vec3 origin, Vec3 dir, float maxDist, const QueryFilter& f, bool nearestOnly) const {
    hits.clear();
    btVector3 d = bt(dir);
    if (d.length2() < 1e-12f || !(maxDist > 0)) return 0;
    d.normalize();
    btVector3 from = bt(origin);
    float len = rayLimit(from, maxDist);
    if (!(len > 0)) return 0;
    if (!nearestOnly) {
        gatherRay(from, from + d * len, f);
        RawHit h;
        for (Collider* c : candidates)
            if (rayCollider(*c, from, d, len, h)) hits.push_back(h);
        return int(hits.size());
    }
    // Nearest hit: walk both broadphase trees nearest box first and stop at boxes beyond the best
    // hit so far, so far-away colliders and the far part of a mesh are never tested.
    optimizeBroadphase();
    btVector3 inv(d.x() == 0 ? BT_LARGE_FLOAT : 1 / d.x(), d.y() == 0 ? BT_LARGE_FLOAT : 1 / d.y(),
                  d.z() == 0 ? BT_LARGE_FLOAT : 1 / d.z());
    const int sign[3] = {inv.x() < 0, inv.y() < 0, inv.z() < 0};
    RawHit best;
    bool found = false;
    float limit = len;
    for (int set = 0; set < 2; ++set) {
        const btDbvtNode* root = broadphase.m_sets[set].m_root;
        if (!root) continue;
        float t = entryDistance(root->volume, from, inv, sign, limit);
        if (!(t <= limit)) continue;
        rayStack.clear();
        rayStack.push_back({root, t});
        while (!rayStack.empty()) {
            RayNode node = rayStack.back();
            rayStack.pop_back();
            if (node.t > limit) continue;
            if (node.node->isleaf()) {
                // Nothing of this leaf lies beyond where the ray leaves its box: a shorter ray
                // walks less of a mesh's tree.
                float exit = limit;
                const float entry = entryDistance(node.node->volume, from, inv, sign, limit, &exit);
                candidates.clear();
                const auto* proxy = static_cast<const btBroadphaseProxy*>(node.node->data);
                AabbGather::add(static_cast<const btCollisionObject*>(proxy->m_clientObject), candidates);
                for (Collider* c : candidates) {
                    if (!passes(*c, f)) continue;
                    RawHit h;
                    // Slightly past the best hit, so an equal distance with a lower id still shows.
                    const float end = std::min({len, limit + 1e-4f, exit + 1e-3f});
                    if (!rayCollider(*c, from, d, end, h, entry)) continue;
                    if (!found || hitLess(h, best)) {
                        best = h;
                        found = true;
                        limit = std::min(limit, h.distance);
                    }
                }
                continue;
            }
            // The walk is a chain of dependent loads; fetching the grandchildren now overlaps
            // their latency with the box tests below.
            for (const btDbvtNode* child : node.node->childs)
                if (!child->isleaf()) {
                    __builtin_prefetch(child->childs[0]);
                    __builtin_prefetch(child->childs[1]);
                }
            float ta = entryDistance(node.node->childs[0]->volume, from, inv, sign, limit);
            float tb = entryDistance(node.node->childs[1]->volume, from, inv, sign, limit);
            // Push the farther child first so the nearer one is walked first.
            const btDbvtNode* na = node.node->childs[0];
            const btDbvtNode* nb = node.node->childs[1];
            if (ta < tb) {
                std::swap(ta, tb);
                std::swap(na, nb);
            }
            if (ta <= limit) rayStack.push_back({na, ta});
            if (tb <= limit) rayStack.push_back({nb, tb});
        }
    }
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
