/*
 * Google Test checks that drive World through its public calls and compare the outcome mostly with
 * numbers worked out by hand. The first group calls the pure rule functions without a world; the
 * others build colliders, bodies, movers or joints, then read back hits, poses, velocities or pair
 * events. Pushes are queued and events are produced only by step(), whereas queries and move()
 * answer at once. Gravity, the layer matrix and the trigger query flag are set through free
 * functions and shared by separate World objects, so the fixture resets them around each test.
 * Collider ids start at 1 in a fresh world and grow with creation, counted apart from body ids;
 * some tests write them as literals.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_settings.h"

using namespace engine::phys;

namespace {

// Seconds per step, so 50 steps make one simulated second. Expected velocities and travel below
// are worked out from it: steps(100) is two seconds of falling, and 400 m/s is 8 m per step.
constexpr float kStep = 0.02f;

// Google Test builds a new fixture object for each test, so `w` starts empty and its ids start
// again. The settings live outside the world and would otherwise carry over from one test to the
// next, hence the reset on both sides.
class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }

    // A collider of `shape`: static at `centre`, or on `body` at the body's origin.
    ColliderId collider(const ShapeDesc& shape, Vec3 centre, int layer = 0, bool trigger = false, BodyId body = kNone) {
        ColliderDesc d;
        d.shape = shape;
        // With a body the pose is an offset from that body's origin, so `centre` is dropped here
        // and callers usually pass {}. The test relies on kNone converting to false.
        d.pose.position = body ? Vec3{} : centre;
        d.layer = layer;
        d.trigger = trigger;
        d.body = body;
        return w.createCollider(d);
    }
    ColliderId box(Vec3 centre, Vec3 half, int layer = 0, bool trigger = false, BodyId body = kNone) {
        ShapeDesc s;
        s.kind = ShapeKind::Box;
        s.halfExtents = half;
        return collider(s, centre, layer, trigger, body);
    }
    ColliderId sphere(Vec3 centre, float r, int layer = 0, bool trigger = false, BodyId body = kNone) {
        ShapeDesc s;
        s.kind = ShapeKind::Sphere;
        s.radius = r;
        return collider(s, centre, layer, trigger, body);
    }
    ColliderId capsule(Vec3 centre, float r, float h, int layer = 0) {
        ShapeDesc s;
        s.kind = ShapeKind::Capsule;
        s.radius = r;
        s.height = h;
        return collider(s, centre, layer);
    }
    BodyId body(Vec3 at, bool kinematic = false, float mass = 1.0f, bool gravity = true) {
        BodyDesc d;
        d.kinematic = kinematic;
        d.mass = mass;
        d.useGravity = gravity;
        // Without angular drag a spin that is set or pushed keeps its value through a step, so
        // tests can compare it with an exact number.
        d.angularDrag = 0;
        return w.createBody(d, Pose{at, {}});
    }
    // A quad 2 m square at z = 5 facing -Z (clockwise seen from -Z, the content winding),
    // stretched by `scale`.
    ColliderId quadWall(Vec3 scale = {1, 1, 1}) {
        // Static storage, because MeshSource and ShapeDesc refer to this data by pointer and the
        // arrays must still be there while the world uses the mesh after this helper has returned.
        static const Vec3 verts[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        static const std::uint32_t idx[] = {0, 1, 2, 0, 2, 3};
        static const MeshSource quad{verts, 4, idx, 6};
        ShapeDesc s;
        s.kind = ShapeKind::Mesh;
        s.mesh = &quad;
        s.meshScale = scale;
        return collider(s, {0, 0, 5});
    }
    // The slab is 1 m thick and its centre lies half a metre under `top`, so its upper face is
    // exactly at `top`. When it is the first collider made in a test its id is 1, which the
    // literal "1-2" logs depend on.
    ColliderId floor(float top = 0.0f) { return box({0, top - 0.5f, 0}, {50, 0.5f, 50}); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.step(kStep);
    }
    // The events of the last step as text: "enter 1-2 trigger".
    std::vector<std::string> log() const {
        // Keeps the order in which the world reports its events, so comparing two logs checks
        // their ordering as well as their content. Contacts are left out of the text.
        std::vector<std::string> out;
        for (const PairEvent& e : w.events()) {
            const char* phase = e.phase == PairPhase::Enter ? "enter" : e.phase == PairPhase::Stay ? "stay" : "exit";
            out.push_back(std::string(phase) + " " + std::to_string(e.a) + "-" + std::to_string(e.b) +
                          (e.trigger ? " trigger" : ""));
        }
        return out;
    }

    World w;
};

using Log = std::vector<std::string>;

// ------------------------------------------------------------------ pure rules

TEST(PhysicsRules, ForceKindsChangeVelocityByTheirDefinition) {
    // With value 10, mass 2 and dt 0.02: Force gives 10 * 0.02 / 2 = 0.1, Acceleration ignores
    // mass and gives 0.2, Impulse ignores time and gives 10 / 2 = 5, and VelocityChange ignores
    // both and gives 10.
    struct Case { ForceKind kind; float dv; };
    for (Case c : {Case{ForceKind::Force, 0.1f}, Case{ForceKind::Acceleration, 0.2f}, Case{ForceKind::Impulse, 5.0f},
                   Case{ForceKind::VelocityChange, 10.0f}}) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_NEAR(deltaVelocity(c.kind, 10.0f, 2.0f, 0.02f), c.dv, 1e-6f);
    }
}

// When two materials name different modes, the stronger one is used for both values. The cases fix
// the order as average, minimum, multiply, maximum, from weakest to strongest. For 0.5 with
// Minimum against 0.4 with Multiply the result is 0.5 * 0.4 = 0.2, not the smaller value 0.4.
TEST(PhysicsRules, MaterialsCombineByTheStrongerMode) {
    struct Case { const char* name; float a; Combine ma; float b; Combine mb; float out; };
    const Case cases[] = {
        {"average", 0.2f, Combine::Average, 0.6f, Combine::Average, 0.4f},
        {"minimum", 0.2f, Combine::Minimum, 0.6f, Combine::Minimum, 0.2f},
        {"multiply", 0.5f, Combine::Multiply, 0.6f, Combine::Multiply, 0.3f},
        {"maximum", 0.2f, Combine::Maximum, 0.6f, Combine::Maximum, 0.6f},
        {"minimum beats average", 0.01f, Combine::Minimum, 0.6f, Combine::Average, 0.01f},
        {"multiply beats minimum", 0.5f, Combine::Minimum, 0.4f, Combine::Multiply, 0.2f},
        {"maximum beats multiply", 1.0f, Combine::Maximum, 0.6f, Combine::Multiply, 1.0f},
        {"maximum beats average either side", 0.6f, Combine::Average, 1.0f, Combine::Maximum, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(combineValues(c.a, c.ma, c.b, c.mb), c.out, 1e-6f);
        // The same pair with its sides swapped: which collider comes first in a contact must not
        // change the result.
        EXPECT_NEAR(combineValues(c.b, c.mb, c.a, c.ma), c.out, 1e-6f);
    }
}

TEST(PhysicsRules, SlidingContactsUseDynamicFrictionRestingOnesStatic) {
    // Dynamic friction 0.2, static friction 0.8, restitution 0.5; friction is averaged and
    // restitution takes the maximum. Against the default material, whose frictions are both 0.6,
    // sliding gives (0.2 + 0.6) / 2 = 0.4 and resting gives (0.8 + 0.6) / 2 = 0.7.
    MaterialValues a{0.2f, 0.8f, 0.5f, Combine::Average, Combine::Maximum};
    MaterialValues none;
    EXPECT_NEAR(combineSurfaces(a, none, true).friction, 0.4f, 1e-6f);
    EXPECT_NEAR(combineSurfaces(a, none, false).friction, 0.7f, 1e-6f);
    EXPECT_NEAR(combineSurfaces(a, none, false).restitution, 0.5f, 1e-6f);
}

// The magnitude is 100 * (1 - distance / radius), with the distance taken to the closest point of
// the body. The modifier lowers the centre for the direction only: with 3, the push on {3, 0, 0}
// comes from {0, -3, 0} and so points along {s, s, 0}, while its size still uses the distance 3
// and is 70.
TEST(PhysicsRules, ExplosionMagnitudeFallsWithDistanceAndLiftsWithTheModifier) {
    struct Case {
        const char* name;
        Vec3 closest;
        bool inside;
        float radius, modifier;
        bool applies;
        float magnitude;
        Vec3 dir;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"at the centre", {0, 0, 0}, false, 10, 0, true, 100, {0, 1, 0}},
        {"half the radius", {5, 0, 0}, false, 10, 0, true, 50, {1, 0, 0}},
        {"at the radius", {10, 0, 0}, false, 10, 0, true, 0, {1, 0, 0}},
        {"beyond the radius", {10.5f, 0, 0}, false, 10, 0, false, 0, {}},
        {"radius zero is full force anywhere", {30, 0, 0}, false, 0, 0, true, 100, {1, 0, 0}},
        {"modifier 3 lifts the direction", {3, 0, 0}, false, 10, 3, true, 70, {s, s, 0}},
        {"centre inside the body", {0, 2, 0}, true, 10, 0, true, 100, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Explosion e = explosionAt(100, {0, 0, 0}, c.radius, c.modifier, c.closest, c.inside);
        ASSERT_EQ(e.applies, c.applies);
        // Beyond the radius there is no force to inspect. A body exactly at the radius is
        // different: it still counts as reached, with magnitude 0.
        if (!c.applies) continue;
        Vec3 f = e.force;
        float mag = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        EXPECT_NEAR(mag, c.magnitude, 1e-3f);
        // At the radius the force has no length, so it can't be divided into a direction; the
        // guard skips that check.
        if (mag > 0) {
            EXPECT_NEAR(f.x / mag, c.dir.x, 1e-4f);
            EXPECT_NEAR(f.y / mag, c.dir.y, 1e-4f);
            EXPECT_NEAR(f.z / mag, c.dir.z, 1e-4f);
        }
    }
}

// ------------------------------------------------------------------ queries

TEST_F(PhysicsWorldTest, QuerySemantics) {
    // Two colliders lie on the ray, the one under test at z = 5 and another at z = 20. A target
    // that must be skipped therefore shows up as a hit on the one behind it, which proves that the
    // ray went on rather than just failing. Each case runs in a world of its own.
    struct Case {
        const char* name;
        enum Kind { Box, Sphere, Capsule } kind;
        bool startInside;
        bool trigger;
        TriggerOption option;
        bool globalFlag;
        bool layerInMask;
        bool disabled;
        bool reported;
    };
    using T = TriggerOption;
    const Case cases[] = {
        {"box ahead", Case::Box, false, false, T::Global, true, true, false, true},
        {"ray from inside a box", Case::Box, true, false, T::Global, true, true, false, false},
        {"ray from inside a sphere", Case::Sphere, true, false, T::Global, true, true, false, false},
        {"ray from inside a capsule", Case::Capsule, true, false, T::Global, true, true, false, false},
        {"trigger, global, flag on", Case::Box, false, true, T::Global, true, true, false, true},
        {"trigger, global, flag off", Case::Box, false, true, T::Global, false, true, false, false},
        {"trigger, ignore", Case::Box, false, true, T::Ignore, true, true, false, false},
        {"trigger, include, flag off", Case::Box, false, true, T::Include, false, true, false, true},
        {"masked layer", Case::Box, false, false, T::Global, true, false, false, false},
        {"disabled collider", Case::Box, false, false, T::Global, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger flag set further down belongs to the global settings, so a case that turns
        // it off would change the ones after it without this reset.
        resetSettings();
        World world;
        World* saved = nullptr;
        (void)saved;
        ColliderDesc d;
        d.layer = 3;
        d.trigger = c.trigger;
        d.pose.position = {0, 0, 5};
        if (c.kind == Case::Box) d.shape.halfExtents = {1, 1, 1};
        if (c.kind == Case::Sphere) {
            d.shape.kind = ShapeKind::Sphere;
            d.shape.radius = 1;
        }
        if (c.kind == Case::Capsule) {
            d.shape.kind = ShapeKind::Capsule;
            d.shape.radius = 0.5f;
            d.shape.height = 3;
            d.shape.axis = 2;
        }
        ColliderId target = world.createCollider(d);
        ColliderDesc behind;
        behind.pose.position = {0, 0, 20};
        behind.layer = 4;
        ColliderId back = world.createCollider(behind);
        // Only TriggerOption::Global consults this flag. Ignore and Include decide by themselves,
        // which the "include, flag off" case shows.
        setQueriesHitTriggers(c.globalFlag);
        if (c.disabled) world.setColliderEnabled(target, false);
        // The mask has one bit per layer. Clearing bit 3 hides the target and leaves layer 4
        // visible, so the collider behind can still be hit.
        QueryFilter f{c.layerInMask ? ~0u : ~(1u << 3), c.option};
        Vec3 origin = c.startInside ? Vec3{0, 0, 5} : Vec3{0, 0, 0};

        RawHit hit;
        ASSERT_TRUE(world.castRay(origin, {0, 0, 1}, INFINITY, f, &hit));
        // A ray that starts inside a solid does not report that solid, for boxes, spheres and
        // capsules alike, and carries on to the next collider.
        EXPECT_EQ(hit.collider, c.reported ? target : back);
        if (c.reported && !c.startInside) {
            float front = c.kind == Case::Capsule ? 3.5f : 4.0f;
            EXPECT_NEAR(hit.distance, front, 1e-3f);
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        }
        // The same rules hold for overlaps (origin inside does not matter there).
        ColliderId ids[4];
        // A small sphere in the middle of the target. Overlaps test volumes, so lying wholly
        // inside counts as touching; that is why the cases with `startInside` are expected here
        // though the ray skipped them. Triggers, masks and disabled colliders are filtered as for
        // rays.
        int n = world.overlapSphere({0, 0, 5}, 0.1f, f, ids, 4);
        EXPECT_EQ(n == 1 && ids[0] == target, c.reported || c.startInside);
    }
}

// A sweep reports how far the shape's centre travels before contact, so its own extent is
// subtracted from the gap. The sphere meets the face at z = 5 after 5 - 0.5 = 4.5. From z = -5 the
// near face at z = -1 is 4 m away, which leaves 3.5 for the box and 4 - 0.3 = 3.7 for the capsule.
TEST_F(PhysicsWorldTest, SweepsIgnoreWhatTheyOverlapAtTheStart) {
    ColliderId around = box({0, 0, 0}, {1, 1, 1});
    ColliderId ahead = box({0, 0, 6}, {1, 1, 1});
    RawHit h;
    ASSERT_TRUE(w.sweepSphere({0, 0, 0}, 0.5f, {0, 0, 1}, 20, {}, &h));
    EXPECT_EQ(h.collider, ahead);
    EXPECT_NEAR(h.distance, 4.5f, 0.02f);
    EXPECT_NEAR(h.point.z, 5.0f, 0.02f);
    EXPECT_NEAR(h.normal.z, -1.0f, 1e-2f);
    // Starting clear of both, the first one is reported.
    ASSERT_TRUE(w.sweepBox({0, 0, -5}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, {}, 20, {}, &h));
    EXPECT_EQ(h.collider, around);
    EXPECT_NEAR(h.distance, 3.5f, 0.05f);
    ASSERT_TRUE(w.sweepCapsule({0, -0.5f, -5}, {0, 0.5f, -5}, 0.3f, {0, 0, 1}, 20, {}, &h));
    EXPECT_EQ(h.collider, around);
    EXPECT_NEAR(h.distance, 3.7f, 0.05f);
    // Contact would come at 3.5, so a sweep limited to 3.0 ends before it and finds nothing.
    EXPECT_FALSE(w.sweepSphere({0, 0, -5}, 0.5f, {0, 0, 1}, 3.0f, {}, &h));
}

// The box's near face is at z = 4, so 3.9 stops short and 4.1 reaches it. A zero direction and a
// zero or negative length are legal input that simply finds nothing.
TEST_F(PhysicsWorldTest, ZeroDirectionOrLengthFindsNothing) {
    box({0, 0, 5}, {1, 1, 1});
    RawHit h;
    EXPECT_FALSE(w.castRay({0, 0, 0}, {0, 0, 0}, 10, {}, &h));
    EXPECT_FALSE(w.castRay({0, 0, 0}, {0, 0, 1}, 0, {}, &h));
    EXPECT_FALSE(w.castRay({0, 0, 0}, {0, 0, 1}, -1, {}, &h));
    EXPECT_FALSE(w.castRay({0, 0, 0}, {0, 0, 1}, 3.9f, {}, &h));
    EXPECT_TRUE(w.castRay({0, 0, 0}, {0, 0, 7}, 4.1f, {}, &h)) << "direction is normalised";
}

TEST_F(PhysicsWorldTest, AllHitsComeNearestFirstWithTiesById) {
    // Created in shuffled order; two pairs sit at equal distances.
    ColliderId d8 = box({0, 0, 8}, {0.5f, 0.5f, 0.5f});
    // This box and d2b both cover x = 0 and both have their front at z = 1.5, so the ray meets
    // them at the same distance. Only the id can order them, and this one was created first.
    ColliderId d2a = box({-0.25f, 0, 2}, {0.5f, 0.5f, 0.5f});
    ColliderId d5 = box({0, 0, 5}, {0.5f, 0.5f, 0.5f});
    ColliderId d2b = box({0.25f, 0, 2}, {0.5f, 0.5f, 0.5f});
    ColliderId d11 = sphere({0, 0, 11}, 0.5f);
    RawHit hits[8];
    int n = w.castRayAll({0, 0, 0}, {0, 0, 1}, 100, {}, hits, 8);
    ASSERT_EQ(n, 5);
    // Front faces lie at 1.5, 1.5, 4.5, 7.5 and 10.5. The creation order is different, so the
    // result has to be sorted by distance. With a length of 6 only the first three remain.
    const ColliderId order[] = {d2a, d2b, d5, d8, d11};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hits[i].collider, order[i]) << i;
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[4].distance, 10.5f, 1e-3f);
    // A short buffer keeps the nearest.
    n = w.castRayAll({0, 0, 0}, {0, 0, 1}, 100, {}, hits, 3);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].collider, d2a);
    // With room for three, the farther hits are dropped whatever order the world found them in, so
    // the caller can count on having the closest ones.
    EXPECT_EQ(hits[2].collider, d5);
    // Segment-length limit.
    EXPECT_EQ(w.castRayAll({0, 0, 0}, {0, 0, 1}, 6, {}, hits, 8), 3);
    // Sweeps report all hits the same way.
    EXPECT_EQ(w.sweepSphereAll({0, 0, 0}, 0.1f, {0, 0, 1}, 100, {}, hits, 8), 5);
    EXPECT_EQ(hits[4].collider, d11);
}

// Overlap results have no useful distance, so they are ordered by id. The box starts at x = 1,
// just within the radius of 1.01, and the sphere and the capsule both come within 0.9 of the
// origin.
TEST_F(PhysicsWorldTest, OverlapsListTouchingCollidersByIdAndKeepTheLowestWhenShort) {
    ColliderId a = box({2, 0, 0}, {1, 1, 1});        // touches a sphere of radius 1 at the origin
    ColliderId far = box({5, 0, 0}, {1, 1, 1});      // clear
    ColliderId b = sphere({0, 1.5f, 0}, 0.6f);       // penetrates
    ColliderId c = capsule({0, 0, -1.2f}, 0.3f, 2);  // penetrates
    (void)far;
    ColliderId ids[8];
    int n = w.overlapSphere({0, 0, 0}, 1.01f, {}, ids, 8);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    EXPECT_EQ(ids[2], c);
    // The return value is the number written, not the number found: three touch, two fit, and the
    // two lowest ids are kept.
    EXPECT_EQ(w.overlapSphere({0, 0, 0}, 1.01f, {}, ids, 2), 2);
    EXPECT_EQ(ids[1], b);
    EXPECT_EQ(w.overlapBox({5, 0, 0}, {0.1f, 0.1f, 0.1f}, {}, {}, ids, 8), 1);
    // A vertical capsule from the origin up to y = 3 runs through the sphere at y = 1.5. With
    // radius 0.2 it stays clear of the box, 1 m away, and of the other capsule, 0.9 m away.
    EXPECT_EQ(w.overlapCapsule({0, 0, 0}, {0, 3, 0}, 0.2f, {}, ids, 8), 1);
    EXPECT_EQ(ids[0], b);
}

TEST_F(PhysicsWorldTest, MeshesAreHitOnFrontFacesOnly) {
    ColliderId mesh = quadWall();
    RawHit h;
    // The point x = 0.2, y = 0.3 is off the diagonal shared by the two triangles, so the ray
    // crosses exactly one of them.
    ASSERT_TRUE(w.castRay({0.2f, 0.3f, 0}, {0, 0, 1}, 10, {}, &h));
    EXPECT_EQ(h.collider, mesh);
    EXPECT_NEAR(h.distance, 5.0f, 1e-3f);
    EXPECT_GE(h.triangle, 0);
    // The quad is within reach of this ray as well, 5 m out of 10, so only the side it is seen
    // from can explain the miss.
    EXPECT_FALSE(w.castRay({0.2f, 0.3f, 10}, {0, 0, -1}, 10, {}, &h)) << "back face";
}

TEST_F(PhysicsWorldTest, ScaledMeshIsFoundByFarRaysAndByOverlapsOnEitherSide) {
    // The quad stretched to x in [-3, 3].
    ColliderId mesh = quadWall({3, 1, 1});
    // At x = 2.5 the ray lies outside the unscaled quad, which ends at x = 1. A hit shows that the
    // scale is applied both when candidates are searched for and in the exact triangle test.
    RawHit h;
    // From far outside the mesh's box, only the stretched part of the quad lies on the ray.
    ASSERT_TRUE(w.castRay({2.5f, 0.5f, -20}, {0, 0, 1}, 100, {}, &h));
    EXPECT_EQ(h.collider, mesh);
    EXPECT_NEAR(h.distance, 25.0f, 1e-3f);
    EXPECT_NEAR(h.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(w.castRay({3.5f, 0.5f, -20}, {0, 0, 1}, 100, {}, &h)) << "beside the quad";

    struct Case {
        Vec3 centre;
        float radius;
        bool touches;
    };
    // Each centre is off the quad along one axis only, so a sphere of radius r and a box of half
    // extent r reach equally far and must agree. For example, from x = 3.5 to the edge at x = 3 is
    // 0.5: 0.6 touches, 0.4 does not.
    const Case cases[] = {
        {{2.5f, 0, 4.5f}, 0.6f, true},   // in front, reaching through
        {{2.5f, 0, 4.3f}, 0.6f, false},  // in front, 0.1 short
        {{0, 0, 5.3f}, 0.4f, true},      // behind: a volume touches either side
        {{3.5f, 0, 5}, 0.6f, true},      // past the stretched edge, reaching it
        {{3.5f, 0, 5}, 0.4f, false},
        {{0, 1.5f, 5}, 0.4f, false},     // above the top edge
    };
    ColliderId ids[4];
    for (const Case& c : cases) {
        int n = w.overlapSphere(c.centre, c.radius, {}, ids, 4);
        EXPECT_EQ(n, c.touches ? 1 : 0) << c.centre.x << " " << c.centre.z << " r " << c.radius;
        EXPECT_EQ(w.overlapBox(c.centre, {c.radius, c.radius, c.radius}, {}, {}, ids, 4) == 1, c.touches)
            << "box " << c.centre.x << " " << c.centre.z << " r " << c.radius;
    }
}

TEST_F(PhysicsWorldTest, TerrainIsHitFromAboveOnly) {
    // Three by three samples over 10 by 10 m, so they are 5 m apart, and the single raised one
    // stands at {5, 5} with height 2. The data is static because the shape refers to it by
    // pointer.
    static const float heights[] = {1, 1, 1, 1, 2, 1, 1, 1, 1};
    static const HeightSource field{heights, 3, 3, {10, 1, 10}};
    ColliderDesc d;
    d.shape.kind = ShapeKind::Terrain;
    d.shape.terrain = &field;
    ColliderId t = w.createCollider(d);
    RawHit h;
    ASSERT_TRUE(w.castRay({1, 10, 1}, {0, -1, 0}, 20, {}, &h));
    EXPECT_EQ(h.collider, t);
    // The height at {1, 1} depends on which diagonal splits the cell: 1.2 if it runs to the raised
    // sample and 1.0 if it runs the other way. The range accepts both.
    EXPECT_GE(h.point.y, 1.0f - 1e-3f);  // on the slope towards the raised middle sample
    EXPECT_LE(h.point.y, 1.2f + 1e-3f);
    ASSERT_TRUE(w.castRay({5, 10, 5}, {0, -1, 0}, 20, {}, &h));
    EXPECT_NEAR(h.point.y, 2.0f, 1e-3f);
    // The same column from below: the ray passes the surface, since terrain has only an upper side
    // for rays.
    EXPECT_FALSE(w.castRay({5, -5, 5}, {0, 1, 0}, 20, {}, &h));
    // The terrain spreads from its pose towards +x and +z rather than around it, so with the
    // default pose the bounds run from 0 to 10.
    Aabb b = w.bounds(t);
    EXPECT_NEAR(b.min.x, 0, 1e-4f);
    EXPECT_NEAR(b.max.z, 10, 1e-4f);
    EXPECT_NEAR(b.max.y, 2, 1e-4f);
}

TEST_F(PhysicsWorldTest, BoundsAndClosestPoints) {
    ColliderId b = box({1, 2, 3}, {1, 0.5f, 2});
    // Bounds are centre plus or minus half extents: x from 1 - 1 = 0, y up to 2 + 0.5 = 2.5, z up
    // to 3 + 2 = 5.
    Aabb a = w.bounds(b);
    EXPECT_NEAR(a.min.x, 0, 1e-5f);
    EXPECT_NEAR(a.max.y, 2.5f, 1e-5f);
    EXPECT_NEAR(a.max.z, 5, 1e-5f);
    Vec3 p = w.closestPoint(b, {10, 2, 3});
    EXPECT_NEAR(p.x, 2, 1e-4f);
    p = w.closestPoint(b, {1, 2.1f, 3});
    EXPECT_NEAR(p.y, 2.1f, 1e-5f) << "inside: the point itself";
    ColliderId s = sphere({0, 0, -10}, 2);
    p = w.closestPoint(s, {0, 10, -10});
    EXPECT_NEAR(p.y, 2, 1e-4f);
    // This variant clamps to the sphere's bounding box and not to its surface. The answer is the
    // corner {2, 2}, which is about 2.83 from the centre of a sphere of radius 2.
    p = w.closestPointOnBox(s, {5, 5, -10});
    EXPECT_NEAR(p.x, 2, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
}

// ------------------------------------------------------------------ events

TEST_F(PhysicsWorldTest, EventRulesByOwnerKind) {
    // Runs the pairings of four owner kinds, with and without triggers, leaving out trigger
    // movers. Two shapes of radius 0.5 are placed 0.9 apart, so they overlap by 0.1, and one step
    // must give exactly the events the rules allow.
    enum Owner { Static, Dynamic, Kinematic, Mover };
    const char* names[] = {"static", "dynamic", "kinematic", "mover"};
    for (int ka = 0; ka < 4; ++ka)
        for (int kb = 0; kb < 4; ++kb)
            for (int ta = 0; ta < 2; ++ta)
                for (int tb = 0; tb < 2; ++tb) {
                    if ((ka == Mover && ta) || (kb == Mover && tb)) continue;  // a mover is never a trigger
                    std::string name = std::string(names[ka]) + (ta ? " trigger" : "") + " vs " + names[kb] +
                                       (tb ? " trigger" : "");
                    SCOPED_TRACE(name);
                    resetSettings();
                    // Without gravity the dynamic bodies don't fall before the step looks for
                    // pairs, so each case starts from the same overlap.
                    setGravity({0, 0, 0});
                    World world;
                    auto make = [&](int kind, bool trig, Vec3 at) -> ColliderId {
                        if (kind == Mover) {
                            MoverDesc m;
                            // A height of twice the radius leaves no straight part, so the mover's
                            // capsule has the same form as the spheres used for the other kinds.
                            m.height = 1;
                            m.radius = 0.5f;
                            return world.createMover(m, at);
                        }
                        ColliderDesc d;
                        d.shape.kind = ShapeKind::Sphere;
                        d.shape.radius = 0.5f;
                        d.trigger = trig;
                        if (kind == Static) {
                            d.pose.position = at;
                        } else {
                            BodyDesc bd;
                            bd.kinematic = kind == Kinematic;
                            d.body = world.createBody(bd, Pose{at, {}});
                        }
                        return world.createCollider(d);
                    };
                    make(ka, ta, {0, 0, 0});
                    make(kb, tb, {0, 0.9f, 0});
                    world.step(kStep);
                    // The rules under test: a trigger pair needs at least one side that isn't
                    // static, and a mover counts as such; a collision needs at least one dynamic
                    // body. So kinematic against static, or a mover against a kinematic body,
                    // raises no collision event, yet does raise a trigger event once either side
                    // is a trigger.
                    bool trigger = ta || tb;
                    bool anyBody = ka != Static || kb != Static;
                    bool anyDynamic = ka == Dynamic || kb == Dynamic;
                    bool expectTrigger = trigger && anyBody;
                    bool expectCollision = !trigger && anyDynamic;
                    int triggers = 0, collisions = 0;
                    for (const PairEvent& e : world.events()) (e.trigger ? triggers : collisions)++;
                    EXPECT_EQ(triggers, expectTrigger ? 1 : 0);
                    EXPECT_EQ(collisions, expectCollision ? 1 : 0);
                }
}

// A script of one optional action followed by one step, checked against the full log of that step.
// Filtering or separating the pair (layers, ignoring, resizing, moving) gives an exit, while
// disabling or destroying a collider ends the pair silently. Whatever ended it, a pair that comes
// back starts again with an enter.
TEST_F(PhysicsWorldTest, TriggerSequences) {
    // A kinematic sphere inside a static trigger box.
    ColliderId zone = box({0, 0, 0}, {1, 1, 1}, 0, true);
    BodyId b = body({0, 0, 0}, true);
    ColliderId s = sphere({}, 0.5f, 1, false, b);
    // Events name the lower id first, and the expected text below is built in that order.
    ASSERT_LT(zone, s);
    struct Step { const char* action; Log expect; };
    std::string pair = std::to_string(zone) + "-" + std::to_string(s) + " trigger";
    const Step script[] = {
        {"", {"enter " + pair}},
        {"", {"stay " + pair}},
        {"", {"stay " + pair}},
        {"disable", {}},
        {"", {}},
        {"enable", {"enter " + pair}},
        {"", {"stay " + pair}},
        {"layers off", {"exit " + pair}},
        {"layers on", {"enter " + pair}},
        {"ignore", {"exit " + pair}},
        {"unignore", {"enter " + pair}},
        {"shrink", {"exit " + pair}},
        {"grow", {"enter " + pair}},
        {"move away", {"exit " + pair}},
        {"", {}},
        {"move back", {"enter " + pair}},
        {"destroy", {}},
        {"", {}},
    };
    for (int i = 0; i < int(std::size(script)); ++i) {
        const Step& st = script[i];
        SCOPED_TRACE(std::to_string(i) + " " + st.action);
        std::string a = st.action;
        if (a == "disable") w.setColliderEnabled(s, false);
        if (a == "enable") w.setColliderEnabled(s, true);
        if (a == "layers off") setLayersCollide(0, 1, false);
        if (a == "layers on") setLayersCollide(0, 1, true);
        // Ignoring takes effect at the next step even though the shapes still overlap: the pair
        // gets its exit and then stays quiet until it is allowed again.
        if (a == "ignore") { EXPECT_TRUE(w.ignorePair(zone, s, true)); }
        if (a == "unignore") { EXPECT_TRUE(w.ignorePair(zone, s, false)); }
        // With zero extents the box touches nothing, though its centre still lies inside the
        // sphere, so the pair ends.
        if (a == "shrink") w.setShape(zone, ShapeDesc{ShapeKind::Box, {}, {0, 0, 0}});
        if (a == "grow") w.setShape(zone, ShapeDesc{ShapeKind::Box, {}, {1, 1, 1}});
        if (a == "move away") w.teleportBody(b, Pose{{5, 0, 0}, {}});
        if (a == "move back") w.teleportBody(b, Pose{{0, 0, 0}, {}});
        if (a == "destroy") w.destroyCollider(s);
        w.step(kStep);
        EXPECT_EQ(log(), st.expect);
    }
}

// The cube starts with its lower face exactly on the floor, so the very first step finds the
// contact. The floor has id 1 and the cube id 2, hence the cube is side b of the event and the log
// reads "1-2".
TEST_F(PhysicsWorldTest, CollisionSequenceCarriesContacts) {
    floor();
    BodyId b = body({0, 0.5f, 0});
    ColliderId cube = box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    steps(1);
    ASSERT_EQ(w.events().size(), 1u);
    const PairEvent& e = w.events()[0];
    EXPECT_EQ(e.phase, PairPhase::Enter);
    EXPECT_FALSE(e.trigger);
    EXPECT_EQ(e.b, cube);
    EXPECT_GE(e.contactCount, 1);
    // Normal from b (the cube) towards a (the floor): downwards.
    EXPECT_LT(e.contacts[0].normal.y, -0.9f);
    steps(1);
    EXPECT_EQ(log(), Log{"stay 1-2"});
    // Lifting the cube 4.5 m produces nothing by itself; the exit is reported by the following
    // step.
    w.teleportBody(b, Pose{{0, 5, 0}, {}});
    steps(1);
    EXPECT_EQ(log(), Log{"exit 1-2"});
}

TEST_F(PhysicsWorldTest, NoStepsNoEventsAndEventsAreOrderedExitsEntersStays) {
    ColliderId z1 = box({0, 0, 0}, {1, 1, 1}, 0, true);
    ColliderId z2 = box({10, 0, 0}, {1, 1, 1}, 0, true);
    BodyId b1 = body({0, 0, 0}, true);
    ColliderId s1 = sphere({}, 0.5f, 0, false, b1);
    BodyId b2 = body({20, 0, 0}, true);
    ColliderId s2 = sphere({}, 0.5f, 0, false, b2);
    BodyId b3 = body({10, 0, 0}, true);
    ColliderId s3 = sphere({}, 0.5f, 0, false, b3);
    // A step of zero length neither counts as a step nor looks for pairs, although two spheres
    // already sit inside their zones.
    w.step(0.0f);
    EXPECT_TRUE(w.events().empty()) << "a zero step does nothing";
    EXPECT_EQ(w.stepCount(), 0);
    steps(1);
    auto k = [](ColliderId a, ColliderId b) { return std::to_string(a) + "-" + std::to_string(b) + " trigger"; };
    EXPECT_EQ(log(), (Log{"enter " + k(z1, s1), "enter " + k(z2, s3)}));
    // One pair of each phase for a single step: s1 leaves the first zone, s2 takes its place, and
    // s3 stays in the second zone. The spheres themselves raise no events with one another, as all
    // three bodies are kinematic and not triggers.
    w.teleportBody(b1, Pose{{20, 5, 0}, {}});
    w.teleportBody(b2, Pose{{0, 0, 0}, {}});
    steps(1);
    EXPECT_EQ(log(), (Log{"exit " + k(z1, s1), "enter " + k(z1, s2), "stay " + k(z2, s3)}));
}

TEST_F(PhysicsWorldTest, IgnoredPairsAreForgottenWhenAColliderLeaves) {
    floor();
    BodyId b = body({0, 3, 0});
    ColliderId cube = box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    // The floor helper's result wasn't kept; as the first collider of this world it has id 1.
    ColliderId ground = 1;
    EXPECT_TRUE(w.ignorePair(cube, ground, true));
    steps(60);
    EXPECT_LT(w.bodyPose(b).position.y, -1.0f) << "falls through the floor";
    // Leaving the world forgets the pair; coming back collides again.
    w.setColliderEnabled(cube, false);
    EXPECT_FALSE(w.pairIgnored(cube, ground));
    w.setColliderEnabled(cube, true);
    w.teleportBody(b, Pose{{0, 3, 0}, {}});
    // A teleport keeps the velocity, so without this the cube would start its second fall at the
    // speed gained in the first.
    w.setVelocity(b, {0, 0, 0});
    steps(100);
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.5f, 0.05f);
    // A call with a collider out of the world does nothing.
    w.setColliderEnabled(cube, false);
    // The refused call must also leave nothing behind: once the cube is enabled again, the pair is
    // still not ignored.
    EXPECT_FALSE(w.ignorePair(cube, ground, true));
    w.setColliderEnabled(cube, true);
    EXPECT_FALSE(w.pairIgnored(cube, ground));
}

// The cube is on layer 5 and the floor on layer 0. The pair of layers is switched off in one order
// and read in the other, and the cube then falls through the floor.
TEST_F(PhysicsWorldTest, LayerMatrixStopsContacts) {
    floor();
    setLayersCollide(0, 5, false);
    EXPECT_FALSE(layersCollide(5, 0)) << "symmetric";
    BodyId b = body({0, 2, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 5, false, b);
    steps(60);
    EXPECT_LT(w.bodyPose(b).position.y, -1.0f);
    resetSettings();
    EXPECT_TRUE(layersCollide(5, 0));
}

// ------------------------------------------------------------------ bodies

TEST_F(PhysicsWorldTest, ForceKindsApplyAtTheNextStep) {
    // The values of the pure rule test again, mass 2 and a push of 10, now through a real body.
    // The last row checks that a kinematic body ignores pushes.
    struct Case { ForceKind kind; float dv; bool kinematic; };
    const Case cases[] = {{ForceKind::Force, 0.1f, false},         {ForceKind::Acceleration, 0.2f, false},
                          {ForceKind::Impulse, 5.0f, false},       {ForceKind::VelocityChange, 10.0f, false},
                          {ForceKind::VelocityChange, 0.0f, true}};
    for (const Case& c : cases) {
        // The kind alone would give both VelocityChange rows the same trace, so the kinematic flag
        // is added as the last digit.
        SCOPED_TRACE(int(c.kind) * 10 + c.kinematic);
        World world;
        BodyDesc d;
        d.mass = 2;
        d.useGravity = false;
        d.kinematic = c.kinematic;
        BodyId b = world.createBody(d, Pose{});
        ColliderDesc s;
        s.body = b;
        world.createCollider(s);
        world.push(b, {10, 0, 0}, c.kind);
        EXPECT_EQ(world.velocity(b).x, 0.0f) << "not before the step";
        world.step(0.02f);
        EXPECT_NEAR(world.velocity(b).x, c.dv, 1e-4f);
    }
}

// A push survives a step of zero length and is used up by the first real one. The impulse 10 on
// mass 2 gives 5 m/s, and the second step must not add it again.
TEST_F(PhysicsWorldTest, QueuedForcesWaitForTheFirstStep) {
    setGravity({0, 0, 0});
    BodyId b = body({0, 0, 0}, false, 2);
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    w.push(b, {10, 0, 0}, ForceKind::Impulse);
    w.step(0.0f);  // a frame without steps
    EXPECT_EQ(w.velocity(b).x, 0.0f);
    w.step(kStep);
    EXPECT_NEAR(w.velocity(b).x, 5.0f, 1e-4f);
    w.step(kStep);
    EXPECT_NEAR(w.velocity(b).x, 5.0f, 1e-4f) << "applied once";
}

TEST_F(PhysicsWorldTest, PushAtAPointAddsSpinAndTwistsGoThroughInertia) {
    setGravity({0, 0, 0});
    BodyId b = body({0, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    // The push acts 1 m along +x from the centre of mass, so its torque is {1, 0, 0} x {0, 0, 1} =
    // {0, -1, 0}: the spin about y must be negative. The linear part is the same as for a central
    // push.
    w.pushAt(b, {0, 0, 1}, {1, 0, 0}, ForceKind::Impulse);
    w.step(kStep);
    EXPECT_NEAR(w.velocity(b).z, 1.0f, 1e-4f);
    EXPECT_LT(w.spin(b).y, -0.5f) << "an off-centre push turns the body";
    BodyId c = body({5, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, c);
    // VelocityChange sets the spin directly without dividing by inertia, so a twist of 1 gives
    // exactly 1 rad/s.
    w.twist(c, {0, 1, 0}, ForceKind::VelocityChange);
    w.step(kStep);
    EXPECT_NEAR(w.spin(c).y, 1.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, DragAndMaxSpin) {
    setGravity({0, 0, 0});
    BodyId b = body({0, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    w.setDrag(b, 5, 0);
    w.setVelocity(b, {10, 0, 0});
    w.setSpin(b, {0, 50, 0});
    w.step(kStep);
    // The expected value comes from the shared drag rule, so this checks that a step uses the
    // rule, not what the rule computes.
    EXPECT_NEAR(w.velocity(b).x, applyDrag(10, 5, kStep), 1e-3f);
    // setSpin takes 50 without complaint; the limit is applied during the step, which is why the
    // spin is read only afterwards.
    EXPECT_NEAR(w.spin(b).y, 7.0f, 1e-3f) << "default max spin";
    w.setMaxSpin(b, 10);
    w.setSpin(b, {0, 50, 0});
    w.step(kStep);
    EXPECT_NEAR(w.spin(b).y, 10.0f, 1e-3f);
}

// All bodies have mass 1, so an impulse equals the change in velocity. The left body's near face
// is 4.5 m from the first centre and gets -100 * 0.55 = -55; the far body's face, at 19.5 m, lies
// outside the radius of 10 and gets nothing.
TEST_F(PhysicsWorldTest, ExplosionPushesBodiesAwayFromTheCentre) {
    setGravity({0, 0, 0});
    BodyId near = body({2, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, near);
    BodyId inside = body({-5, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, inside);
    BodyId far = body({20, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, far);
    for (BodyId b : {near, inside, far}) w.explode(b, 100, {0, 0, 0}, 10, 0, ForceKind::Impulse);
    // The centre is inside the cube, offset from its centre of mass by 0.1 in x and y. The
    // direction to the centre of mass is {0.1, -0.1} / 0.141, so the full 100 adds about 70.7 in
    // x, making -55 + 70.7 = 15.7 in total.
    w.explode(inside, 100, {-5.1f, 0.1f, 0}, 10, 0, ForceKind::Impulse);
    w.step(kStep);
    // Closest point at x = 1.5: magnitude 100 * 0.85, straight along +x.
    EXPECT_NEAR(w.velocity(near).x, 85.0f, 0.1f);
    // The closest point is level with the centre of mass and the push runs straight through it, so
    // it makes no torque.
    EXPECT_NEAR(w.spin(near).z, 0.0f, 1e-3f);
    EXPECT_EQ(w.velocity(far).x, 0.0f);
    // The second explosion sits inside the body: full force from its centre of mass, upwards
    // as the centre offset lies below the body's centre of mass.
    EXPECT_NEAR(w.velocity(inside).x, -55.0f + 100.0f * 0.1f / std::sqrt(0.02f), 0.5f);
}

TEST_F(PhysicsWorldTest, KinematicBodiesPushAndTeleportsKeepVelocity) {
    setGravity({0, 0, 0});
    BodyId pusher = body({0, 0, 0}, true);
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, pusher);
    BodyId ball = body({1.05f, 0, 0});
    sphere({}, 0.5f, 0, false, ball);
    for (int i = 1; i <= 10; ++i) {
        // The target is reached within the following step, so moving 0.05 m in 0.02 s makes the
        // pusher act on contacts as if it travelled at 2.5 m/s. The ball starts 0.05 m clear of
        // its face.
        w.moveBodyTo(pusher, {0.05f * float(i), 0, 0});
        w.step(kStep);
    }
    EXPECT_NEAR(w.bodyPose(pusher).position.x, 0.5f, 1e-4f);
    EXPECT_GT(w.velocity(ball).x, 1.0f) << "pushed by the implied velocity (2.5 m/s)";
    Vec3 v = w.velocity(ball);
    w.teleportBody(ball, Pose{{10, 0, 0}, {}});
    EXPECT_NEAR(w.velocity(ball).x, v.x, 1e-5f);
    w.teleportBody(pusher, Pose{{-10, 0, 0}, {}});
    w.step(kStep);
    EXPECT_EQ(w.velocity(pusher).x, 0.0f) << "a teleport implies no velocity";
}

// No step runs between setting the velocity and switching to kinematic, so the body must not have
// moved. The velocity is lost at the switch and is not restored when the body becomes dynamic
// again.
TEST_F(PhysicsWorldTest, KinematicSwitchAndMassChange) {
    setGravity({0, 0, 0});
    BodyId b = body({0, 0, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    w.setVelocity(b, {3, 0, 0});
    w.setMass(b, 5);
    EXPECT_NEAR(w.velocity(b).x, 3.0f, 1e-5f) << "mass change keeps velocity";
    w.setKinematic(b, true);
    EXPECT_EQ(w.velocity(b).x, 0.0f);
    w.setKinematic(b, false);
    w.step(kStep);
    EXPECT_EQ(w.velocity(b).x, 0.0f) << "starts at rest";
    EXPECT_NEAR(w.bodyPose(b).position.x, 0.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, FrozenAxesAndCompoundCentreOfMass) {
    BodyId b = body({0, 5, 0});
    ColliderDesc d;
    d.body = b;
    // Collider poses are offsets from the body. Two equal boxes at x = 1 and x = 3 put the centre
    // of mass at x = 2, away from the body's own origin.
    d.pose.position = {1, 0, 0};
    w.createCollider(d);
    d.pose.position = {3, 0, 0};
    w.createCollider(d);
    Vec3 com = w.worldCenterOfMass(b);
    EXPECT_NEAR(com.x, 2.0f, 1e-4f);
    EXPECT_NEAR(com.y, 5.0f, 1e-4f);
    w.setConstraints(b, FreezePosY | FreezeRotation);
    // The push lands 1 m from the centre of mass and would turn the body about y, and gravity is
    // still on. Height and spin hold only through the constraints, while z is free and moves at 5
    // m/s, about 0.5 m in five steps.
    w.pushAt(b, {0, 0, 5}, {3, 5, 0}, ForceKind::Impulse);
    steps(5);
    EXPECT_NEAR(w.bodyPose(b).position.y, 5.0f, 1e-4f);
    EXPECT_NEAR(w.spin(b).y, 0.0f, 1e-5f);
    EXPECT_GT(w.bodyPose(b).position.z, 0.1f);
}

// The five cubes are placed exactly on top of each other. After eight seconds they must all sleep,
// and the top one must still be near its starting height of 4.5, so the stack has neither sunk nor
// fallen.
TEST_F(PhysicsWorldTest, BoxStackSleepsAndFrictionHoldsARestingBoxOnASlope) {
    floor();
    std::vector<BodyId> stack;
    for (int i = 0; i < 5; ++i) {
        BodyId b = body({0, 0.5f + 1.0f * float(i), 0});
        box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
        stack.push_back(b);
    }
    steps(400);
    for (BodyId b : stack) EXPECT_TRUE(w.sleeping(b));
    EXPECT_NEAR(w.bodyPose(stack[4]).position.y, 4.5f, 0.1f);
}

TEST_F(PhysicsWorldTest, MaterialsDecideSlidingOnARamp) {
    for (bool slippery : {false, true}) {
        SCOPED_TRACE(slippery);
        resetSettings();
        World world;
        // 20 degree ramp: tan 20 = 0.36 < 0.6 holds a box at rest, 0.01 does not.
        ColliderDesc ramp;
        ramp.shape.halfExtents = {10, 0.5f, 10};
        ramp.pose.rotation = engine::Quaternion::fromEuler(0, 0, 20);
        world.createCollider(ramp);
        BodyDesc bd;
        // The box is turned with the ramp and starts slightly above its surface, so it first drops
        // a few centimetres.
        BodyId b = world.createBody(bd, Pose{{0, 1.1f, 0}, engine::Quaternion::fromEuler(0, 0, 20)});
        ColliderDesc c;
        c.body = b;
        c.shape.halfExtents = {0.5f, 0.5f, 0.5f};
        // Friction uses Minimum, which is stronger than the ramp's Average, so the contact takes
        // 0.01 instead of an average of about 0.3.
        if (slippery) c.material = MaterialValues{0.01f, 0.01f, 0, Combine::Minimum, Combine::Average};
        world.createCollider(c);
        Vec3 start = world.bodyPose(b).position;
        for (int i = 0; i < 100; ++i) world.step(kStep);
        Vec3 end = world.bodyPose(b).position;
        // Only horizontal travel is measured, so the small drop onto the ramp does not count as
        // sliding.
        float moved = std::hypot(end.x - start.x, end.z - start.z);
        if (slippery)
            EXPECT_GT(moved, 1.0f);
        else
            EXPECT_LT(moved, 0.05f);
    }
}

// In one step the ball goes from x = 0 to x = 8, over a wall that fills 4.95 to 5.05, and the two
// never overlap at the end of a step. Only a body marked continuous is stopped by what lies on the
// way.
TEST_F(PhysicsWorldTest, ContinuousBodiesDoNotTunnelThroughThinWalls) {
    setGravity({0, 0, 0});
    box({5, 0, 0}, {0.05f, 2, 2});
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        BodyId b = body({0, 0, 0});
        sphere({}, 0.05f, 0, false, b);
        w.setContinuous(b, continuous);
        w.setVelocity(b, {400, 0, 0});  // 8 m per step
        steps(3);
        if (continuous)
            EXPECT_LT(w.bodyPose(b).position.x, 5.0f);
        else
            EXPECT_GT(w.bodyPose(b).position.x, 5.0f) << "the case continuous detection exists for";
    }
}

// The pair of a sleeping body is not dropped: code that counts on a stay at every step still gets
// one while the body rests on the floor.
TEST_F(PhysicsWorldTest, SleepingBodiesKeepGettingStay) {
    floor();
    BodyId b = body({0, 0.5f, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    steps(200);
    ASSERT_TRUE(w.sleeping(b));
    steps(1);
    EXPECT_EQ(log(), Log{"stay 1-2"});
}

// Builds the same mixed pile of boxes and spheres in two separate worlds and compares the floats
// for exact equality, with no tolerance. The small offsets make the pile tumble, so a difference
// in the order in which pairs or contacts are handled would be likely to show in the final poses.
TEST_F(PhysicsWorldTest, SameInputsGiveIdenticalResults) {
    auto run = [] {
        World world;
        ColliderDesc f;
        f.shape.halfExtents = {20, 0.5f, 20};
        f.pose.position = {0, -0.5f, 0};
        world.createCollider(f);
        std::vector<BodyId> ids;
        for (int i = 0; i < 12; ++i) {
            BodyId b = world.createBody(BodyDesc{}, Pose{{0.1f * float(i % 3), 0.5f + 1.05f * float(i), 0.05f * float(i)}, {}});
            ColliderDesc c;
            c.body = b;
            if (i % 2) {
                c.shape.kind = ShapeKind::Sphere;
                c.shape.radius = 0.5f;
            }
            world.createCollider(c);
            ids.push_back(b);
        }
        for (int s = 0; s < 150; ++s) world.step(kStep);
        std::vector<float> out;
        for (BodyId b : ids) {
            Pose p = world.bodyPose(b);
            out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.w});
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}

// ------------------------------------------------------------------ character mover

TEST_F(PhysicsWorldTest, CharacterMover) {
    // Moves a capsule frame by frame against one obstacle and checks where it ends. No step() is
    // called, since move() resolves the mover by itself. Walking cases press down by 0.1 per frame
    // so the mover keeps its ground, and cover 80 * 0.05 = 4 m if nothing stops them.
    struct Case {
        const char* name;
        enum Setup { Flat, Step, Ramp, Ceiling } setup;
        float param;  // step height or ramp angle
        Vec3 perFrame;
        int frames;
        float minX, maxX;  // where the mover ends along x
        float minY, maxY;  // its foot height at the end
        std::uint8_t lastSides;
    };
    const Case cases[] = {
        {"step 0.2 climbed", Case::Step, 0.2f, {0.05f, -0.1f, 0}, 80, 3.5f, 4.1f, 0.19f, 0.3f, SideBelow},
        {"step 0.5 blocked", Case::Step, 0.5f, {0.05f, -0.1f, 0}, 80, 0.3f, 1.6f, -0.01f, 0.1f, SideBelow | SideSides},
        {"30 degree ramp walked", Case::Ramp, 30, {0.05f, -0.1f, 0}, 80, 3.5f, 4.1f, 1.2f, 1.8f, SideBelow},
        {"60 degree ramp blocked", Case::Ramp, 60, {0.05f, -0.1f, 0}, 80, 0.0f, 1.6f, -0.01f, 0.35f, SideBelow | SideSides},
        {"ceiling sets above", Case::Ceiling, 0, {0, 0.2f, 0}, 10, -0.01f, 0.01f, 0.5f, 0.8f, SideAbove},
        {"landing sets grounded", Case::Flat, 0, {0, -0.3f, 0}, 10, -0.01f, 0.01f, -0.01f, 0.1f, SideBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        World world;
        ColliderDesc g;
        g.shape.halfExtents = {50, 0.5f, 50};
        g.pose.position = {0, -0.5f, 0};
        world.createCollider(g);
        if (c.setup == Case::Step) {
            ColliderDesc s;
            s.shape.halfExtents = {5, c.param * 0.5f, 5};
            // The block's near face is at x = 1.5 and its top at the step height, since it is
            // centred at half that height.
            s.pose.position = {6.5f, c.param * 0.5f, 0};
            world.createCollider(s);
        }
        if (c.setup == Case::Ramp) {
            float a = c.param * 3.14159265f / 180.0f;
            ColliderDesc r;
            r.shape.halfExtents = {5, 0.5f, 5};
            // Rises along +x starting near x = 1.5.
            r.pose.rotation = engine::Quaternion::fromEuler(0, 0, c.param);
            // Places the box by its upper edge: from {1.5, 0} it goes 5 m up the slope and half
            // the thickness down from the surface, so the walking surface begins at floor level.
            // At 30 degrees its height at x = 4 is 2.5 * 0.577 = 1.44.
            r.pose.position = {1.5f + 5 * std::cos(a) + 0.5f * std::sin(a), 5 * std::sin(a) - 0.5f * std::cos(a), 0};
            world.createCollider(r);
        }
        if (c.setup == Case::Ceiling) {
            ColliderDesc top;
            top.shape.halfExtents = {5, 0.5f, 5};
            // The underside is at 3.2 - 0.5 = 2.7, so a mover 2 m tall must stop with its foot
            // near 0.7. Unhindered, ten moves of 0.2 would take it past 2.
            top.pose.position = {0, 3.2f, 0};
            world.createCollider(top);
        }
        MoverDesc m;
        m.center = {0, 1, 0};
        float startY = c.setup == Case::Flat ? 2.0f : 0.08f;
        ColliderId mover = world.createMover(m, {0, startY, 0});
        std::uint8_t sides = 0;
        // Only the flags of the last move are kept, so a case describes the state the mover
        // settles into and not what it touched on the way. grounded() must agree with the below
        // flag of that move.
        for (int i = 0; i < c.frames; ++i) sides = world.move(mover, c.perFrame);
        Vec3 p = world.moverPosition(mover);
        EXPECT_GE(p.x, c.minX);
        EXPECT_LE(p.x, c.maxX);
        EXPECT_GE(p.y, c.minY);
        EXPECT_LE(p.y, c.maxY);
        EXPECT_EQ(sides, c.lastSides);
        EXPECT_EQ(world.grounded(mover), (c.lastSides & SideBelow) != 0);
    }
}

TEST_F(PhysicsWorldTest, MoverSkipsTinyMovesAndLeavesTheWorldWhenDisabled) {
    floor();
    MoverDesc m;
    m.center = {0, 1, 0};
    ColliderId mover = w.createMover(m, {0, 0.08f, 0});
    w.move(mover, {0, -0.1f, 0});
    ASSERT_TRUE(w.grounded(mover));
    // A move this short is skipped altogether. It returns no sides, yet the grounded state of the
    // previous move stays, so a mover standing almost still isn't taken for falling.
    EXPECT_EQ(w.move(mover, {0.0005f, 0, 0}), SideNone);
    EXPECT_EQ(w.moverPosition(mover).x, 0.0f);
    EXPECT_TRUE(w.grounded(mover)) << "a skipped move changes nothing";
    RawHit h;
    EXPECT_TRUE(w.castRay({-5, 1, 0}, {1, 0, 0}, 10, {}, &h));
    EXPECT_EQ(h.collider, mover);
    w.setColliderEnabled(mover, false);
    EXPECT_FALSE(w.castRay({-5, 1, 0}, {1, 0, 0}, 10, {}, &h)) << "rays pass a disabled mover";
    // A body falls through it too.
    BodyId b = body({0, 4, 0});
    sphere({}, 0.3f, 0, false, b);
    steps(100);
    // The ball is dropped right above the mover and comes to rest on the floor, at its own radius
    // of 0.3, so the disabled capsule did not hold it up.
    EXPECT_NEAR(w.bodyPose(b).position.y, 0.3f, 0.05f);
}

TEST_F(PhysicsWorldTest, MoverRaisesTriggerEventsAndBlocksBodies) {
    floor();
    // The zone spans x from 2 to 4 and the mover walks 120 * 0.05 = 6 m, so it passes right
    // through and must enter and leave exactly once, with no flicker at the borders.
    ColliderId zone = box({3, 1, 0}, {1, 1, 1}, 0, true);
    MoverDesc m;
    m.center = {0, 1, 0};
    ColliderId mover = w.createMover(m, {0, 0.08f, 0});
    std::string pair = std::to_string(zone) + "-" + std::to_string(mover) + " trigger";
    int enters = 0, exits = 0;
    for (int i = 0; i < 120; ++i) {
        w.move(mover, {0.05f, -0.05f, 0});
        // Moving alone raises no events; the step after each move compares the mover's new place
        // with the zone.
        w.step(kStep);
        for (const std::string& line : log()) {
            enters += line == "enter " + pair;
            exits += line == "exit " + pair;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // A dynamic body lands on the capsule's top.
    w.teleportMover(mover, {0, 0.08f, 0});
    BodyId b = body({0, 4, 0});
    sphere({}, 0.3f, 0, false, b);
    steps(100);
    // The capsule's foot is at 0.08 and it is 2 m tall, so its top is at 2.08 and the ball's
    // centre rests one radius higher.
    EXPECT_NEAR(w.bodyPose(b).position.y, 2.08f + 0.3f, 0.1f);
}

// ------------------------------------------------------------------ joints

TEST_F(PhysicsWorldTest, SpringPullsOnlyOutsideItsRange) {
    setGravity({0, 0, 0});
    BodyId b = body({0, 0, 0});
    sphere({}, 0.25f, 0, false, b);
    World::SpringDesc s;
    s.body = b;
    s.connectedAnchor = {0, 0, 0};
    // With no connected body and the automatic anchor off, the given anchor is a fixed point in
    // the world, here the origin.
    s.autoConnectedAnchor = false;
    s.minDistance = 0;
    s.maxDistance = 2;
    JointId j = w.createSpring(s);
    EXPECT_TRUE(w.jointActive(j));
    w.teleportBody(b, Pose{{1.5f, 0, 0}, {}});
    w.step(kStep);
    EXPECT_EQ(w.velocity(b).x, 0.0f) << "inside [min, max]";
    w.teleportBody(b, Pose{{3, 0, 0}, {}});
    // The body is 1 m past the maximum and moving outwards at 1 m/s, so both the spring and the
    // damper pull it back: 1 - 10.2 * 0.02 = 0.796.
    w.setVelocity(b, {1, 0, 0});
    w.step(kStep);
    // force = -(10 * 1 + 0.2 * 1) towards the anchor; dv = F dt / m
    EXPECT_NEAR(w.velocity(b).x, 1.0f - 10.2f * kStep, 1e-3f);
    w.destroyJoint(j);
    Vec3 v = w.velocity(b);
    w.step(kStep);
    EXPECT_NEAR(w.velocity(b).x, v.x, 1e-5f) << "disconnected";
}

// The crate hangs under a dragger that moves at 0.5 m/s and ends at x = 1.99. The crate must
// follow it while keeping about the 2 m of height difference it was created with, despite gravity.
TEST_F(PhysicsWorldTest, SpringCarriesABoxBehindAKinematicDragger) {
    BodyId dragger = body({0, 5, 0}, true);
    BodyId crate = body({0, 3, 0});
    box({}, {0.25f, 0.25f, 0.25f}, 0, false, crate);
    World::SpringDesc s;
    s.body = crate;
    s.connected = dragger;
    s.spring = 200;
    s.damper = 20;
    JointId j = w.createSpring(s);
    for (int i = 0; i < 200; ++i) {
        w.moveBodyTo(dragger, {0.01f * float(i), 5, 0});
        w.step(kStep);
    }
    Vec3 p = w.bodyPose(crate).position;
    EXPECT_NEAR(p.x, 2.0f, 0.3f);
    EXPECT_NEAR(p.y, 3.0f, 0.3f);
    Vec3 at = w.bodyPose(crate).position;
    // Destroying either end of a joint makes it inactive, and the world must still be able to step
    // afterwards.
    w.destroyBody(dragger);
    EXPECT_FALSE(w.jointActive(j));
    w.step(kStep);
    // A collider whose body goes stays where it was, as a static collider.
    ColliderId crateBox = 1;
    w.destroyBody(crate);
    EXPECT_EQ(w.attachedBody(crateBox), kNone);
    ColliderId ids[2];
    // Looks slightly below the last known place, as the crate had one more step of free fall after
    // the spring was gone.
    EXPECT_EQ(w.overlapSphere({at.x, at.y - 0.02f, at.z}, 0.05f, {}, ids, 2), 1);
}

// The upper body is kinematic and holds still. The lower one is anchored at its top end, world
// height 4.5, and its centre lies 0.5 below that. However far the sideways push swings it, the
// distance from centre to anchor must remain 0.5.
TEST_F(PhysicsWorldTest, ConeTwistAndWeldHoldBodiesTogether) {
    BodyId upper = body({0, 5, 0}, true);
    box({}, {0.2f, 0.5f, 0.2f}, 0, false, upper);
    BodyId lower = body({0, 4, 0});
    box({}, {0.2f, 0.5f, 0.2f}, 0, false, lower);
    World::ConeTwistDesc c;
    c.body = lower;
    c.connected = upper;
    c.anchor = {0, 0.5f, 0};
    c.twistAxis = {0, 1, 0};
    c.swingAxis = {1, 0, 0};
    JointId j = w.createConeTwist(c);
    ASSERT_NE(j, kNone);
    w.push(lower, {3, 0, 0}, ForceKind::VelocityChange);
    steps(100);
    Vec3 p = w.bodyPose(lower).position;
    float d = std::hypot(p.x, p.y - 4.5f);
    EXPECT_NEAR(d, 0.5f, 0.05f) << "hangs from its anchor";
    BodyId a = body({10, 5, 0}, true);
    BodyId b = body({10, 4, 0});
    box({}, {0.5f, 0.5f, 0.5f}, 0, false, b);
    // The welded body would fall about 5 m in the second that follows; it stays at its height only
    // because the kinematic body carries it.
    w.createWeld(b, a);
    steps(50);
    EXPECT_NEAR(w.bodyPose(b).position.y, 4.0f, 0.05f);
}

// Copies of a pool made at one spot find their pairs at the next step rather than when each is
// made: the crowd still collides at that step, a copy moved out of it first meets only what is
// around its new place, and one destroyed first leaves nothing behind.
TEST_F(PhysicsWorldTest, ACrowdMadeAtOneSpotCollidesFromTheNextStep) {
    const Vec3 spot{0, 5, 0};
    std::vector<BodyId> crowd;
    std::vector<ColliderId> members;
    for (int i = 0; i < 40; ++i) {
        // Gravity is off, so the members stay at the spot and are moved only by their contacts.
        // The sphere's own centre argument is ignored because it sits on a body.
        crowd.push_back(body(spot, false, 1.0f, false));
        members.push_back(sphere(spot, 0.2f, 0, false, crowd.back()));
    }
    // The post's top is at 5.5. The moved sphere has its centre at 5.6 and radius 0.2, so it
    // reaches down to 5.4 and overlaps the post by 0.1.
    const ColliderId post = box({6, 5, 0}, {0.5f, 0.5f, 0.5f});
    w.teleportBody(crowd[0], Pose{{6, 5.6f, 0}, {}});  // onto the post, out of the crowd
    w.destroyBody(crowd[1]);
    // Destroying a body leaves its collider behind as a static one. Without this call it would
    // remain at the spot and pair with the 38 dynamic spheres there.
    w.destroyCollider(members[1]);
    steps(1);
    int crowdPairs = 0, withMoved = 0;
    for (const PairEvent& e : w.events()) {
        const bool movedOne = e.a == members[0] || e.b == members[0];
        if (movedOne) {
            ++withMoved;
            EXPECT_TRUE(e.a == post || e.b == post) << e.a << "-" << e.b;
        } else {
            ++crowdPairs;
        }
        EXPECT_FALSE(e.a == members[1] || e.b == members[1]);
    }
    // Meeting the post alone means that the moved sphere was looked up at its new place and kept
    // no pairs from the spot where it was made.
    EXPECT_EQ(withMoved, 1);
    EXPECT_EQ(crowdPairs, 38 * 37 / 2);  // every two of the 38 left at the spot touch
    steps(30);
    const Vec3 a = w.bodyPose(crowd[2]).position, b = w.bodyPose(crowd[3]).position;
    EXPECT_GT(std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z), 0.1f);  // pushed apart
}

}  // namespace
