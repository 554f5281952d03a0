#pragma once
// ParticleSystem: a scene object's particle effect. Simulated in the render stage on scaled time
// (or real time), emitting along the object's forward axis. Child systems play and stop with
// their parent. Collisions cast each particle's step through the physics world.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/particle_sim.h"

namespace engine {

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)

public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    // Settings (set before playing; `maxParticles` storage is reserved on play)
    ParticleSettings& settings() { return sim_.settings(); }
    const ParticleSettings& settings() const { return sim_.settings(); }
    // Overrides the seed derived from the engine seed and the object's id.
    void setSeed(std::uint64_t seed) { sim_.reseed(seed); seeded_ = true; }

    // Control
    void play(bool withChildren = true);
    void stop(bool withChildren = true, bool clear = false);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    void emit(int count);

    // State
    bool isPlaying() const { return sim_.isPlaying(); }
    bool isStopped() const { return sim_.isStopped(); }
    bool isEmitting() const { return sim_.isEmitting(); }
    bool hasLive(bool withChildren = true) const;
    int particleCount() const { return sim_.particleCount(); }
    float time() const { return sim_.time(); }
    int readParticles(Particle* buffer, int capacity) const { return sim_.readParticles(buffer, capacity); }
    void writeParticles(const Particle* buffer, int count) { sim_.writeParticles(buffer, count); }

    // During onParticleHit: this step's hits against `other` (intersection, normal, velocity,
    // collider), copied into `out`; returns how many.
    struct CollisionEvent {
        Vector3 intersection;
        Vector3 normal;
        Vector3 velocity;
        SceneObject* collider = nullptr;   // valid during the call only
    };
    int collisionEvents(const SceneObject& other, std::vector<CollisionEvent>& out) const;

    // The render stage steps every enabled system once.
    void step(float dt, float unscaledDt);
    static const std::vector<ParticleSystem*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    // The descendants' systems (this one's left out), in a list shared by every control call.
    const std::vector<ParticleSystem*>& children() const;
    void deliverHits();
    ParticleSim sim_;
    bool seeded_ = false;
};

}  // namespace engine
