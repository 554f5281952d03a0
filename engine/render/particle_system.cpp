#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

struct Systems {
    std::vector<ParticleSystem*> enabled;
    std::vector<ParticleSystem*> scratch;
    // The child systems of one control call; no call on them reaches game code, so one list
    // serves every call and keeps its capacity.
    std::vector<ParticleSystem*> children;
    std::uint64_t seeded = 0;   // systems seeded since the engine started
};

Systems& systems() {
    static Systems s;
    return s;
}

void resetParticles() { systems() = Systems{}; }
ON_ENGINE_RESET(resetParticles)

// Casts through the physics world, triggers ignored; remembers the hit objects of a step.
class PhysicsParticleWorld : public ParticleWorld {
public:
    bool segmentCast(Vector3 from, Vector3 to, std::uint32_t mask, ParticleHit& out) override {
        Hit hit;
        QueryOptions o;
        o.mask = LayerMask{mask};
        o.triggers = phys::TriggerOption::Ignore;
        if (!Physics::castSegment(from, to, hit, o)) return false;
        out.intersection = hit.point;
        out.normal = hit.normal;
        SceneObject* obj = hit.object.get();
        out.collider = obj ? obj->id() : 0;
        if (obj && !find(out.collider)) objects.push_back({out.collider, Ref<SceneObject>(obj)});
        return true;
    }
    SceneObject* find(std::uint64_t id) const {
        for (const auto& [key, ref] : objects)
            if (key == id) return ref.get();
        return nullptr;
    }
    // The objects hit during the current system's step.
    std::vector<std::pair<std::uint64_t, Ref<SceneObject>>> objects;
};

PhysicsParticleWorld& physicsWorld() {
    static PhysicsParticleWorld w;
    return w;
}

class ParticleStep : public System {
public:
    void renderStage() override {
        // Effects may start or stop others while stepping: walk a snapshot.
        auto& snap = systems().scratch;
        snap.assign(systems().enabled.begin(), systems().enabled.end());
        const float dt = frameTime(), udt = unscaledFrameTime();
        for (std::size_t i = 0; i < snap.size(); ++i) {
            Ref<ParticleSystem> ps(snap[i]);
            if (ps && ps->isActiveAndEnabled()) ps->step(dt, udt);
        }
    }
    int renderOrder() const override { return 20; }   // after the camera and GUI calls
};
ENGINE_SYSTEM(ParticleStep)

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), sim_(other.sim_.settings()), seeded_(false) {}

const std::vector<ParticleSystem*>& ParticleSystem::all() { return systems().enabled; }

void ParticleSystem::onEnable() {
    systems().enabled.push_back(this);
    // Effects draw from their own sequence, never from the engine's, so that adding an effect
    // does not change the game's random draws. The seed mixes the engine's random state (read,
    // not drawn) with the system's ordinal in the run, so a run repeats exactly.
    if (!seeded_) {
        sim_.reseed(ParticleRandom::derive(Random::state(), ++systems().seeded));
        seeded_ = true;
    }
    if (settings().playOnEnable) sim_.play();
}

void ParticleSystem::onDisable() {
    auto& v = systems().enabled;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

const std::vector<ParticleSystem*>& ParticleSystem::children() const {
    std::vector<ParticleSystem*>& out = systems().children;
    out.clear();
    object().findAllInChildren<ParticleSystem>(out, false);
    out.erase(std::remove(out.begin(), out.end(), this), out.end());
    return out;
}

void ParticleSystem::play(bool withChildren) {
    sim_.play();
    if (!withChildren) return;
    for (ParticleSystem* k : children()) k->sim_.play();
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    sim_.stop(clearParticles);
    if (!withChildren) return;
    for (ParticleSystem* k : children()) k->sim_.stop(clearParticles);
}

void ParticleSystem::pause(bool withChildren) {
    sim_.pause();
    if (!withChildren) return;
    for (ParticleSystem* k : children()) k->sim_.pause();
}

void ParticleSystem::clear(bool withChildren) {
    sim_.clear();
    if (!withChildren) return;
    for (ParticleSystem* k : children()) k->sim_.clear();
}

void ParticleSystem::emit(int count) { sim_.emit(count); }

bool ParticleSystem::hasLive(bool withChildren) const {
    if (sim_.particleCount() > 0) return true;
    if (!withChildren) return false;
    for (const ParticleSystem* k : children())
        if (k->sim_.particleCount() > 0) return true;
    return false;
}

void ParticleSystem::step(float dt, float unscaledDt) {
    const Transform& t = transform();
    const float d = settings().unscaledTime ? unscaledDt : dt;
    physicsWorld().objects.clear();
    sim_.update(d, t.position(), t.rotation(), Physics::gravity(), settings().collision ? &physicsWorld() : nullptr);
    if (!sim_.hits().empty() && settings().sendCalls) deliverHits();
}

int ParticleSystem::collisionEvents(const SceneObject& other, std::vector<CollisionEvent>& out) const {
    out.clear();
    for (const ParticleHit& h : sim_.hits()) {
        if (h.collider != other.id()) continue;
        out.push_back({h.intersection, h.normal, h.velocity, const_cast<SceneObject*>(&other)});
    }
    return static_cast<int>(out.size());
}

void ParticleSystem::deliverHits() {
    // One call per hit object (in order of first hit) to the components of this object and of it.
    const auto& hits = sim_.hits();
    for (std::size_t i = 0; i < hits.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j) seen = hits[j].collider == hits[i].collider;
        if (seen || hits[i].collider == 0) continue;
        SceneObject* other = physicsWorld().find(hits[i].collider);
        if (!other) continue;
        Ref<SceneObject> otherRef(other);
        Ref<ParticleSystem> self(this);
        SceneObject& mine = object();
        for (std::size_t c = 0; c < mine.componentCount() && self && otherRef; ++c) {
            Component& comp = mine.componentAt(c);
            if (comp.hasHook(Hook::ParticleHit) && comp.isActiveAndEnabled()) comp.onParticleHit(*other);
        }
        if (!self || !otherRef) return;
        if (other == &mine) continue;
        for (std::size_t c = 0; c < other->componentCount() && self && otherRef; ++c) {
            Component& comp = other->componentAt(c);
            if (comp.hasHook(Hook::ParticleHit) && comp.isActiveAndEnabled()) comp.onParticleHit(mine);
        }
        if (!self) return;
    }
}

}  // namespace engine
