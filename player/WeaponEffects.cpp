#include "player/WeaponEffects.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

ENGINE_FIELDS(WeaponEffects, showBulletHitMarks, dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact,
              fleshImpact, stoneImpact, PlayerWeaponsComponent, FPSWalkerComponent)

void WeaponEffects::onStart() {
    weaponObj = object();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = object().findInChildren<PlayerWeapons>(true);
    const engine::Camera* main = engine::Camera::main();
    const PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
    if (control && control->playerObj) FPSWalkerComponent = control->playerObj->find<FPSRigidBodyWalker>();
}

bool WeaponEffects::ImpactEffects(engine::Collider& hitcol, engine::Vector3 hitPoint, bool NpcAttack,
                                  bool meleeAttack, engine::Vector3) {
    if (const PlayerWeapons* inventory = PlayerWeaponsComponent.get())
        WeaponBehaviorComponent = inventory->CurrentWeaponBehaviorComponent;
    const engine::SceneObject& struck = hitcol.object();
    engine::Ref<engine::SceneObject> effect = metalImpact;
    const std::vector<engine::AudioClip>* sounds = meleeAttack ? &defaultImpactSoundsMelee : &defaultImpactSounds;
    if (struck.compareTag("Dirt")) {
        effect = dirtImpact;
    } else if (struck.compareTag("Metal")) {
        sounds = meleeAttack ? &metalImpactSoundsMelee : &metalImpactSounds;
    } else if (struck.compareTag("Wood")) {
        effect = woodImpact;
        sounds = meleeAttack ? &woodImpactSoundsMelee : &woodImpactSounds;
    } else if (struck.compareTag("Stone")) {
        effect = stoneImpact;
        sounds = meleeAttack ? &stoneImpactSoundsMelee : &stoneImpactSounds;
    } else if (struck.compareTag("Flesh")) {
        effect = fleshImpact;
        sounds = meleeAttack ? &fleshImpactSoundsMelee : &fleshImpactSounds;
    } else if (struck.compareTag("Glass")) {
        effect = glassImpact;
        sounds = &glassImpactSounds;
    } else if (struck.compareTag("Water")) {
        effect = waterImpact;
        sounds = &waterImpactSounds;
    }
    // An empty list reads like one whose first clip is unset: the last sound stays.
    if (!sounds->empty() && sounds->front())
        hitSound = (*sounds)[static_cast<size_t>(engine::Random::range(0, static_cast<int>(sounds->size())))];
    impactObj = effect;
    if (engine::SceneObject* shown = effect.get()) {
        shown->setActive(true);
        shown->transform().setPosition(hitPoint);
        if (engine::ParticleSystem* particles = shown->find<engine::ParticleSystem>()) particles->play(false);
    }
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    if (NpcAttack || !weapon || weapon->meleeActive)
        hitVolumeAmt = 1.0f;
    else if (weapon->projectileCount >= 2)
        hitVolumeAmt = 0.2f;
    else
        hitVolumeAmt = weapon->semiAuto ? 1.0f : 0.8f;
    if (hitSound) PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1.0f, 1.0f, 3.0f, 50.0f);
    return true;
}

void WeaponEffects::BulletMarks(const engine::Hit&, bool) {}

void WeaponEffects::BulletTracers(engine::Vector3, engine::Vector3, float, float, bool) {}
