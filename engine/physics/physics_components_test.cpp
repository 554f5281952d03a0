/*
 * Runs small scenes through the real component, sync and physics step path and checks what comes
 * back as transforms, callbacks and query hits. The fixture owns a test world; boxObject fills it,
 * step() advances it by one physics step, and recorder components append each callback to a global
 * log that the tests compare as plain text. The log is cleared at the start of each step, so an
 * expected list covers that step alone. Many checks query straight after a transform write,
 * without a step between, to show that queries sync by themselves.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/mesh.h"
#include "engine/data/terrain_data.h"
#include "engine/physics/physics_system.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// One log for all recorders, so a comparison also fixes the order of calls between objects.
std::vector<std::string> gCalls;

// Records every physics call it receives as "object phase other".
class CallRecorder : public Component {
    ENGINE_COMPONENT(CallRecorder, Component)

public:
    // Runs inside the first trigger enter this recorder receives.
    void (*onFirstEnter)(CallRecorder&, Collider&) = nullptr;

protected:
    void onTriggerEnter(Collider& other) override {
        add("trigger-enter", other);
        if (onFirstEnter) {
            // The hook is cleared before it runs, so it fires once even if it causes another enter
            // on the same recorder.
            auto fn = onFirstEnter;
            onFirstEnter = nullptr;
            fn(*this, other);
        }
    }
    void onTriggerStay(Collider& other) override { add("trigger-stay", other); }
    void onTriggerExit(Collider& other) override { add("trigger-exit", other); }
    void onCollisionEnter(const Collision& c) override { add("collision-enter", *c.collider); }
    void onCollisionStay(const Collision& c) override { add("collision-stay", *c.collider); }
    void onCollisionExit(const Collision& c) override { add("collision-exit", *c.collider); }

private:
    // Names the object that holds the other collider and not the one that holds its body, so a hit
    // on a child part is logged under the part's name.
    void add(const char* what, Collider& other) { gCalls.push_back(object().name() + " " + what + " " + other.object().name()); }
};

class PhysicsComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global and would otherwise carry entries over from the previous test.
        gCalls.clear();
        // The expected values below are worked out for steps of 1/60 s.
        setFixedStep(1.0f / 60.0f);
    }
    // Runs frames until exactly one more physics step happened; returns that step's calls.
    std::vector<std::string> step() {
        gCalls.clear();
        // A frame need not contain a physics step, so the loop watches the step counter instead of
        // counting frames. With the time scale at 0 the counter stands still and the loop would
        // not end, so paused tests call runFrames.
        int before = PhysicsSystem::instance().world().stepCount();
        while (PhysicsSystem::instance().world().stepCount() == before) world.frame();
        return gCalls;
    }
    // Without a RigidBody the box is static; tests add one to make it move.
    Ref<SceneObject> boxObject(const char* name, Vector3 at, Vector3 size, bool trigger = false) {
        Ref<SceneObject> o = world.spawnObject(name);
        o->transform().setPosition(at);
        auto& b = o->add<BoxCollider>();
        b.setSize(size);
        b.setTrigger(trigger);
        return o;
    }

    // googletest builds a new fixture object for each test, so each one gets its own world.
    test::World world;
};

using Calls = std::vector<std::string>;

TEST_F(PhysicsComponents, BodiesFallAndWriteTheirTransforms) {
    // A box 1 high centred at y = -0.5 puts the floor's surface at y = 0, so a unit crate comes to
    // rest with its centre at 0.5.
    boxObject("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ref<SceneObject> crate = boxObject("Crate", {0, 3, 0}, {1, 1, 1});
    crate->add<RigidBody>();
    world.runUntil(3.0);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // A transform write teleports the body and keeps its velocity.
    crate->transform().setPosition({5, 4, 0});
    crate->find<RigidBody>()->setVelocity({1, 0, 0});
    step();
    // One step at 1 m/s adds 1/60 m to the written x. In the same step gravity takes only a few
    // millimetres off y, so it stays above 3.9.
    EXPECT_NEAR(crate->transform().position().x, 5.0f + 1.0f / 60.0f, 1e-3f);
    EXPECT_GT(crate->transform().position().y, 3.9f);
}

// Checks the life of an overlap: enter in the first step, stay in later ones, and exit only when
// the shapes really part. Both objects record, so each phase shows up twice.
TEST_F(PhysicsComponents, TriggerCallsFollowTheOverlap) {
    Ref<SceneObject> zone = boxObject("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->add<CallRecorder>();
    Ref<SceneObject> ball = world.spawnObject("Ball");
    ball->add<SphereCollider>();
    ball->add<RigidBody>().setKinematic(true);
    ball->add<CallRecorder>();
    EXPECT_EQ(step(), (Calls{"Zone trigger-enter Ball", "Ball trigger-enter Zone"}));
    EXPECT_EQ(step(), (Calls{"Zone trigger-stay Ball", "Ball trigger-stay Zone"}));
    EXPECT_EQ(step(), (Calls{"Zone trigger-stay Ball", "Ball trigger-stay Zone"}));
    // Disabling raises no exit; coming back inside raises enter.
    ball->find<SphereCollider>()->setEnabled(false);
    // Expecting an empty list also proves that the stay calls end at once.
    EXPECT_EQ(step(), Calls{});
    ball->find<SphereCollider>()->setEnabled(true);
    EXPECT_EQ(step(), (Calls{"Zone trigger-enter Ball", "Ball trigger-enter Zone"}));
    // Deactivating the object: no exit either.
    ball->setActive(false);
    EXPECT_EQ(step(), Calls{});
    ball->setActive(true);
    EXPECT_EQ(step(), (Calls{"Zone trigger-enter Ball", "Ball trigger-enter Zone"}));
    // Moving out by a transform write: exit.
    ball->transform().setPosition({10, 0, 0});
    // The ball moved away but both colliders are still in the world, so this is a real separation
    // and exit is due.
    EXPECT_EQ(step(), (Calls{"Zone trigger-exit Ball", "Ball trigger-exit Zone"}));
    ball->transform().setPosition({0, 0, 0});
    // Brings the ball back inside, so that it is destroyed during a live overlap. As with
    // disabling, that gives no exit.
    step();
    destroyNow(*ball);
    EXPECT_EQ(step(), Calls{});
}

TEST_F(PhysicsComponents, NoStepsAtTimeScaleZeroAndForcesWait) {
    Ref<SceneObject> zone = boxObject("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->add<CallRecorder>();
    Ref<SceneObject> ball = world.spawnObject("Ball");
    ball->add<SphereCollider>();
    RigidBody& body = ball->add<RigidBody>();
    body.setUseGravity(false);
    body.setMass(2);
    // One normal step first, so the body is already simulated when time stops.
    step();
    setTimeScale(0);
    gCalls.clear();
    body.push({10, 0, 0}, ForceKind::Impulse);
    // Counts frames and not steps, because at time scale 0 no step comes.
    world.runFrames(10);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(body.velocity().x, 0.0f);
    setTimeScale(1);
    step();
    // The impulse waited through the pause and was applied once: 10 on a mass of 2 gives 5 m/s.
    // Gravity is off and would not act along x in any case.
    EXPECT_NEAR(body.velocity().x, 5.0f, 1e-4f);
}

TEST_F(PhysicsComponents, TwoBodyPartsTakeATokenOnce) {
    // A character with two part colliders under one body enters a token; the token's first
    // call deactivates it, so the second part gets no call in that step.
    Ref<SceneObject> token = boxObject("Token", {0, 0, 0}, {1, 1, 1}, true);
    // The hook is a plain function pointer, so the lambda must not capture; it reaches the token
    // through `self`.
    token->add<CallRecorder>().onFirstEnter = [](CallRecorder& self, Collider&) { self.object().setActive(false); };
    Ref<SceneObject> character = world.spawnObject("Character");
    character->add<RigidBody>().setKinematic(true);
    character->add<CallRecorder>();
    for (const char* part : {"Chest", "Legs"}) {
        Ref<SceneObject> o = SceneObject::create(part, *character);
        // Both spheres sit at the same place inside the token, so they begin to overlap it in the
        // same step.
        o->add<SphereCollider>().setRadius(0.4f);
        o->add<CallRecorder>();
    }
    Calls calls = step();
    // Chest and Character record too, yet stay silent: once the token is inactive, the remaining
    // calls for it are dropped, including those to the other side.
    EXPECT_EQ(calls, (Calls{"Token trigger-enter Chest"}));
    EXPECT_FALSE(token->activeSelf());
}

TEST_F(PhysicsComponents, ContactsReachTheBodyObjectOfAChildCollider) {
    boxObject("Floor", {0, -0.5f, 0}, {20, 1, 20})->add<CallRecorder>();
    Ref<SceneObject> walker = world.spawnObject("Walker");
    walker->transform().setPosition({0, 1.0f, 0});
    walker->add<RigidBody>();
    walker->add<CallRecorder>();
    Ref<SceneObject> feet = SceneObject::create("Feet", *walker);
    // Feet is centred at y = 1 - 0.5 = 0.5, so the box touches the floor from the start and the
    // walker has nowhere to fall.
    feet->transform().setLocalPosition({0, -0.5f, 0});
    feet->add<BoxCollider>().setSize({1, 1, 1});
    // Lets the enter call pass, so that the step below sees only stay calls.
    world.runUntil(1.0);
    Calls calls = step();
    // The floor is told about the collider's object, Feet, while the call on the other side goes
    // to Walker, which holds the body. Feet has no recorder, so nothing more is logged.
    EXPECT_EQ(calls, (Calls{"Floor collision-stay Feet", "Walker collision-stay Floor"}));
    EXPECT_EQ(feet->find<BoxCollider>()->attachedRigidbody(), walker->find<RigidBody>());
}

TEST_F(PhysicsComponents, QueriesReportTheHitObjectAndHonourTheirOptions) {
    // The wall's near face is at z = 4.5 and the zone's at 1.5, so the ray meets the trigger first
    // unless triggers are ignored.
    Ref<SceneObject> wall = boxObject("Wall", {0, 0, 5}, {4, 4, 1});
    wall->setLayer(3);
    Ref<SceneObject> zone = boxObject("Zone", {0, 0, 2}, {4, 4, 1}, true);
    Hit hit;
    ASSERT_TRUE(Physics::castRay({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object.get(), zone.get()) << "triggers are hit by default";
    ASSERT_TRUE(Physics::castRay({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, {LayerMask::all(), TriggerOption::Ignore}));
    EXPECT_EQ(hit.object.get(), wall.get());
    EXPECT_EQ(hit.collider.get(), wall->find<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The segment ends at z = 4, half a metre short of the wall.
    EXPECT_FALSE(Physics::castSegment({0, 0, 0}, {0, 0, 4}, {LayerMask::all(), TriggerOption::Ignore}));
    // The wall is on layer 3, which this mask leaves out, and the zone is ignored as a trigger, so
    // nothing is left to hit.
    EXPECT_FALSE(Physics::castRay({0, 0, 0}, {0, 0, 1}, 100, {~LayerMask::of(3), TriggerOption::Ignore}));
    // A transform written this frame is seen by the next query.
    wall->transform().setPosition({0, 0, 8});
    ASSERT_TRUE(Physics::castRay({0, 0, 0}, {0, 0, 1}, hit, 100, {LayerMask::all(), TriggerOption::Ignore}));
    // The near face is now at 8 - 0.5 = 7.5, with no step run since the write.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    Collider* found[4];
    // The zone spans z 1.5 to 2.5 and holds the sphere, while the wall is metres away, so one
    // collider is found.
    EXPECT_EQ(Physics::collidersInSphere({0, 0, 2}, 0.5f, found, 4, {LayerMask::all(), TriggerOption::Include}), 1);
    EXPECT_EQ(found[0], zone->find<BoxCollider>());
    EXPECT_FALSE(Physics::anyInSphere({0, 0, 2}, 0.5f, {LayerMask::all(), TriggerOption::Ignore}));
    Hit all[4];
    // Both objects lie on the ray, and the nearer one is expected first.
    EXPECT_EQ(Physics::castRayAll({0, 0, 0}, {0, 0, 1}, all, 4), 2);
    EXPECT_EQ(all[0].object.get(), zone.get());
}

TEST_F(PhysicsComponents, ShapeEditsAndScaleApplyAtTheNextSync) {
    Ref<SceneObject> zone = boxObject("Zone", {0, 0, 0}, {1, 1, 1}, true);
    zone->add<CallRecorder>();
    Ref<SceneObject> ball = world.spawnObject("Ball");
    ball->transform().setPosition({0, 0, 0});
    // The ball has no recorder, so only the zone's side of each call is logged.
    ball->add<SphereCollider>().setRadius(0.2f);
    ball->add<RigidBody>().setKinematic(true);
    EXPECT_EQ(step(), (Calls{"Zone trigger-enter Ball"}));
    // Scale 0 leaves the box without volume. Unlike disabling, this counts as parting and gives an
    // exit, and restoring the scale gives a new enter.
    zone->transform().setLocalScale({0, 0, 0});
    EXPECT_EQ(step(), (Calls{"Zone trigger-exit Ball"}));
    zone->transform().setLocalScale({1, 1, 1});
    EXPECT_EQ(step(), (Calls{"Zone trigger-enter Ball"}));
    zone->find<BoxCollider>()->setSize({4, 4, 4});
    Bounds b = zone->find<BoxCollider>()->bounds();
    // Size 4 around the origin reaches y = 2. The bounds are read right after the edit, without a
    // step.
    EXPECT_NEAR(b.max().y, 2.0f, 1e-4f);
}

// A body's colliders follow every kind of transform write at the next query: the body moved with
// its own collider in place, a child collider moved on the body, a scale from above.
TEST_F(PhysicsComponents, BodyCollidersFollowMovesOffsetsAndScalesAtTheNextQuery) {
    Ref<SceneObject> rig = world.spawnObject("Rig");
    Ref<SceneObject> crate = SceneObject::create("Crate", *rig);
    crate->add<BoxCollider>().setSize({1, 1, 1});
    crate->add<RigidBody>().setKinematic(true);
    Ref<SceneObject> handle = SceneObject::create("Handle", *crate);
    handle->transform().setLocalPosition({2, 0, 0});
    handle->add<SphereCollider>().setRadius(0.25f);
    // Puts everything into the world first, so the writes below test updates and not the first
    // placement.
    step();
    // Each probe casts down from y = 3 at (x, z). The unit crate's top at 0.5 gives 2.5 and the
    // sphere of radius 0.25 gives 2.75.
    struct Probe {
        float x, z;
        SceneObject* hits;  // null: nothing there
        float distance;     // down from y = 3
    };
    struct Change {
        const char* what;
        void (*write)(SceneObject& rig, SceneObject& crate, SceneObject& handle);
        std::vector<Probe> probes;
    };
    // The changes build on each other, so their order matters. After the turn by 90 degrees the
    // handle's local (0,0,2) points along +x, from -5 to -3. Doubling the scale then moves the
    // crate to -10 and the handle to -6, with tops at 1 and 0.5.
    const std::vector<Change> changes = {
        {"the body moves", [](SceneObject&, SceneObject& c, SceneObject&) { c.transform().setPosition({5, 0, 0}); },
         {{5, 0, crate.get(), 2.5f}, {7, 0, handle.get(), 2.75f}, {0, 0, nullptr, 0}, {2, 0, nullptr, 0}}},
        {"the body moves again within a frame",
         [](SceneObject&, SceneObject& c, SceneObject&) { c.transform().setPosition({-5, 0, 0}); },
         {{-5, 0, crate.get(), 2.5f}, {-3, 0, handle.get(), 2.75f}, {5, 0, nullptr, 0}}},
        {"the child collider moves on the body",
         [](SceneObject&, SceneObject&, SceneObject& h) { h.transform().setLocalPosition({0, 0, 2}); },
         {{-5, 2, handle.get(), 2.75f}, {-3, 0, nullptr, 0}, {-5, 0, crate.get(), 2.5f}}},
        {"the body turns", [](SceneObject&, SceneObject& c, SceneObject&) { c.transform().setEuler({0, 90, 0}); },
         {{-3, 0, handle.get(), 2.75f}, {-5, 2, nullptr, 0}}},
        {"a parent scales everything",
         [](SceneObject& r, SceneObject&, SceneObject&) { r.transform().setLocalScale({2, 2, 2}); },
         {{-10, 0, crate.get(), 2.0f}, {-6, 0, handle.get(), 2.5f}, {-3, 0, nullptr, 0}}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.write(*rig, *crate, *handle);
        // The probes run before any step, so only the sync inside the query can have moved the
        // colliders. Probes at old places check that nothing stayed behind.
        for (const Probe& p : c.probes) {
            Hit hit;
            const bool found = Physics::castRay({p.x, 3, p.z}, {0, -1, 0}, hit, 10);
            // Stops the test on a mismatch, because the checks below read `hit`, which is filled
            // only by a real hit.
            ASSERT_EQ(found, p.hits != nullptr) << "at " << p.x << ", " << p.z;
            if (!found) continue;
            EXPECT_EQ(hit.object.get(), p.hits) << "at " << p.x << ", " << p.z;
            EXPECT_NEAR(hit.distance, p.distance, 1e-4f) << "at " << p.x << ", " << p.z;
        }
        step();  // and the step after it keeps them there
        Hit hit;
        const Probe& first = c.probes.front();
        ASSERT_TRUE(Physics::castRay({first.x, 3, first.z}, {0, -1, 0}, hit, 10));
        EXPECT_EQ(hit.object.get(), first.hits);
    }
}

TEST_F(PhysicsComponents, IgnoredPairsNeedBothCollidersInTheWorld) {
    Ref<SceneObject> floor = boxObject("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ref<SceneObject> crate = boxObject("Crate", {0, 2, 0}, {1, 1, 1});
    crate->add<RigidBody>();
    Collider& a = *floor->find<Collider>();
    Collider& b = *crate->find<Collider>();
    Physics::ignorePair(a, b);
    EXPECT_TRUE(Physics::pairIgnored(a, b));
    // Deactivating takes the collider out of the world, and the ignored pair goes with it.
    crate->setActive(false);
    EXPECT_FALSE(Physics::pairIgnored(a, b)) << "forgotten on deactivation";
    Physics::ignorePair(a, b);  // warning, no effect
    crate->setActive(true);
    EXPECT_FALSE(Physics::pairIgnored(a, b));
    world.runUntil(2.0);
    // Resting at 0.5 shows that the pair collides; a pair still ignored would have let the crate
    // fall through the floor.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "they collide again";
}

TEST_F(PhysicsComponents, CharacterMoverWritesItsTransform) {
    boxObject("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ref<SceneObject> player = world.spawnObject("Player");
    player->transform().setPosition({0, 0.5f, 0});
    CharacterMover& mover = player->add<CharacterMover>();
    mover.setCenter({0, 1, 0});
    // Two frames run first, so the mover is set up and a frame time is known before the first
    // move.
    world.frame();
    world.frame();
    // Asks for 0.5 m down from y = 0.5, which would end at 0; the floor stops the mover slightly
    // above it, at about 0.08.
    mover.move({0.1f, -0.5f, 0});
    EXPECT_TRUE(mover.grounded());
    EXPECT_NEAR(player->transform().position().x, 0.1f, 1e-4f);
    EXPECT_NEAR(player->transform().position().y, 0.08f, 0.01f);
    // Velocity is the distance moved over the frame time: 0.1 m in 1/60 s is 6 m/s.
    EXPECT_NEAR(mover.velocity().x, 0.1f * 60.0f, 0.1f);
    player->transform().setPosition({3, 0.08f, 0});  // a write teleports it
    mover.move({0, -0.1f, 0});
    // The next move starts from the written x = 3. Had the mover kept its own position, it would
    // have gone back to 0.1.
    EXPECT_NEAR(player->transform().position().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsComponents, RagdollSwitchStartsAtRestAndWritesBones) {
    boxObject("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ref<SceneObject> root = world.spawnObject("Root");
    root->transform().setPosition({0, 2, 0});
    Ref<SceneObject> bones[2] = {SceneObject::create("Hips", *root), SceneObject::create("Chest", *root)};
    bones[1]->transform().setLocalPosition({0, 0.6f, 0});
    for (auto& b : bones) {
        b->add<BoxCollider>().setSize({0.4f, 0.4f, 0.4f});
        b->add<RigidBody>().setKinematic(true);
    }
    // Time passes with gravity on, so an unchanged height shows that kinematic bodies hold to
    // their transforms.
    world.runFrames(10);
    EXPECT_NEAR(bones[0]->transform().position().y, 2.0f, 1e-5f) << "kinematic bodies follow the bones";
    Ragdoll::setKinematic(*root, false);
    // Read before any step, so this is the velocity left by the switch itself.
    EXPECT_EQ(bones[0]->find<RigidBody>()->velocity().y, 0.0f);
    world.runUntil(3.0);
    // The chest began at y = 2.6, so being below 1 means the fall reached its transform.
    EXPECT_LT(bones[1]->transform().position().y, 1.0f) << "dynamic bodies write the bones";
}

TEST_F(PhysicsComponents, SpringCarriesABoxBehindADragger) {
    Ref<SceneObject> hand = world.spawnObject("Hand");
    hand->transform().setPosition({0, 3, 0});
    RigidBody& handBody = hand->add<RigidBody>();
    handBody.setKinematic(true);
    Ref<SceneObject> crate = boxObject("Crate", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    crate->add<RigidBody>();
    DistanceSpring& spring = crate->add<DistanceSpring>();
    spring.spring = 300;
    spring.damper = 30;
    spring.connect(handBody);
    EXPECT_TRUE(spring.active());
    // The hand is moved a little before each frame, so it drags the crate steadily instead of
    // jumping. Its last target is 0.02 * 119 = 2.38.
    for (int i = 0; i < 120; ++i) {
        handBody.moveTo({0.02f * float(i), 3, 0});
        world.frame();
    }
    // The wide tolerance leaves room for the crate to lag or swing on the spring.
    EXPECT_NEAR(crate->transform().position().x, 2.4f, 0.4f);
    spring.disconnect();
    EXPECT_FALSE(spring.active());
}

// A moving platform: what it carries follows it to where the step took it.
TEST_F(PhysicsComponents, KinematicMovesReachTheTransformAndWhatItCarries) {
    Ref<SceneObject> lift = boxObject("Lift", {0, 1, 0}, {2, 0.2f, 2});
    RigidBody& body = lift->add<RigidBody>();
    body.setKinematic(true);
    Ref<SceneObject> lamp = SceneObject::create("Lamp", *lift);   // no physics of its own
    lamp->transform().setLocalPosition({0, 1, 0});
    Ref<SceneObject> gate = boxObject("Gate", {3, 1, 0}, {0.5f, 0.5f, 0.5f});
    gate->transform().setParent(&lift->transform());
    gate->add<RigidBody>().setKinematic(true);   // a body of its own, never moved itself
    step();

    // Both calls only set the target for the next step, and the turn must not undo the move; the
    // checks after the step look at both.
    body.moveTo({0.5f, 1, 0});
    body.turnTo(Quaternion::fromEuler(0, 90, 0));
    EXPECT_NEAR(lift->transform().position().x, 0.0f, 1e-6f) << "it moves during the next step";
    step();
    EXPECT_NEAR(lift->transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(lift->transform().euler().y, 90.0f, 1e-2f);
    // The lamp sits 1 m straight above the lift, so the turn about y does not shift it and it
    // lands at (0.5, 2, 0).
    EXPECT_NEAR((lamp->transform().position() - Vector3{0.5f, 2, 0}).magnitude(), 0.0f, 1e-4f);
    const Vector3 gateAt = gate->transform().position();   // 3 m along the turned lift
    // The gate is off the axis, so it has to swing with the turn; its local (3,0,0) is taken
    // through the lift's new pose.
    EXPECT_NEAR((gateAt - lift->transform().transformPoint({3, 0, 0})).magnitude(), 0.0f, 1e-4f);
    Hit hit;
    // Casting at the gate's transform checks its collider as well: from 3 m above, the half size
    // of 0.25 leaves 2.75.
    ASSERT_TRUE(Physics::castRay(gateAt + Vector3{0, 3, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object.get(), gate.get()) << "the carried body is where its transform went";
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
    // 0.5 m within one step of 1/60 s is 30 m/s.
    EXPECT_NEAR(body.velocity().x, 0.5f * 60.0f, 0.5f) << "the move keeps its implied velocity";

    // Without a move the kinematic body and its transform stay as they are.
    step();
    // The velocity of the last move must not carry the lift further once there is no new target.
    EXPECT_NEAR(lift->transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(gate->find<RigidBody>()->position().x, gateAt.x, 1e-4f);
}

TEST_F(PhysicsComponents, MeshCollidersFollowTheContentWinding) {
    // One triangle in the z = 0 plane; clockwise seen from -z faces -z.
    for (Mesh::Winding winding : {Mesh::Winding::Clockwise, Mesh::Winding::CounterClockwise}) {
        SCOPED_TRACE(int(winding));
        Mesh tri;
        tri.vertices = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
        tri.triangles = {0, 1, 2};
        tri.winding = winding;
        Ref<SceneObject> o = world.spawnObject("Tri");
        o->transform().setPosition({0, 0, 5});
        o->add<MeshCollider>().setMesh(&tri);
        bool facesMinusZ = winding == Mesh::Winding::Clockwise;
        // The triangle is solid from one side only. Each winding is cast at from both sides, and
        // exactly one of the two rays should hit.
        EXPECT_EQ(Physics::castRay({0, 0, 0}, {0, 0, 1}, 10), facesMinusZ);
        EXPECT_EQ(Physics::castRay({0, 0, 10}, {0, 0, -1}, 10), !facesMinusZ);
        // The collider was given the address of `tri`, which goes out of scope with this pass, so
        // the object is destroyed first.
        destroyNow(*o);
    }
}

TEST_F(PhysicsComponents, TerrainRebuildsWhenItsHeightsAreWritten) {
    // Three samples per side over 10 m put sample (1,1) at x = z = 5, right under the rays.
    TerrainData data(3, {10, 5, 10});
    Ref<SceneObject> t = world.spawnObject("Terrain");
    t->add<TerrainCollider>().setData(&data);
    Hit hit;
    ASSERT_TRUE(Physics::castRay({5, 20, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object.get(), t.get());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    data.setHeight(1, 1, 0.5f);
    // Nothing tells the collider about the edit; the query has to notice it. A height of 0.5 of
    // the full 5 m gives y = 2.5.
    ASSERT_TRUE(Physics::castRay({5, 20, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    // The ray starts under the surface and goes up through the same spot; terrain, too, is hit
    // from above only.
    EXPECT_FALSE(Physics::castRay({5, -5, 5}, {0, 1, 0}, 30)) << "from below";
}

void buildEmpty() { SceneObject::create("Empty"); }

TEST_F(PhysicsComponents, GravityAndLayerMatrixSurviveALoad) {
    Scenes::registerBuilder("PhysicsEmptyScene", &buildEmpty);
    Physics::setGravity({0, -18, 0});
    // Set as (8, 12) and read back as (12, 8), so the check also covers the symmetry of the
    // matrix.
    Physics::setLayersCollide(8, 12, false);
    Scenes::load("PhysicsEmptyScene");
    // Gives the load a few frames to take place before the settings are read.
    world.runFrames(3);
    EXPECT_EQ(Physics::gravity().y, -18.0f);
    EXPECT_FALSE(Physics::layersCollide(12, 8));
}

// Checks the same gravity and layer pair that the test above changes, so a setting leaking from
// one test into the next shows up here when both run in order.
TEST_F(PhysicsComponents, TheFixtureResetsGlobalSettings) {
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-6f);
    EXPECT_TRUE(Physics::layersCollide(8, 12));
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

}  // namespace
