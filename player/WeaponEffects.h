#pragma once
// The player's shot effects on the weapon root: the impact effect and sound chosen by the tag of
// the surface a shot struck, bullet marks, tracers and the shared explosion. The player core and
// the weapons link to it at start.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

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
    // Moves the surface's effect object to `hitPoint` and replays it, and plays a random sound of
    // the surface's list there (the last one chosen when the list is empty). Always true.
    bool ImpactEffects(engine::Collider& hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                       engine::Vector3 rayNormal);
    // Marks and tracers: the weapons call them where a shot asks for them; they leave nothing yet.
    void BulletMarks(const engine::Hit& hit, bool meleeAttack);
    void BulletTracers(engine::Vector3 direction, engine::Vector3 position, float tracerDist, float tracerDistSwim,
                       bool isPlayer);

    bool showBulletHitMarks = false;
    engine::Ref<engine::SceneObject> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact,
        stoneImpact;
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
    engine::AudioClip hitSound;                  // the sound chosen last
    float hitVolumeAmt = 1.0f;

protected:
    void onStart() override;
};
