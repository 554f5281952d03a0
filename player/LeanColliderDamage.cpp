/*
 * Forwards damage dealt to this object to the FPSPlayer on the main camera's player object. The
 * link is made once at start, and damage that arrives without a link is dropped silently.
 */
#include "player/LeanColliderDamage.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

ENGINE_METHODS(LeanColliderDamage, ApplyDamage)
ENGINE_FIELDS(LeanColliderDamage, FPSPlayerComponent)

void LeanColliderDamage::onStart() {
    engine::SceneObject* playerObj = FPSRigidBodyWalker::FindPlayerOfMainCamera(*this);
    // Without a player object no error is logged here.
    if (!playerObj) return;
    FPSPlayerComponent = playerObj->find<FPSPlayer>();
    if (!FPSPlayerComponent)
        engine::logError("LeanColliderDamage on " + object().path() + ": the player object has no FPSPlayer");
}

void LeanColliderDamage::ApplyDamage(float damage) {
    if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(damage, nullptr, false);
}
