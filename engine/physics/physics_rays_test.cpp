// Ray queries of phys::World against independent references: signed distances for primitives,
// every triangle for meshes, and rays cast before and after each kind of change to the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/lcg.h"

using namespace engine::phys;

namespace {

using engine::test::Lcg;

// Plain double-precision vectors for the reference side. The world works in `Vec3`, so widening to
// double keeps the expected values from sharing the rounding of the code under test.
struct D3 {
    double x, y, z;
};
D3 d3(Vec3 v) { return {v.x, v.y, v.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(D3 a) { return std::sqrt(dot(a, a)); }

// ------------------------------------------------------------------ primitives

// A primitive placed in the world, with its signed distance (negative inside).
struct Solid {
    // The order matters: the tests pick a kind with `Kind(i % 3)`, so 0, 1 and 2 must stay the
    // three kinds. A new kind at the end is not picked until those expressions change.
    enum Kind { Sphere, Box, Capsule } kind;
    D3 centre;
    double yawDeg;  // boxes only, about +Y
    D3 half;        // box half extents; sphere radius in x; capsule radius in x, height in y
    // Stays `kNone` until `addSolid` fills it in; hits are matched back to their solid through it.
    ColliderId id = kNone;

    // Moves the point into a frame centred on the shape, then measures how far it lies outside.
    // The magnitude matters as well as the sign: callers compare it with depths and tolerances and
    // difference it to get normals.
    double distance(D3 p) const {
        D3 l = p - centre;
        switch (kind) {
            case Sphere: return length(l) - half.x;
            case Box: {
                const double a = -yawDeg * M_PI / 180;  // into the box frame
                const D3 b{l.x * std::cos(a) + l.z * std::sin(a), l.y, -l.x * std::sin(a) + l.z * std::cos(a)};
                // Per axis, how far the point lies beyond the face, negative when within the slab.
                // With half extents of 1, the point (3, 0, 0) gives (2, -1, -1): the outside part
                // has length 2 and the inside term is 0, so the distance is 2. The centre gives -1
                // on each axis and so -1, the depth below the nearest face.
                const D3 q{std::abs(b.x) - half.x, std::abs(b.y) - half.y, std::abs(b.z) - half.z};
                const D3 out{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
                return length(out) + std::min(std::max({q.x, q.y, q.z}), 0.0);
            }
            case Capsule: {
                // The height counts both caps, so the core segment reaches only height / 2 -
                // radius from the centre: radius 0.5 and height 3 give h = 1 and tips at 1.5. The
                // clamp to 0 turns a capsule shorter than its own diameter into a sphere, as with
                // radius 0.6 and height 0.5.
                const double r = half.x, h = std::max(0.0, half.y / 2 - r);
                const double y = std::clamp(l.y, -h, h);
                return length(D3{l.x, l.y - y, l.z}) - r;
            }
        }
        // Only reached for a value outside the enum; it reads as far away from everything.
        return 1e9;
    }
};

// Creates the collider that matches `distance` and writes its id back into `s`. Pass the solid
// that will be looked up later: an id stored in a temporary copy is lost. The box case sets no
// kind and relies on the default of the descriptor.
ColliderId addSolid(World& w, Solid& s) {
    ColliderDesc d;
    d.pose.position = {float(s.centre.x), float(s.centre.y), float(s.centre.z)};
    switch (s.kind) {
        case Solid::Sphere:
            d.shape.kind = ShapeKind::Sphere;
            d.shape.radius = float(s.half.x);
            break;
        case Solid::Box:
            d.shape.halfExtents = {float(s.half.x), float(s.half.y), float(s.half.z)};
            d.pose.rotation = engine::Quaternion::angleAxis(float(s.yawDeg), {0, 1, 0});
            break;
        case Solid::Capsule:
            d.shape.kind = ShapeKind::Capsule;
            d.shape.radius = float(s.half.x);
            d.shape.height = float(s.half.y);
            break;
    }
    s.id = w.createCollider(d);
    return s.id;
}

class PhysicsRays : public ::testing::Test {
protected:
    // The settings live outside `World`, so a new world does not restore them. Resetting on both
    // sides keeps a test from inheriting changed settings and from leaving its own behind.
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
    ColliderId add(Solid& s) { return addSolid(w, s); }

    World w;
};

// The reference walks along each ray in small steps and asks every solid for its signed distance.
// It sees entries late and can miss grazes, so it gives an upper bound on the first hit and a list
// of shapes that must be found, not an exact answer.
TEST_F(PhysicsRays, NearestAndAllHitsMatchTheShapesAcrossAMixedScene) {
    Lcg r{21};
    std::vector<Solid> solids;
    for (int i = 0; i < 80; ++i) {
        Solid s{Solid::Kind(i % 3), {r.range(-12, 12), r.range(-3, 3), r.range(-12, 12)}, 0, {}};
        if (s.kind == Solid::Sphere) s.half = {r.range(0.3f, 1.2f), 0, 0};
        if (s.kind == Solid::Box) {
            s.half = {r.range(0.2f, 1.5f), r.range(0.2f, 1.5f), r.range(0.2f, 1.5f)};
            // Boxes have i = 1, 4, 7 and so on, which alternate between odd and even, so
            // axis-aligned and turned boxes both occur in equal measure.
            s.yawDeg = i % 2 ? r.range(0, 90) : 0;
        }
        if (s.kind == Solid::Capsule) s.half = {r.range(0.2f, 0.6f), r.range(0.5f, 3), 0};
        solids.push_back(s);
    }
    // Added only once they sit in the vector, so that the ids land in the elements the checks
    // below search.
    for (Solid& s : solids) add(s);

    // Marching finds whatever the ray enters by more than kDeep: every shape is at least 0.2 thick,
    // so such a chord is far longer than a step.
    const double kStep = 0.02, kDeep = -0.01;
    const float kMax = 30;
    // Larger than the 80 solids, so a full list of hits, one per collider, is never cut short.
    RawHit all[128];
    int checked = 0;
    for (int ray = 0; ray < 150; ++ray) {
        // Aimed near a shape, so most rays meet several.
        Vec3 o{r.range(-15, 15), r.range(-5, 5), r.range(-15, 15)};
        // 150 rays over 80 solids aim at each solid at least once. The offsets of up to 1 on each
        // axis also let a ray pass beside its target.
        const Solid& aim = solids[std::size_t(ray) % solids.size()];
        Vec3 dir{float(aim.centre.x) + r.range(-1, 1) - o.x, float(aim.centre.y) + r.range(-1, 1) - o.y,
                 float(aim.centre.z) + r.range(-1, 1) - o.z};
        const double len = length(d3(dir));
        // The march uses a unit direction so that `t` is a distance comparable with `h.distance`.
        // The world gets `dir` at its original length, so the query also has to cope with
        // directions that are not normalised.
        const D3 u = d3(dir) * (1 / len);
        // Shapes the origin lies in are never reported; marching skips them too.
        std::vector<bool> around(solids.size());
        for (std::size_t i = 0; i < solids.size(); ++i) around[i] = solids[i].distance(d3(o)) < 0;
        // First point of the ray deep inside another shape, and every shape it enters.
        double first = -1;
        std::vector<bool> entered(solids.size(), false);
        for (double t = 0; t <= kMax; t += kStep) {
            const D3 p = d3(o) + u * t;
            for (std::size_t i = 0; i < solids.size(); ++i)
                if (!around[i] && solids[i].distance(p) < kDeep) {
                    // The walk goes on past the first entry, because the check of all hits needs
                    // every shape further along too.
                    entered[i] = true;
                    if (first < 0) first = t;
                }
        }
        SCOPED_TRACE(testing::Message() << "ray " << ray);
        RawHit h;
        const bool hit = w.castRay(o, dir, kMax, {}, &h);
        const int n = w.castRayAll(o, dir, kMax, {}, all, 128);
        // The world may still report a shape here that the march crossed at less than 0.01 deep or
        // between two samples, so neither a hit nor a miss can be demanded.
        if (first < 0) {
            // Nothing entered deeply; at most a graze.
            if (hit) {
                EXPECT_GT(h.distance, 0);
            }
            continue;
        }
        ++checked;
        ASSERT_TRUE(hit);
        const Solid& s = *std::find_if(solids.begin(), solids.end(), [&](const Solid& x) { return x.id == h.collider; });
        EXPECT_NEAR(s.distance(d3(h.point)), 0, 2e-3) << "the point lies on the reported shape";
        // Only an upper bound: the march notices a shape once it is 0.01 deep and at a multiple of
        // 0.02, so the true hit usually comes a little earlier. A hit that is too near is caught
        // by the check above, since its point would not lie on the shape.
        EXPECT_LE(h.distance, first + 1e-3) << "nothing nearer was skipped";
        const D3 p = d3(h.point);
        const double e = 1e-3;
        // Central differences of the signed distance give its gradient, which points straight out
        // of the shape. The division by 2e is left out because only the direction is used. The
        // limit of 0.95 allows about 18 degrees, and the length test avoids dividing by zero where
        // the differences cancel.
        const D3 grad{s.distance(p + D3{e, 0, 0}) - s.distance(p - D3{e, 0, 0}),
                      s.distance(p + D3{0, e, 0}) - s.distance(p - D3{0, e, 0}),
                      s.distance(p + D3{0, 0, e}) - s.distance(p - D3{0, 0, e})};
        if (length(grad) > 1e-9) {
            EXPECT_GT(dot(d3(h.normal), grad * (1 / length(grad))), 0.95) << "the normal points out of the shape";
        }
        // All hits: the nearest first, every entered shape listed, each once, in order.
        ASSERT_GE(n, 1);
        EXPECT_EQ(all[0].collider, h.collider);
        EXPECT_FLOAT_EQ(all[0].distance, h.distance);
        // Equal distances are allowed, as two shapes can be met at the same point.
        for (int i = 1; i < n; ++i) EXPECT_LE(all[i - 1].distance, all[i].distance);
        for (std::size_t i = 0; i < solids.size(); ++i) {
            if (!entered[i]) continue;
            // Exactly one: zero means a shape was skipped, two that it was reported twice. Shapes
            // that were only grazed are not counted either way.
            EXPECT_EQ(std::count_if(all, all + n, [&](const RawHit& x) { return x.collider == solids[i].id; }), 1)
                << "collider " << solids[i].id;
        }
    }
    // Guards against a scene or generator change that would leave the loop skipping nearly every
    // ray and the test passing without checking anything.
    EXPECT_GT(checked, 100) << "most rays should meet something";
}

// Fixes the rule for an origin exactly on a surface: a ray heading inwards hits at distance 0 with
// the outward normal, and one heading outwards does not meet the shape it leaves. A ray sliding in
// the plane of a face counts as meeting the box, at the side it reaches first: from x = -3 to the
// side at x = -1 is 2.
TEST_F(PhysicsRays, RaysStartingOnASurfaceMeetItWhenRunningInAndNotWhenRunningOut) {
    struct Case {
        const char* name;
        Solid solid;
        Vec3 origin, dir;
        bool hits;
        // Distance and normal are compared only when a hit is expected; in the other rows they are
        // fillers.
        float distance;
        Vec3 normal;
    };
    const Solid box{Solid::Box, {0, 0, 0}, 0, {1, 1, 1}};
    const Solid ball{Solid::Sphere, {0, 0, 0}, 0, {1, 0, 0}};
    // Radius 0.5 and height 3 put the straight side at x = 0.5 for y from -1 to 1 and the tip at y
    // = 1.5, which is where the two capsule rows start.
    const Solid pill{Solid::Capsule, {0, 0, 0}, 0, {0.5, 3, 0}};
    const Case cases[] = {
        {"down from a box's top", box, {0.3f, 1, 0.2f}, {0, -1, 0}, true, 0, {0, 1, 0}},
        {"up from a box's top", box, {0.3f, 1, 0.2f}, {0, 1, 0}, false, 0, {}},
        {"in the plane of a box's top, towards it", box, {-3, 1, 0.2f}, {1, 0, 0}, true, 2, {-1, 0, 0}},
        {"into a sphere from its surface", ball, {0, 1, 0}, {0, -1, 0}, true, 0, {0, 1, 0}},
        {"out of a sphere from its surface", ball, {0, 1, 0}, {0, 1, 0}, false, 0, {}},
        {"into a capsule's side from its surface", pill, {0.5f, 0.2f, 0}, {-1, 0, 0}, true, 0, {1, 0, 0}},
        {"out of a capsule's cap from its tip", pill, {0, 1.5f, 0}, {0, 1, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // A copy, because `addSolid` writes the id into its argument and the table is const.
        Solid s = c.solid;
        const ColliderId id = addSolid(world, s);
        RawHit h;
        const bool hit = world.castRay(c.origin, c.dir, 10, {}, &h);
        EXPECT_EQ(hit, c.hits);
        if (hit && c.hits) {
            EXPECT_EQ(h.collider, id);
            EXPECT_NEAR(h.distance, c.distance, 1e-4f);
            EXPECT_NEAR(h.normal.x, c.normal.x, 1e-4f);
            EXPECT_NEAR(h.normal.y, c.normal.y, 1e-4f);
        }
    }
}

// ------------------------------------------------------------------ changes to the world

TEST_F(PhysicsRays, RaysSeeEveryMoveAndMembershipChange) {
    // Each row builds a scene, changes it and names two origins: one whose ray must see the new
    // state and one where the collider used to be. The loop below casts from both before the
    // change, so a cached structure that misses an update shows up as a stale hit or a missing
    // one.
    struct Case {
        const char* name;
        // Builds the scene and returns the collider the second ray should hit.
        std::function<ColliderId(World&)> setup;
        // Receives the id that `setup` returned. Rows that need an intermediate state cast a ray
        // of their own in here.
        std::function<void(World&, ColliderId)> change;
        Vec3 hitFrom;  // rays run along +Z
        bool hits;
        Vec3 missFrom;  // where the collider no longer is
    };
    auto staticBox = [](World& world) {
        ColliderDesc d;
        d.pose.position = {0, 0, 5};
        return world.createCollider(d);
    };
    // The collider keeps its default local pose, so it sits exactly at the body's position `at`.
    auto bodyBox = [](World& world, bool kinematic, Vec3 at) {
        BodyDesc b;
        b.kinematic = kinematic;
        ColliderDesc d;
        d.body = world.createBody(b, Pose{at, {}});
        return world.createCollider(d);
    };
    auto bodyOf = [](World& world, ColliderId c) { return world.attachedBody(c); };
    // For rows where the collider has no old place to check, because it vanished or only changed
    // in size. A ray from here runs clear of these scenes.
    const Vec3 far{100, 100, 100};
    const Case cases[] = {
        {"static collider moved", staticBox,
         [](World& world, ColliderId c) { world.setColliderPose(c, Pose{{10, 0, 5}, {}}); }, {10, 0, 0}, true,
         {0, 0, 0}},
        {"moved static collider settles, then moves again", staticBox,
         [](World& world, ColliderId c) {
             world.setColliderPose(c, Pose{{10, 0, 5}, {}});
             RawHit h;
             // A ray after each step gives the ray trees a chance to update while the collider
             // stands still for 40 steps. The second move then starts from the settled state
             // rather than from one still marked as moving.
             for (int i = 0; i < 40; ++i) {
                 world.step(0.02f);
                 world.castRay({10, 0, 0}, {0, 0, 1}, 20, {}, &h);
             }
             world.setColliderPose(c, Pose{{20, 0, 5}, {}});
         },
         {20, 0, 0}, true, {10, 0, 0}},
        {"static collider disabled", staticBox, [](World& world, ColliderId c) { world.setColliderEnabled(c, false); },
         {0, 0, 0}, false, far},
        {"static collider disabled and enabled again", staticBox,
         [](World& world, ColliderId c) {
             world.setColliderEnabled(c, false);
             RawHit h;
             // Without a ray between the two calls, disabling and enabling could cancel out before
             // any query noticed, and the return of a collider already dropped would go untested.
             world.castRay({0, 0, 0}, {0, 0, 1}, 20, {}, &h);
             world.setColliderEnabled(c, true);
         },
         {0, 0, 0}, true, far},
        {"static collider destroyed", staticBox, [](World& world, ColliderId c) { world.destroyCollider(c); },
         {0, 0, 0}, false, far},
        {"static collider grown", staticBox,
         [](World& world, ColliderId c) {
             ShapeDesc s;
             // The new box reaches x = 3, so the ray at x = 2.5 hits only if the wider bounds have
             // reached the trees.
             s.halfExtents = {3, 0.5f, 0.5f};
             world.setShape(c, s);
         },
         {2.5f, 0, 0}, true, far},
        {"dynamic body falls", [&](World& world) { return bodyBox(world, false, {0, 3, 5}); },
         [](World& world, ColliderId) {
             for (int i = 0; i < 25; ++i) world.step(0.02f);  // 0.5 s: about 1.2 m down
         },
         {0, 1.8f, 0}, true, {0, 3, 0}},
        {"kinematic body moved to", [&](World& world) { return bodyBox(world, true, {0, 0, 5}); },
         [&](World& world, ColliderId c) {
             // The move is followed by a step before the ray is cast. The teleport rows cast with
             // no step at all and must still see the new place.
             world.moveBodyTo(bodyOf(world, c), {10, 0, 5});
             world.step(0.02f);
         },
         {10, 0, 0}, true, {0, 0, 0}},
        {"body teleported without a step", [&](World& world) { return bodyBox(world, false, {0, 0, 5}); },
         [&](World& world, ColliderId c) { world.teleportBody(bodyOf(world, c), Pose{{10, 0, 5}, {}}); }, {10, 0, 0},
         true, {0, 0, 0}},
        {"second collider of a compound body teleported",
         [](World& world) {
             BodyDesc b;
             b.useGravity = false;
             BodyId body = world.createBody(b, Pose{{0, 0, 5}, {}});
             ColliderDesc d;
             d.body = body;
             d.pose.position = {-2, 0, 0};
             world.createCollider(d);
             // With the body at x = 10, a local offset of 2 puts this collider at x = 12 and its
             // sibling at x = 8. The ray at 12 therefore tests that the offset is applied to a
             // collider other than the first.
             d.pose.position = {2, 0, 0};
             return world.createCollider(d);
         },
         [&](World& world, ColliderId c) { world.teleportBody(bodyOf(world, c), Pose{{10, 0, 5}, {}}); }, {12, 0, 0},
         true, {2, 0, 0}},
        {"static collider attached to a body that then moves", staticBox,
         [](World& world, ColliderId c) {
             BodyDesc b;
             b.kinematic = true;
             BodyId body = world.createBody(b, Pose{{0, 0, 5}, {}});
             world.attach(c, body, Pose{});
             RawHit h;
             // Cast after attaching and before teleporting, so that the collider has already been
             // seen as part of the body when the body moves. An entry left over from its time as a
             // static collider would still answer at x = 0.
             world.castRay({0, 0, 0}, {0, 0, 1}, 20, {}, &h);
             world.teleportBody(body, Pose{{10, 0, 5}, {}});
         },
         {10, 0, 0}, true, {0, 0, 0}},
        {"body collider grown", [&](World& world) { return bodyBox(world, true, {0, 0, 5}); },
         [](World& world, ColliderId c) {
             ShapeDesc s;
             s.halfExtents = {3, 0.5f, 0.5f};
             world.setShape(c, s);
         },
         {2.5f, 0, 0}, true, far},
        {"body collider turned into a sphere", [&](World& world) { return bodyBox(world, true, {0, 0, 5}); },
         [](World& world, ColliderId c) {
             ShapeDesc s;
             s.kind = ShapeKind::Sphere;
             s.radius = 2;
             world.setShape(c, s);
         },
         {1.5f, 0, 0}, true, far},
        {"body collider grown from nothing",
         [](World& world) {
             ColliderDesc d;
             // Starts with no volume at all. A collider passed over for being empty must still be
             // picked up once it has a size.
             d.shape.halfExtents = {0, 0, 0};
             d.body = world.createBody(BodyDesc{}, Pose{{0, 0, 5}, {}});
             return world.createCollider(d);
         },
         [](World& world, ColliderId c) {
             ShapeDesc s;
             s.halfExtents = {0.5f, 0.5f, 0.5f};
             world.setShape(c, s);
         },
         {0, 0, 0}, true, far},
        {"body beside a body sent to nowhere",
         [&](World& world) {
             for (int i = 0; i < 6; ++i) bodyBox(world, true, {5 + float(i), 0, 5});
             return bodyBox(world, true, {0, 0, 5});
         },
         [](World& world, ColliderId) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // Body 1 is taken to be one of the six neighbours, not the target. Comparisons with
             // NaN are false, so bounds merged with such a pose can come out wrong and hide
             // everything that shares them; the target must stay visible all the same.
             world.teleportBody(1, Pose{{nan, nan, nan}, {}});
         },
         {0, 0, 0}, true, far},
        {"body deactivated", [&](World& world) { return bodyBox(world, true, {0, 0, 5}); },
         [&](World& world, ColliderId c) { world.setBodyActive(bodyOf(world, c), false); }, {0, 0, 0}, false, far},
        {"character mover teleported",
         [](World& world) {
             MoverDesc m;
             return world.createMover(m, {0, 0, 5});
         },
         [](World& world, ColliderId c) { world.teleportMover(c, {10, 0, 5}); }, {10, 0, 0}, true, {0, 0, 0}},
        {"collider turned into a trigger that queries skip", staticBox,
         [](World& world, ColliderId c) {
             // Changes a setting shared by all worlds, which is why the loop below resets the
             // settings for every row.
             setQueriesHitTriggers(false);
             world.setTrigger(c, true);
         },
         {0, 0, 0}, false, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        World world;
        const ColliderId target = c.setup(world);
        RawHit h;
        // Rays before the change, so the change has to reach trees already built.
        world.castRay(c.missFrom, {0, 0, 1}, 20, {}, &h);
        world.castRay(c.hitFrom, {0, 0, 1}, 20, {}, &h);
        c.change(world, target);
        const bool hit = world.castRay(c.hitFrom, {0, 0, 1}, 20, {}, &h);
        EXPECT_EQ(hit, c.hits);
        if (hit && c.hits) {
            EXPECT_EQ(h.collider, target);
        }
        // Has room for more hits than expected, so that a collider listed twice, say once from an
        // old entry and once from a new one, shows up as a count of 2 instead of being cut off.
        RawHit all[4];
        EXPECT_EQ(world.castRayAll(c.hitFrom, {0, 0, 1}, 20, {}, all, 4), c.hits ? 1 : 0);
        EXPECT_FALSE(world.castRay(c.missFrom, {0, 0, 1}, 20, {}, &h)) << "hit where it was";
    }
}

// The moving ray tree follows every move, small (within the bounds it keeps grown) or large, one
// collider at a time between rays, and colliders that stop settle back: rays always give exactly
// what a world built afresh with the colliders where they now are gives.
TEST_F(PhysicsRays, MovedCollidersGiveTheRaysOfAFreshlyBuiltWorld) {
    Lcg r{31};
    std::vector<Solid> solids;
    for (int i = 0; i < 60; ++i) {
        Solid s{Solid::Kind(i % 3), {r.range(-12, 12), r.range(-2, 2), r.range(-12, 12)}, 0, {}};
        // The second number is the capsule's height. Spheres draw it too but ignore it, as only x
        // is their radius.
        s.half = s.kind == Solid::Box ? D3{r.range(0.2f, 1.0f), r.range(0.2f, 1.0f), r.range(0.2f, 1.0f)}
                                      : D3{r.range(0.2f, 0.6f), r.range(0.8f, 2.0f), 0};
        solids.push_back(s);
    }
    for (Solid& s : solids) add(s);
    // Must convert exactly as `addSolid` does, from the same doubles to the same floats. The
    // comparison below allows no tolerance, so any other rounding here would fail it.
    auto poseOf = [](const Solid& s) {
        return Pose{{float(s.centre.x), float(s.centre.y), float(s.centre.z)},
                    engine::Quaternion::angleAxis(float(s.yawDeg), {0, 1, 0})};
    };
    struct Probe {
        Vec3 o, d;
    };
    auto randomRay = [&] {
        return Probe{{r.range(-15, 15), r.range(-3, 3), r.range(-15, 15)}, {r.range(-1, 1), r.range(-0.3f, 0.3f), r.range(-1, 1)}};
    };
    auto sameHits = [](const RawHit& a, const RawHit& b) {
        // Compares floats for exact equality on purpose: grown bounds may decide which colliders
        // are tested, but must not leak into the result.
        return a.collider == b.collider && a.distance == b.distance && a.point.x == b.point.x &&
               a.point.y == b.point.y && a.point.z == b.point.z;
    };
    int compared = 0;
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        w.step(0.02f);
        for (std::size_t i = 0; i < solids.size(); ++i) {
            Solid& s = solids[i];
            // A third stops moving from frame 40 (and settles); some start again at frame 90.
            if (frame >= 40 && frame < 90 && i % 3 == 0) continue;
            // The phase depends on the index, so neighbouring colliders drift in different
            // directions rather than as one block.
            const double k = double(frame) * 0.1 + double(i);
            // Staggers the jumps so that each moving collider crosses the scene once in 23 frames:
            // number 30 does so at frames 7, 30, 53 and so on. The shifts along z follow the same
            // pattern with 7.
            if (frame % 23 == int(i % 23)) {
                s.centre.x = -s.centre.x;  // across the scene
            } else if (frame % 7 == int(i % 7)) {
                s.centre.z += 2.5 * std::sin(k);  // out of the grown bounds
            } else {
                s.centre.x += 0.03 * std::cos(k);  // a step that stays inside them
                s.centre.y += 0.02 * std::sin(k);
            }
            // Boxes turn 3 degrees a frame and wrap from 87 back to 0. With unequal half extents
            // that wrap is a sudden change of bounds as well.
            s.yawDeg = s.kind == Solid::Box ? std::fmod(s.yawDeg + 3.0, 90.0) : 0.0;
            w.setColliderPose(s.id, poseOf(s));
            RawHit h;
            const Probe ray = randomRay();
            // The result is dropped; the ray is there so that updates are applied one by one.
            // Casting only after the loop would test a single update of many moves.
            w.castRay(ray.o, ray.d, 30, {}, &h);  // catches up with this one move
        }
        World fresh;
        // Added in the same order as into `w`, so that both worlds hand out the same ids;
        // `sameHits` compares them directly.
        for (const Solid& s : solids) {
            Solid copy = s;
            addSolid(fresh, copy);
        }
        for (int q = 0; q < 30; ++q) {
            const Probe ray = randomRay();
            RawHit a, b;
            const bool hitA = w.castRay(ray.o, ray.d, 30, {}, &a), hitB = fresh.castRay(ray.o, ray.d, 30, {}, &b);
            ASSERT_EQ(hitA, hitB) << "ray " << q;
            if (hitA) {
                EXPECT_TRUE(sameHits(a, b)) << "ray " << q;
                ++compared;
            }
            // 64 places for 60 colliders, so neither list is truncated and the counts can be
            // compared.
            RawHit allA[64], allB[64];
            const int nA = w.castRayAll(ray.o, ray.d, 30, {}, allA, 64), nB = fresh.castRayAll(ray.o, ray.d, 30, {}, allB, 64);
            ASSERT_EQ(nA, nB) << "ray " << q;
            for (int k = 0; k < nA; ++k) EXPECT_TRUE(sameHits(allA[k], allB[k])) << "ray " << q << " hit " << k;
        }
    }
    // Of 3600 rays compared, enough must hit something; two worlds that agree only on misses would
    // prove little.
    EXPECT_GT(compared, 300);
}

// Runs the same load twice. The first 120 frames let reused buffers grow to the size they need,
// and only the second 120 are judged.
TEST_F(PhysicsRays, WarmRayQueriesAllocateNothing) {
    Lcg r{5};
    for (int i = 0; i < 300; ++i) {
        Solid s{Solid::Kind(i % 3), {r.range(-20, 20), r.range(0, 4), r.range(-20, 20)}, 0, {0.5, 1.5, 0.5}};
        add(s);
    }
    BodyDesc b;
    std::vector<BodyId> bodies;
    for (int i = 0; i < 30; ++i) {
        ColliderDesc d;
        // Dynamic bodies dropped from y = 10, so steps keep changing positions and the rays have
        // moved colliders to catch up with.
        d.body = w.createBody(b, Pose{{r.range(-20, 20), 10, r.range(-20, 20)}, {}});
        bodies.push_back(d.body);
        w.createCollider(d);
    }
    // A collider id rather than an index, taken to belong to one of the static solids added first.
    const ColliderId moving = 7;
    RawHit hits[16];
    // Steps belong to Bullet; what is counted is the rays, which rebuild our trees after a step.
    std::uint64_t during = 0;
    auto frame = [&](int f) {
        w.step(0.02f);
        // A static collider moved now and then: the static tree is rebuilt too.
        if (f % 50 == 0) w.setColliderPose(moving, Pose{{float(f % 7), 2, 0}, {}});
        // Opened after the step and the move, so that their allocations stay out of the count.
        // Anything that allocates, such as a test message, must stay out of this block.
        engine::test::AllocationScope scope;
        for (int i = 0; i < 100; ++i) {
            Vec3 o{r.range(-20, 20), 8, r.range(-20, 20)};
            w.castRay(o, {r.range(-0.5f, 0.5f), -1, r.range(-0.5f, 0.5f)}, 30, {}, hits);
            w.castRayAll(o, {r.range(-1, 1), -0.2f, r.range(-1, 1)}, 40, {}, hits, 16);
        }
        during += scope.count();
    };
    for (int f = 0; f < 120; ++f) frame(f);
    // Drops what the warm-up allocated. Without this line the growth of the buffers in the first
    // round would fail the test.
    during = 0;
    for (int f = 0; f < 120; ++f) frame(f);
    EXPECT_EQ(during, 0u);
}

// ------------------------------------------------------------------ meshes

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    // Hands out pointers into the two vectors, so call it only after the last `quad` or `grid`:
    // growing a vector can move its storage. The Mesh must also outlive any use of the source. The
    // last number counts indices, three to a triangle.
    MeshSource source() const {
        return MeshSource{vertices.data(), int(vertices.size()), indices.data(), int(indices.size())};
    }
    // The quad x, y in [-1, 1] at depth z, facing -Z (or +Z).
    void quad(float z, bool facingPlusZ) {
        auto base = std::uint32_t(vertices.size());
        vertices.insert(vertices.end(), {{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}});
        if (facingPlusZ)
            indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // A grid of n x n cells of size 1 in x, z from the origin, heights by `h`, facing up.
    void grid(int n, const std::function<float(int, int)>& h) {
        // Vertices go row by row with n + 1 to a row, which the index arithmetic below relies on.
        // For n = 4, the cell at x = 1, z = 2 has a = 2 * 5 + 1 = 11, b = 12, c = 16 and d = 17.
        // It yields triangles 18 and 19, split along the diagonal from b to c.
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) vertices.push_back({float(x), h(x, z), float(z)});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                auto a = std::uint32_t(z * (n + 1) + x), b = a + 1, c = a + std::uint32_t(n + 1), d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
};

TEST_F(PhysicsRays, MeshesReportTheNearestFrontTriangleThroughPoseAndScale) {
    // Three quads along local Z: two facing -Z at z = 0 and 2, one facing +Z at z = 4. The
    // collider turns local +Z to world +X and doubles depth, so they stand at x = 10, 14 and 18.
    Mesh m;
    m.quad(0, false);
    m.quad(2, false);
    m.quad(4, true);
    const MeshSource src = m.source();
    ColliderDesc d;
    d.shape.kind = ShapeKind::Mesh;
    d.shape.mesh = &src;
    // The scale applies in the mesh's own frame, before rotation and position: local z = 2 becomes
    // 4, is turned onto world X and lands at 10 + 4 = 14.
    d.shape.meshScale = {1, 1, 2};
    d.pose.position = {10, 0, 0};
    d.pose.rotation = engine::Quaternion::angleAxis(90, {0, 1, 0});
    const ColliderId mesh = w.createCollider(d);
    struct Case {
        const char* name;
        Vec3 origin, dir;
        // Measured in world units whatever the length of `dir`: the row with direction (3, 0, 0)
        // still expects a distance of 10.
        float maxDist;
        bool hits;
        float distance;
        // Quad number q, counted from 0, owns triangles 2q and 2q + 1, so 4 is the first triangle
        // of the third quad.
        int triangle;
        float normalX;
    };
    // World z = 0.3 is local x = -0.3; with y = 0.2 that is the first triangle of each quad.
    const Case cases[] = {
        {"first quad from the front", {0, 0.2f, 0.3f}, {1, 0, 0}, 50, true, 10, 0, -1},
        {"between the first two, onwards", {12, 0.2f, 0.3f}, {1, 0, 0}, 50, true, 2, 2, -1},
        {"lower triangle of the first quad", {0, -0.5f, 0.3f}, {3, 0, 0}, 50, true, 10, 1, -1},
        {"the third quad from behind", {16, 0.2f, 0.3f}, {1, 0, 0}, 50, false, 0, 0, 0},
        {"the third quad from its front", {30, 0.2f, 0.3f}, {-1, 0, 0}, 50, true, 12, 4, 1},
        {"the first quad from behind", {13, 0.2f, 0.3f}, {-1, 0, 0}, 50, false, 0, 0, 0},
        {"beside the quads", {0, 0.2f, 1.5f}, {1, 0, 0}, 50, false, 0, 0, 0},
        {"too short to reach", {0, 0.2f, 0.3f}, {1, 0, 0}, 9.9f, false, 0, 0, 0},
        {"just long enough", {0, 0.2f, 0.3f}, {1, 0, 0}, 10.01f, true, 10, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHit h;
        const float dl = std::sqrt(c.dir.x * c.dir.x + c.dir.y * c.dir.y + c.dir.z * c.dir.z);
        const bool hit = w.castRay(c.origin, c.dir, c.maxDist, {}, &h);
        ASSERT_EQ(hit, c.hits);
        // On an expected miss the remaining columns hold fillers, so there is nothing more to
        // compare.
        if (!hit) continue;
        EXPECT_EQ(h.collider, mesh);
        EXPECT_NEAR(h.distance, c.distance, 1e-4f);
        EXPECT_EQ(h.triangle, c.triangle);
        EXPECT_NEAR(h.normal.x, c.normalX, 1e-5f);
        EXPECT_NEAR(h.point.x, c.origin.x + c.dir.x / dl * c.distance, 1e-4f);
    }
}

// Replaces the tree search by a loop over all triangles in double precision, so that a node
// wrongly skipped by the search shows up as a different distance or triangle.
TEST_F(PhysicsRays, MeshRaysMatchEveryTriangleTestedOneByOne) {
    Mesh m;
    m.grid(40, [](int x, int z) { return 0.6f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.45f); });
    const MeshSource src = m.source();
    ColliderDesc d;
    d.shape.kind = ShapeKind::Mesh;
    d.shape.mesh = &src;
    // Centres the 40 by 40 grid on the origin; the reference adds the same offset to each vertex.
    // Origins reach out to 22, so some rays start beyond the rim.
    d.pose.position = {-20, 0, -20};
    w.createCollider(d);
    Lcg r{77};
    int compared = 0;
    for (int ray = 0; ray < 300; ++ray) {
        // Mostly down onto the mesh, some low and slanting, some from below.
        const bool below = ray % 10 == 0;
        // The surface stays within 0.6 of y = 0, so starts at 0.8 or higher lie above it and -3
        // lies below. Its slopes are at most 0.42 along x and 0.27 along z, so the rays from
        // below, with y at 1 and x and z within 1 before scaling, meet back faces only and must
        // miss.
        const D3 o{r.range(-22, 22), below ? -3.0 : r.range(0.8f, 6), r.range(-22, 22)};
        D3 dir{r.range(-1, 1), below ? 1.0 : -r.range(0.05f, 1), r.range(-1, 1)};
        dir = dir * (1 / length(dir));
        // Every triangle on its own, in double precision; front faces only.
        double best = 1e9, second = 1e9;
        int bestTri = -1;
        double edge = 1;  // how close the best hit lies to its triangle's edge
        D3 normal{0, 0, 0};
        for (std::size_t t = 0; t * 3 < m.indices.size(); ++t) {
            const D3 a = d3(m.vertices[m.indices[3 * t]]) + D3{-20, 0, -20};
            const D3 b = d3(m.vertices[m.indices[3 * t + 1]]) + D3{-20, 0, -20};
            const D3 c = d3(m.vertices[m.indices[3 * t + 2]]) + D3{-20, 0, -20};
            // Left unnormalised: its length cancels in the distance and is divided out of the
            // weights through `nn`.
            const D3 n = cross(b - a, c - a);
            const double facing = dot(n, dir);
            // Skips back faces and also parallel ones, where the division below would be by zero.
            if (facing >= 0) continue;
            const double dist = dot(a - o, n) / facing;
            if (dist <= 0 || dist > 40) continue;
            const D3 p = o + dir * dist;
            const double nn = dot(n, n);
            // Barycentric weights of the point: each is 0 on the edge opposite its corner and 1 at
            // the corner, and together they sum to 1. A negative one puts the point outside, and
            // the smallest tells how near an edge it lies.
            const double wa = dot(cross(c - b, p - b), n) / nn, wb = dot(cross(a - c, p - c), n) / nn,
                         wc = dot(cross(b - a, p - a), n) / nn;
            if (std::min({wa, wb, wc}) < 0) continue;
            if (dist < best) {
                // The former best becomes the runner-up. The gap between the two shows later
                // whether another triangle is so close that either could be the answer.
                second = best;
                best = dist;
                bestTri = int(t);
                edge = std::min({wa, wb, wc});
                normal = n * (1 / std::sqrt(nn));
            } else {
                second = std::min(second, dist);
            }
        }
        RawHit h;
        const bool hit = w.castRay({float(o.x), float(o.y), float(o.z)}, {float(dir.x), float(dir.y), float(dir.z)}, 40,
                                   {}, &h);
        SCOPED_TRACE(testing::Message() << "ray " << ray);
        if (bestTri < 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        // The ray was rounded to float on its way into the world, so the distances agree only to
        // within a tolerance.
        EXPECT_NEAR(h.distance, best, 1e-3);
        // Near an edge either neighbour may answer; elsewhere the triangle is the reference's.
        if (edge > 1e-3 && second - best > 1e-3) {
            EXPECT_EQ(h.triangle, bestTri);
            ++compared;
        }
        EXPECT_GT(dot(d3(h.normal), normal), 0.999) << "the face's own normal";
    }
    // The 30 rays from below can never count, which leaves at most 270 comparisons.
    EXPECT_GT(compared, 150) << "most rays land clear of an edge";
}

TEST_F(PhysicsRays, RaysThroughMeshSeamsNeverSlipThroughAndTiesGoToTheLowerTriangle) {
    // A flat grid: rays straight down at its corners, edge midpoints and diagonal points meet two
    // to six triangles at exactly the same distance.
    Mesh m;
    m.grid(4, [](int, int) { return 0.0f; });
    const MeshSource src = m.source();
    ColliderDesc d;
    d.shape.kind = ShapeKind::Mesh;
    d.shape.mesh = &src;
    w.createCollider(d);
    // From 0.5 to 3.5 in steps of 0.5, which keeps clear of the outer rim. Two even numbers give
    // an inner corner shared by six triangles; one odd number gives the middle of a cell edge and
    // two odd ones the middle of a diagonal, each shared by two.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 8; ++j) {
            const float x = float(i) * 0.5f, z = float(j) * 0.5f;
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
            RawHit h;
            ASSERT_TRUE(w.castRay({x, 5, z}, {0, -1, 0}, 10, {}, &h));
            // Exact equality is fair here, as 5 and the multiples of 0.5 have exact float values.
            EXPECT_EQ(h.distance, 5.0f);
            // The lowest-numbered triangle containing the point.
            int expected = -1;
            for (std::size_t t = 0; t * 3 < m.indices.size() && expected < 0; ++t) {
                const Vec3 a = m.vertices[m.indices[3 * t]], b = m.vertices[m.indices[3 * t + 1]],
                           c = m.vertices[m.indices[3 * t + 2]];
                // Sign of the 2D cross product in the xz plane: which side of the edge from p to q
                // the point lies on, and 0 when it is on the edge.
                auto side = [&](Vec3 p, Vec3 q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
                const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
                // Accepts either winding, and zeros count as inside, so a point on a seam belongs
                // to every triangle that touches it. The point (1, 1) is not in triangle 0 but is
                // a corner of triangle 1, so 1 is expected although later triangles share that
                // corner.
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) expected = int(t);
            }
            EXPECT_EQ(h.triangle, expected);
        }
}

}  // namespace
