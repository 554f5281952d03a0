/*
 * Checks the particle simulation on its own, without scene objects or a real physics world. Each
 * test fills a ParticleSettings, builds a ParticleSim from it and advances it with update(),
 * usually through run(), before looking at counts, state flags or particles copied out with
 * readParticles(). Because the step and the lifetimes are chosen to give exact counts, the
 * expected numbers can be worked out by hand. Collisions go through a fake ParticleWorld, a single
 * plane, passed to update().
 */
#include "engine/render/particle_sim.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float dt = 0.125f;   // exact in binary, so rate x time is exact too
const Vector3 noGravity;

// Makes seconds / dt updates with the emitter at the origin: 2.0 gives 16. The small margin in the
// loop keeps a whole multiple of dt from gaining an extra step, while any other length is rounded
// up to a full step. With no world passed, nothing can collide.
void run(ParticleSim& sim, float seconds, ParticleWorld* world = nullptr) {
    for (float t = 0.0f; t < seconds - 1e-6f; t += dt)
        sim.update(dt, Vector3::zero(), Quaternion::identity(), Vector3(0, -9.81f, 0), world);
}

// The 10 s lifetime outlasts the longest run made with it unchanged (5.5 s), so the live count
// equals the number emitted. The 5 s duration is the loop length that the burst rows rely on.
ParticleSettings longLived() {
    ParticleSettings s;
    s.startLifetime = constant(10.0f);
    s.duration = 5.0f;
    return s;
}

TEST(Particles, CountAfterRateAndBursts) {
    struct Row { const char* name; float rate; std::vector<ParticleBurst> bursts; float seconds; int count; };
    // In the repeating row the first loop gives 30 + 5, and the second, entered at 5 s, has
    // reached only its burst at 0, so 35 + 30 = 65. In the last row the rate gives 8 x 1 and the
    // burst adds 3.
    const Row rows[] = {
        {"rate only", 20.0f, {}, 2.0f, 40},
        {"burst at start", 0.0f, {{0.0f, 30}}, dt, 30},
        {"bursts over time", 0.0f, {{0.0f, 30}, {1.0f, 5}}, 1.5f, 35},
        {"bursts repeat each loop", 0.0f, {{0.0f, 30}, {1.0f, 5}}, 5.5f, 65},
        {"rate and burst", 8.0f, {{0.5f, 3}}, 1.0f, 11},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ParticleSettings s = longLived();
        s.rateOverTime = r.rate;
        s.bursts = r.bursts;
        ParticleSim sim(s);
        sim.play();
        run(sim, r.seconds);
        EXPECT_EQ(sim.particleCount(), r.count);
    }
}

TEST(Particles, EmitCapsDelayAndStop) {
    ParticleSettings s = longLived();
    s.rateOverTime = 0.0f;
    // The second emit asks for 50 in total and is cut to this cap, not refused as a whole.
    s.maxParticles = 40;
    ParticleSim sim(s);
    sim.emit(25);
    EXPECT_EQ(sim.particleCount(), 25);
    EXPECT_FALSE(sim.isPlaying());   // emit does not start the system
    sim.emit(25);
    EXPECT_EQ(sim.particleCount(), 40);

    s = longLived();
    s.rateOverTime = 8.0f;
    // The delay uses up the first four steps, so the next 0.5 s at 8 per second yields 4
    // particles.
    s.startDelay = 0.5f;
    s.startLifetime = constant(1.0f);
    ParticleSim delayed(s);
    delayed.play();
    run(delayed, 0.5f);
    EXPECT_EQ(delayed.particleCount(), 0);
    run(delayed, 0.5f);
    EXPECT_EQ(delayed.particleCount(), 4);
    delayed.stop();
    EXPECT_FALSE(delayed.isEmitting());
    EXPECT_FALSE(delayed.isStopped());   // live particles finish first
    // At 1.5 s the particles born shortly before the stop are still within their 1 s life; by 2.5
    // s even the youngest has expired, and only then does the system count as stopped.
    run(delayed, 0.5f);
    EXPECT_GT(delayed.particleCount(), 0);
    run(delayed, 1.0f);
    EXPECT_EQ(delayed.particleCount(), 0);
    EXPECT_TRUE(delayed.isStopped());
}

TEST(Particles, NonLoopingSystemStopsEmittingAfterItsDuration) {
    ParticleSettings s;
    s.loop = false;
    s.duration = 1.0f;
    s.rateOverTime = 8.0f;
    s.startLifetime = constant(0.5f);
    ParticleSim sim(s);
    sim.play();
    run(sim, 1.0f);
    // Emission ends with the duration although particles may still be alive; the second run then
    // outlasts their 0.5 s life.
    EXPECT_FALSE(sim.isEmitting());
    run(sim, 1.0f);
    EXPECT_EQ(sim.particleCount(), 0);
    EXPECT_TRUE(sim.isStopped());
}

TEST(Particles, ReadModifyWriteBack) {
    ParticleSettings s = longLived();
    s.startSpeed = constant(0.0f);
    ParticleSim sim(s);
    sim.emit(10);
    Particle buffer[256];
    const int n = sim.readParticles(buffer, 256);
    ASSERT_EQ(n, 10);
    for (int i = 0; i < n; ++i) buffer[i].position += Vector3(100, 0, 0);
    // The count written becomes the live count, so passing 8 of the 10 drops the last two.
    sim.writeParticles(buffer, n - 2);
    Particle again[256];
    ASSERT_EQ(sim.readParticles(again, 256), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(again[i].position, buffer[i].position);
    // The capacity bounds the copy: 8 are alive but the buffer is declared to hold 3.
    EXPECT_EQ(sim.readParticles(again, 3), 3);
}

TEST(Particles, GravityAndWorldSpace) {
    ParticleSettings s = longLived();
    s.shape = ParticleShape::Box;
    s.boxSize = Vector3::zero();
    s.startSpeed = constant(2.0f);
    s.gravityModifier = 1.0f;
    s.space = ParticleSpace::World;
    ParticleSim sim(s);
    // emit() takes no pose, so this update must come first to give the simulation the emitter's
    // position and rotation.
    sim.update(dt, {10, 0, 0}, Quaternion::fromEuler(0, 90, 0), noGravity);   // emitter placed and turned
    sim.emit(1);
    sim.update(0.5f, {10, 0, 0}, Quaternion::fromEuler(0, 90, 0), Vector3(0, -10, 0));
    Particle p;
    ASSERT_EQ(sim.readParticles(&p, 1), 1);
    // Emitted along the emitter's forward (world +x), then falling.
    EXPECT_NEAR(p.position.x, 11.0f, 1e-4f);
    // Gravity changes the velocity before the move: -10 x 0.5 = -5, then -5 x 0.5 = -2.5. Moving
    // with the old velocity would leave y at 0.
    EXPECT_NEAR(p.velocity.y, -5.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, -2.5f, 1e-4f);
}

// A wall across z = 5 facing the emitter.
struct Wall : ParticleWorld {
    // Set before the mask test, so a rejected cast is recorded too.
    std::uint32_t lastMask = 0;
    bool segmentCast(Vector3 from, Vector3 to, std::uint32_t mask, ParticleHit& hit) override {
        lastMask = mask;
        if (!(mask & 1u)) return false;
        // Only a step from the near side up to or past the plane counts. A bounced particle moves
        // towards smaller z, so it is not hit a second time.
        if (from.z > 5.0f || to.z < 5.0f) return false;
        const float t = (5.0f - from.z) / (to.z - from.z);
        hit.intersection = from + (to - from) * t;
        hit.normal = {0, 0, -1};
        hit.collider = 77;
        return true;
    }
};

TEST(Particles, CollisionsAgainstAWall) {
    struct Row { const char* name; float loss; std::uint32_t mask; int hits; int alive; };
    // A mask of 2 lacks the bit the wall tests, so those six particles fly through even though a
    // hit would cost their whole lifetime.
    const Row rows[] = {
        {"a full loss kills", 1.0f, 1u, 6, 0},
        {"no loss bounces back", 0.0f, 1u, 6, 6},
        {"masked out", 1.0f, 2u, 0, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ParticleSettings s = longLived();
        s.rateOverTime = 0.0f;
        s.shape = ParticleShape::Box;
        s.boxSize = Vector3::zero();
        s.startSpeed = constant(8.0f);
        s.collision = true;
        s.collidesWith = r.mask;
        s.lifetimeLoss = r.loss;
        ParticleSim sim(s);
        sim.emit(6);
        Wall wall;
        int hits = 0;
        for (int i = 0; i < 8; ++i) {   // 1 s at 8 units/s: the wall is met once
            sim.update(dt, Vector3::zero(), Quaternion::identity(), noGravity, &wall);
            // hits() holds the latest update's hits only, so they are summed step by step.
            hits += static_cast<int>(sim.hits().size());
            for (const ParticleHit& h : sim.hits()) {
                EXPECT_NEAR(h.intersection.z, 5.0f, 1e-4f);
                EXPECT_EQ(h.collider, 77u);
                // The reported velocity is the one before the bounce, still +8 in the row whose
                // particles turn back.
                EXPECT_NEAR(h.velocity.z, 8.0f, 1e-4f);
            }
        }
        EXPECT_EQ(wall.lastMask, r.mask);
        EXPECT_EQ(hits, r.hits);
        EXPECT_EQ(sim.particleCount(), r.alive);
        // Holds only for the bouncing row, where the particle must have turned round and stayed in
        // front of the wall.
        if (r.alive && r.hits) {
            Particle p;
            sim.readParticles(&p, 1);
            EXPECT_LT(p.velocity.z, 0.0f);
            EXPECT_LT(p.position.z, 5.0f);
        }
    }
}

TEST(Particles, SameSeedSameParticles) {
    ParticleSettings s = longLived();
    s.startSpeed = between(1.0f, 5.0f);
    s.startSize = between(0.1f, 0.4f);
    // Speed and size are drawn from ranges, so the seed shows in the particles, while lifetime
    // stays constant.
    auto sample = [&](std::uint64_t seed) {
        ParticleSim sim(s, seed);
        sim.play();
        run(sim, 1.0f);
        std::vector<Particle> out(static_cast<std::size_t>(sim.particleCount()));
        sim.readParticles(out.data(), sim.particleCount());
        return out;
    };
    const auto a = sample(ParticleRandom::derive(1, 42));
    const auto b = sample(ParticleRandom::derive(1, 42));
    const auto c = sample(ParticleRandom::derive(1, 43));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    bool anyDifferent = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        // Indexing c by a's size relies on the particle count not depending on the seed. One
        // differing position is enough.
        anyDifferent = anyDifferent || !(a[i].position == c[i].position);
    }
    EXPECT_TRUE(anyDifferent);
}

}  // namespace
}  // namespace engine
