/*
 * Shows the explosion and shakes the camera if asked to, then damages what a sphere around the
 * drum touches. The colliders found are first copied into damageColliers and then handled one by
 * one, so a character with several colliders in reach is hit several times. A collider's own
 * CharacterHealth takes the hit if there is one; otherwise its body-part receiver and the nearest
 * character above it do.
 */
#include "missions/DrumBlast.h"

#include "enemies/LocationDamage.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/CharacterHealth.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

ENGINE_METHODS(DrumBlast, blast)
ENGINE_FIELDS(DrumBlast, DoPlayEffect, layerToDamage, damageRadius, damage, shaketime, shakeintensity,
              HasSpecialKillEffect, KillEffectID)

namespace {

// Starts at the parent, because the caller has already asked the object itself.
CharacterHealth* drumParentHealth(const engine::SceneObject& object) {
    for (engine::Transform* up = object.transform().parent(); up; up = up->parent())
        if (CharacterHealth* health = CharacterHealth::Get(up->object())) return health;
    return nullptr;
}

}  // namespace

void DrumBlast::blast() {
    const engine::Vector3 centre = transform().position();
    if (DoPlayEffect) {
        if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get()) {
            if (engine::Ref<engine::SceneObject> effect = pools->GetPrefab(static_cast<int>(ImpactObjects::Drumsdestroy))) {
                effect->transform().setPositionAndRotation(centre, engine::Quaternion::identity());
                effect->setActive(true);
            }
        }
        if (InputControl* input = InputControl::instance.get(); input && input->Weap_Script) {
            input->Weap_Script->blastshake = true;
            input->Weap_Script->ShakeCameraOnFire(shakeintensity, shaketime);
        }
    }
    engine::Collider* reached[maxColliders];
    const int count = engine::Physics::collidersInSphere(centre, damageRadius, reached, maxColliders,
                                                         engine::QueryOptions{layerToDamage});
    damageColliers.clear();
    // Kept as references because a hit can destroy objects further down the list; those are
    // skipped below.
    for (int i = 0; i < count; ++i) damageColliers.emplace_back(*reached[i]);
    for (const engine::Ref<engine::Collider>& collider : damageColliers) {
        if (!collider) continue;
        engine::SceneObject& object = collider->object();
        engine::Hit at;
        at.point = collider->bounds().center;
        if (CharacterHealth* own = CharacterHealth::Get(object)) {
            // The null sender lets a blast kill. With damage 5, a character at 100 with two
            // colliders in reach ends at 90.
            own->Deal(damage, nullptr, at);
            // Stops here so that a character above this one is not hit through the same collider.
            continue;
        }
        if (LocationDamage* part = object.find<LocationDamage>()) {
            const engine::Vector3 towards = (object.transform().position() - centre).normalized();
            part->ApplyDamage(damage, towards, centre, transform(), true, false, HasSpecialKillEffect, KillEffectID);
        }
        if (CharacterHealth* parent = drumParentHealth(object)) parent->Deal(damage, nullptr, at);
    }
}
