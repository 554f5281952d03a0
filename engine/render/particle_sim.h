#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// Small deterministic generator owned by one particle system, so effects never draw from (or
// shift) the game's own random sequence.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    float value();                       // [0, 1)
    float range(float a, float b) { return a + (b - a) * value(); }
    // The default seed of a system: the engine seed mixed with a per-system number.
    static std::uint64_t derive(std::uint64_t engineSeed, std::uint64_t ordinal);

private:
    std::uint64_t state_ = 0;
};

// A constant, or random between two values.
struct ParticleRange {
    float a = 0.0f, b = 0.0f;
    bool random = false;
    float sample(ParticleRandom& rng) const { return random ? rng.range(a, b) : a; }
};
inline ParticleRange constant(float v) { return {v, v, false}; }
inline ParticleRange between(float a, float b) { return {a, b, true}; }

struct ParticleColorRange {
    Color a = Color::white(), b = Color::white();
    bool random = false;
};

struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
};

enum class ParticleShape : std::uint8_t { Cone, Sphere, Box };
enum class ParticleSpace : std::uint8_t { Local, World };

struct ParticleSettings {
    // Timing
    float duration = 5.0f;
    bool loop = true;
    float startDelay = 0.0f;
    bool unscaledTime = false;
    // Start values
    ParticleRange startLifetime = constant(5.0f);
    ParticleRange startSpeed = constant(5.0f);
    ParticleRange startSize = constant(1.0f);
    ParticleColorRange startColor;
    // Motion
    float gravityModifier = 0.0f;
    ParticleSpace space = ParticleSpace::Local;
    int maxParticles = 1000;
    bool playOnEnable = true;
    // Emission
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    // Shape (emits along the emitter's +z)
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;     // degrees
    float radius = 1.0f;
    Vector3 boxSize{1.0f, 1.0f, 1.0f};
    // Collisions
    bool collision = false;
    std::uint32_t collidesWith = 0xFFFFFFFFu;   // layer mask
    float lifetimeLoss = 0.0f;  // fraction of the start lifetime lost per hit; 1 = dies
    bool sendCalls = false;
};

struct Particle {
    Vector3 position;            // in the system's simulation space
    Vector3 velocity;
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float size = 1.0f;
    Color color = Color::white();
};

// One hit of a particle against the world.
struct ParticleHit {
    Vector3 intersection;
    Vector3 normal;
    Vector3 velocity;            // the particle's velocity when it hit
    std::uint64_t collider = 0;  // opaque id the world gave
};

// What particles collide with: a segment cast against the world (triggers ignored).
class ParticleWorld {
public:
    virtual ~ParticleWorld() = default;
    virtual bool segmentCast(Vector3 from, Vector3 to, std::uint32_t mask, ParticleHit& hit) = 0;
};

// The simulation of one particle system: emission by rate and bursts, motion under gravity,
// ageing, collisions. Storage is reserved up front, so steady updates allocate nothing.
class ParticleSim {
public:
    explicit ParticleSim(const ParticleSettings& settings = {}, std::uint64_t seed = 1);

    ParticleSettings& settings() { return settings_; }
    const ParticleSettings& settings() const { return settings_; }
    void reseed(std::uint64_t seed) { rng_.reseed(seed); }

    // Control
    void play();
    void stop(bool clearParticles = false);   // emission stops; live particles finish
    void pause();
    void clear();
    void emit(int count);

    // State
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Copies out up to `capacity` particles; returns how many.
    int readParticles(Particle* buffer, int capacity) const;
    // Replaces the live particles with `count` from `buffer` (clipped to the maximum).
    void writeParticles(const Particle* buffer, int count);

    // One step. `emitterPosition` and `emitterRotation` place the emitter in the world;
    // `gravity` is the world's. Hits of this step are in `hits()` until the next step.
    void update(float dt, Vector3 emitterPosition, Quaternion emitterRotation, Vector3 gravity,
                ParticleWorld* world = nullptr);
    const std::vector<ParticleHit>& hits() const { return hits_; }

private:
    void spawn(int count);
    void reserve();

    ParticleSettings settings_;
    ParticleRandom rng_;
    std::vector<Particle> particles_;
    std::vector<ParticleHit> hits_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;        // within the current cycle, after the start delay
    float delayLeft_ = 0.0f;
    float emitCarry_ = 0.0f;   // fractional particles owed by the rate
    Vector3 emitterPosition_;
    Quaternion emitterRotation_ = Quaternion::identity();
};

}  // namespace engine
