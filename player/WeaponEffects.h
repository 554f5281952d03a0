#pragma once
// The player's shot effects on the weapon root: the impact effect and sound chosen by the tag of
// the surface a shot struck, bullet marks stuck to surfaces from the player's pool, tracers (bubble
// trails while the player's head is under water) and the explosion effect of explosive props. The
// player core and the weapons link to it at start.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/render/particle_sim.h"

namespace engine {
class Collider;
class ParticleSystem;
struct Hit;
}  // namespace engine
class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

class WeaponEffects : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponEffects, engine::Behaviour)

public:
    // The live particles a tracer edit can read back.
    static constexpr int particleBufferSize = 256;

    // Moves the surface's effect object to `hitPoint` and replays it, and plays a random sound of
    // the surface's list there (the last one chosen when the list is empty). Always true.
    bool ImpactEffects(engine::Collider& hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                       engine::Vector3 rayNormal);
    // A mark from the surface's list stuck to what `hit` struck, keeping its size on scaled objects.
    void BulletMarks(const engine::Hit& hit, bool meleeAttack);
    // One tracer particle ahead of `position`, or a bubble trail behind it under water.
    void BulletTracers(engine::Vector3 direction, engine::Vector3 position, float tracerDist, float tracerDistSwim,
                       bool isPlayer);
    // The shared explosion effect moved to `position` and played.
    void ExplosionEffect(engine::Vector3 position);

    // Before an object that may carry stuck marks and arrows disappears: every mark holder under
    // it goes back to the player's pool, every arrow drops out of it and can be collected.
    static void FreePooledObjects(engine::SceneObject& host);

    // Names of the tracer emitters that hold more particles than a tracer edit can read back.
    std::vector<std::string> OversizedTracerEmitters() const;

    bool showBulletHitMarks = false;
    engine::Ref<engine::SceneObject> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact,
        stoneImpact;
    engine::Ref<engine::ParticleSystem> mExplosion;
    // Water effects the water zones copy when they start.
    engine::Ref<engine::SceneObject> waterSplash;
    engine::Ref<engine::ParticleSystem> rippleEffect, bubblesEffect, splashTrail;
    engine::Ref<engine::ParticleSystem> npcTracerParticles;  // every tracer
    engine::Ref<engine::ParticleSystem> bubbleParticles;     // bubble trails under water
    // Pool entries of the marks per surface.
    std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
    std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
    std::vector<engine::AudioClip> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
        glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
    std::vector<engine::AudioClip> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
        fleshImpactSoundsMelee, stoneImpactSoundsMelee;

    // State
    engine::Ref<engine::SceneObject> weaponObj;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // refreshed from the inventory at every impact
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<engine::SceneObject> impactObj;  // the effect of the last impact
    engine::Ref<engine::ParticleSystem> tracerParticles;  // the emitter of the last tracer
    std::vector<engine::Particle> activeParticles;         // made at start, particleBufferSize long
    int numParticlesAlive = 0;
    int markObjID = 0;           // the mark entry of the last BulletMarks call
    engine::AudioClip hitSound;  // the sound chosen last
    float hitVolumeAmt = 1.0f;

protected:
    void onStart() override;

private:
    bool reportedNoPool = false, reportedNoMark = false;
};
