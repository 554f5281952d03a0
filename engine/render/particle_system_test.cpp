/*
 * Checks the component that ties a particle simulation to a scene object. Each test builds a small
 * test::World, adds ParticleSystem components, edits their settings in place and lets the world's
 * frames step them. The tests cover control calls reaching child systems, the memory those calls
 * use, hit delivery to both objects involved, and random draws that stay apart from the engine's.
 * Hit callbacks write to a shared log, which shows their order as well as their content.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// With no rate and no loop, the single burst at time 0 is the only emission, so a system played
// once holds exactly count particles until lifetime runs out.
ParticleSettings burst(int count, float lifetime) {
    ParticleSettings s;
    s.rateOverTime = 0.0f;
    s.bursts = {{0.0f, count}};
    s.startLifetime = constant(lifetime);
    s.loop = false;
    s.duration = 1.0f;
    return s;
}

TEST(ParticleSystem, HasLiveCountsChildrenAndChildrenFollowTheParent) {
    test::World world;
    Ref<SceneObject> root = SceneObject::create("Impact");
    ParticleSystem& parent = root->add<ParticleSystem>();
    parent.settings() = burst(5, 0.2f);
    parent.settings().playOnEnable = false;
    Ref<SceneObject> sparks = SceneObject::create("Sparks", *root);
    ParticleSystem& child = sparks->add<ParticleSystem>();
    child.settings() = burst(3, 1.0f);
    child.settings().playOnEnable = false;

    // play() starts this simulation, then the one of each descendant that children() finds.
    parent.play();   // with children by default
    world.frame();
    world.frame();
    EXPECT_EQ(parent.particleCount(), 5);
    EXPECT_EQ(child.particleCount(), 3);
    // The parent's 0.2 s particles are gone by now and the child's 1.0 s ones are not; by 1.5 s
    // both are.
    world.runUntil(0.5);
    EXPECT_EQ(parent.particleCount(), 0);
    EXPECT_FALSE(parent.hasLive(false));
    EXPECT_TRUE(parent.hasLive());   // the sparks live longer
    world.runUntil(1.5);
    EXPECT_FALSE(parent.hasLive());
}

// An impact effect replayed from a pool: the control calls that reach its children allocate
// nothing once the effect has played.
TEST(ParticleSystem, ControlCallsWithChildrenAllocateNothing) {
    test::World world;
    Ref<SceneObject> root = SceneObject::create("Impact");
    ParticleSystem& impact = root->add<ParticleSystem>();
    impact.settings() = burst(5, 0.2f);
    for (const char* name : {"Sparks", "Smoke"}) {
        ParticleSystem& child = SceneObject::create(name, *root)->add<ParticleSystem>();
        child.settings() = burst(3, 1.0f);
    }
    world.runFrames(3);
    // children() clears its shared list but keeps the capacity, so later calls over the same
    // hierarchy fit without growing it.
    impact.play();   // the first call sizes the list of children

    test::AllocationScope scope;
    int live = 0;
    for (int i = 0; i < 50; ++i) {
        // No frame runs inside the loop, so nothing is emitted between these calls and hasLive()
        // must go through the children each time.
        impact.stop(true, true);
        impact.play();
        impact.pause();
        impact.play();
        impact.clear();
        live += impact.hasLive();   // asks the children too: the parent has none
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(live, 0);
    // clear() removes particles without ending play, so the last play() still holds for parent and
    // children.
    for (ParticleSystem* ps : ParticleSystem::all()) EXPECT_TRUE(ps->isPlaying()) << ps->object().name();
}

// Shared by the loggers on both objects, so it keeps the order of the calls between them; the test
// empties it first.
std::vector<std::string> hitLog;

class HitLogger : public Component {
    ENGINE_COMPONENT(HitLogger, Component)
protected:
    void onParticleHit(SceneObject& other) override {
        std::string line = object().name() + " hit by/with " + other.name();
        // Only the gun has a particle system, so the wall's line carries no count or depth.
        if (ParticleSystem* ps = object().find<ParticleSystem>()) {
            std::vector<ParticleSystem::CollisionEvent> events;
            line += " x" + std::to_string(ps->collisionEvents(other, events));
            // Adding 0.5 before the truncating cast rounds a positive depth to the nearest
            // integer: 5.05 becomes 5.
            if (!events.empty()) line += " at z " + std::to_string(static_cast<int>(events[0].intersection.z + 0.5f));
        }
        hitLog.push_back(line);
    }
};

TEST(ParticleSystem, CollisionEventsAgainstAWall) {
    test::World world;
    hitLog.clear();
    Ref<SceneObject> wall = SceneObject::create("Wall");
    // Its face at z 5.05 lies inside one particle step (steps end on multiples of 1/6).
    wall->transform().setPosition({0, 0, 5.55f});
    // Half of the depth of 1 in front of the centre at 5.55 puts the face at 5.05.
    wall->add<BoxCollider>().setSize({10, 10, 1});
    wall->add<HitLogger>();
    Ref<SceneObject> gun = SceneObject::create("Gun");
    ParticleSystem& ps = gun->add<ParticleSystem>();
    // A 5 s lifetime outlasts the 1 s run, so the particles can only be gone because of the hit.
    ps.settings() = burst(4, 5.0f);
    ps.settings().shape = ParticleShape::Box;
    // A box of no size starts all four at one point; with equal speed they reach the wall in the
    // same step, hence x4 in one call.
    ps.settings().boxSize = Vector3::zero();
    ps.settings().startSpeed = constant(10.0f);
    ps.settings().collision = true;
    ps.settings().lifetimeLoss = 1.0f;
    ps.settings().sendCalls = true;
    gun->add<HitLogger>();
    world.runUntil(1.0);
    EXPECT_EQ(ps.particleCount(), 0);   // each lost its whole lifetime on the hit
    // deliverHits() makes one round of calls per hit object, not per particle, and serves the
    // emitter's components before those of the object hit.
    EXPECT_EQ(hitLog, (std::vector<std::string>{"Gun hit by/with Wall x4 at z 5", "Wall hit by/with Gun"}));
}

TEST(ParticleSystem, OwnSeedLeavesTheEngineSequenceAlone) {
    auto run = [](bool withEffect) {
        test::World world;
        Random::seed(7);
        if (withEffect) {
            ParticleSystem& ps = SceneObject::create("Smoke")->add<ParticleSystem>();
            ps.settings().startSpeed = between(1.0f, 3.0f);
            ps.settings().rateOverTime = 50.0f;
        }
        world.runFrames(30);
        // Compares the next engine draw after the same frames. It would differ if seeding or
        // emitting took even one number from the engine's sequence.
        return Random::nextBits();
    };
    EXPECT_EQ(run(true), run(false));

    auto positions = [] {
        test::World world;
        // The effect's seed mixes this state with the count of systems seeded so far, so the two
        // runs match only if that count restarts as well; resetParticles() does this on an engine
        // reset.
        Random::seed(7);
        ParticleSystem& ps = SceneObject::create("Smoke")->add<ParticleSystem>();
        ps.settings().startSpeed = between(1.0f, 3.0f);
        world.runFrames(30);
        std::vector<Particle> out(static_cast<std::size_t>(ps.particleCount()));
        ps.readParticles(out.data(), ps.particleCount());
        return out;
    };
    const auto a = positions();
    const auto b = positions();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

}  // namespace
}  // namespace engine
