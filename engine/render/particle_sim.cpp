/*
 * Steps a particle system: play, pause and stop set the state, update first emits what the elapsed
 * time owes and then moves, ages and collides every live particle. Emission by rate, by burst and
 * by emit() all end in spawn, which draws start values from the system's own generator and
 * respects maxParticles. Positions are kept in the space the settings name, so in local space
 * update converts to world space for casts and back for the bounce. Stopping ends emission only;
 * particles that remain keep moving.
 */
#include "engine/render/particle_sim.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float twoPi = 6.28318530717959f;

// Advances the caller's state by a fixed step and returns a scrambled copy of it. Unsigned
// overflow wraps by definition, and a state of 0 works because the step comes before the mixing.
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Color lerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void ParticleRandom::reseed(std::uint64_t seed) { state_ = seed; }

float ParticleRandom::value() {
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so rounding never yields 1.
    return static_cast<float>(splitmix(state_) >> 40) / static_cast<float>(1ull << 24);
}

// For one engine seed, different ids give different seeds: the xor keeps them apart and the mixing
// maps no two inputs to the same output.
std::uint64_t ParticleRandom::derive(std::uint64_t engineSeed, std::uint64_t objectId) {
    std::uint64_t x = engineSeed * 0x100000001B3ull ^ objectId;
    return splitmix(x);
}

ParticleSim::ParticleSim(const ParticleSettings& settings, std::uint64_t seed) : settings_(settings), rng_(seed) {}

// Only grows, and treats a negative maximum as 0. hits_ gets the same room because a particle
// records at most one hit per step.
void ParticleSim::reserve() {
    const auto cap = static_cast<std::size_t>(std::max(0, settings_.maxParticles));
    if (particles_.capacity() < cap) particles_.reserve(cap);
    if (hits_.capacity() < cap) hits_.reserve(cap);
}

void ParticleSim::play() {
    reserve();
    // Resuming keeps the cycle time, the delay and the carry; only a start from the stopped state
    // resets them.
    if (paused_) { paused_ = false; return; }
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    delayLeft_ = settings_.startDelay;
    emitCarry_ = 0.0f;
    // Bursts at time 0 go out with the first step.
}

void ParticleSim::stop(bool clearParticles) {
    playing_ = false;
    paused_ = false;
    emitting_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSim::pause() {
    // paused_ is set only while playing_ is, so play() can take it as a sign that there is a run
    // to resume.
    if (playing_) paused_ = true;
}

void ParticleSim::clear() { particles_.clear(); }

// Works in any state, past the delay and the rate. World-space particles start from the emitter
// pose given to the latest update.
void ParticleSim::emit(int count) {
    reserve();
    spawn(count);
}

int ParticleSim::readParticles(Particle* buffer, int capacity) const {
    const int n = std::min(capacity, particleCount());
    std::copy_n(particles_.begin(), n, buffer);
    return n;
}

void ParticleSim::writeParticles(const Particle* buffer, int count) {
    reserve();
    const int n = std::clamp(count, 0, settings_.maxParticles);
    particles_.assign(buffer, buffer + n);
}

void ParticleSim::spawn(int count) {
    const ParticleSettings& s = settings_;
    const bool world = s.space == ParticleSpace::World;
    for (int i = 0; i < count && particleCount() < s.maxParticles; ++i) {
        Vector3 offset;
        Vector3 dir = Vector3::forward();
        switch (s.shape) {
            case ParticleShape::Cone: {
                // A point on the base disc; the direction leans out with the distance from the
                // axis, up to the cone angle at the rim.
                const float angle = rng_.value() * twoPi;
                // The square root spreads points evenly over the disc: a draw of 0.25 gives r =
                // 0.5, and half the radius encloses a quarter of the area.
                const float r = std::sqrt(rng_.value());
                const Vector3 radial(std::cos(angle), std::sin(angle), 0.0f);
                offset = radial * (r * s.radius);
                dir = (Vector3::forward() + radial * (r * std::tan(s.coneAngle * mathf::deg2Rad))).normalized();
                break;
            }
            case ParticleShape::Sphere: {
                // Even z together with an even angle gives directions spread evenly over the
                // sphere. The max below guards the root against a slightly negative value from
                // rounding.
                const float z = rng_.range(-1.0f, 1.0f);
                const float a = rng_.value() * twoPi;
                const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = Vector3(ring * std::cos(a), ring * std::sin(a), z);
                // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius,
                // which encloses an eighth of the volume.
                offset = dir * (s.radius * std::cbrt(rng_.value()));
                break;
            }
            case ParticleShape::Box:
                offset = Vector3(rng_.range(-0.5f, 0.5f) * s.boxSize.x, rng_.range(-0.5f, 0.5f) * s.boxSize.y,
                                 rng_.range(-0.5f, 0.5f) * s.boxSize.z);
                break;
        }
        Particle p;
        // Ranges that are not random draw nothing, so switching one to random shifts the draws
        // that follow it.
        const float speed = s.startSpeed.sample(rng_);
        p.startLifetime = std::max(0.0001f, s.startLifetime.sample(rng_));
        p.remainingLifetime = p.startLifetime;
        p.size = s.startSize.sample(rng_);
        // One draw serves all four channels, so the result lies on the straight blend between the
        // two colours.
        p.color = s.startColor.random ? lerpColor(s.startColor.a, s.startColor.b, rng_.value()) : s.startColor.a;
        if (world) {
            p.position = emitterPosition_ + emitterRotation_ * offset;
            p.velocity = emitterRotation_ * (dir * speed);
        } else {
            p.position = offset;
            p.velocity = dir * speed;
        }
        particles_.push_back(p);
    }
}

void ParticleSim::update(float dt, Vector3 emitterPosition, Quaternion emitterRotation, Vector3 gravity,
                         ParticleWorld* world) {
    // Hits and pose are refreshed before the early return, so a paused step reports no old hits.
    hits_.clear();
    emitterPosition_ = emitterPosition;
    emitterRotation_ = emitterRotation;
    if (paused_ || dt <= 0.0f) return;
    const ParticleSettings& s = settings_;

    // Emission
    if (playing_ && emitting_) {
        float step = dt;
        if (delayLeft_ > 0.0f) {
            // Only the time left after the delay emits: a delay of 0.5 in a step of 0.75 leaves
            // 0.25.
            const float used = std::min(delayLeft_, step);
            delayLeft_ -= used;
            step -= used;
        }
        // Splits the step at cycle ends. With a duration of 1, a time of 0.75 and a step of 0.5,
        // one part runs from 0.75 to 1 and, when looping, another from 0 to 0.25.
        while (step > 0.0f && emitting_) {
            const float cycleLeft = s.duration - time_;
            const float part = s.duration > 0.0f ? std::min(step, cycleLeft) : step;
            const float from = time_;
            const float to = time_ + part;
            for (const ParticleBurst& b : s.bursts)
                if ((b.time > from || (b.time == 0.0f && from == 0.0f)) && b.time <= to) spawn(b.count);
            emitCarry_ += s.rateOverTime * part;
            // Whole particles go out and the fraction waits: a rate of 10 over 0.25 owes 2.5, so 2
            // spawn and 0.5 is carried. Particles refused by the maximum are not owed later.
            const int n = static_cast<int>(std::floor(emitCarry_));
            if (n > 0) {
                spawn(n);
                emitCarry_ -= static_cast<float>(n);
            }
            time_ = to;
            step -= part;
            if (s.duration > 0.0f && time_ >= s.duration) {
                if (s.loop) {
                    time_ = 0.0f;   // bursts at 0 go out again with the next part of the step
                } else {
                    emitting_ = false;
                }
            }
            if (s.duration <= 0.0f) break;
        }
    }

    // Motion, ageing and collisions
    Vector3 g = gravity * s.gravityModifier;
    const bool local = s.space == ParticleSpace::Local;
    // Turned into the emitter's frame so that particles fall along world gravity however the
    // emitter is rotated.
    if (local) g = Quaternion::inverse(emitterRotation) * g;
    // Survivors are packed forward in order. `out` never passes `i`, so no unread particle is
    // overwritten.
    std::size_t out = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.0f) continue;
        const Vector3 from = p.position;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        if (s.collision && world) {
            const Vector3 a = local ? emitterPosition + emitterRotation * from : from;
            const Vector3 b = local ? emitterPosition + emitterRotation * p.position : p.position;
            ParticleHit hit;
            if (world->segmentCast(a, b, s.collidesWith, hit)) {
                // Taken before the reflection below, since the hit reports the incoming velocity.
                hit.velocity = local ? emitterRotation * p.velocity : p.velocity;
                // Without spare room the hit goes unrecorded rather than allocating; the particle
                // still bounces.
                if (hits_.size() < hits_.capacity()) hits_.push_back(hit);
                // A loss of 0.25 with a start lifetime of 4 takes 1 off per hit. A particle that
                // dies of it has already recorded its hit.
                p.remainingLifetime -= s.lifetimeLoss * p.startLifetime;
                // Bounce off the surface, just in front of it.
                const Vector3 n = local ? Quaternion::inverse(emitterRotation) * hit.normal : hit.normal;
                const Vector3 at = local ? Quaternion::inverse(emitterRotation) * (hit.intersection - emitterPosition)
                                         : hit.intersection;
                p.velocity = Vector3::reflect(p.velocity, n);
                p.position = at + n * 0.001f;
                if (p.remainingLifetime <= 0.0f) continue;
            }
        }
        particles_[out++] = p;
    }
    particles_.resize(out);
    if (!playing_ && particles_.empty()) emitting_ = false;
    // A one-shot system counts as playing until its last particle is gone.
    if (playing_ && !emitting_ && !s.loop && particles_.empty()) playing_ = false;
}

}  // namespace engine
