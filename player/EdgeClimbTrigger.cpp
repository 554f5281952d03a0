/*
 * Lifts the player up a ledge by adding upward speed while a player collider stays in the trigger,
 * and holds the walker in its climbing state meanwhile. Leaving clears that state and disables the
 * box, so the climb is spent until the activating trigger enables the box again.
 */
#include "player/EdgeClimbTrigger.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "player/FPSRigidBodyWalker.h"

ENGINE_FIELDS(EdgeClimbTrigger, upwardPullForce, FPSWalkerComponent)
ENGINE_FIELDS(EdgeClimbTriggerActivate, triggerToActivate)

void EdgeClimbTrigger::onStart() { FPSWalkerComponent = FPSRigidBodyWalker::FindWalkerOfMainCamera(*this); }

void EdgeClimbTrigger::onTriggerStay(engine::Collider& other) {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker || !other.object().compareTag("Player")) return;
    if (engine::time() == lastPullTime) return;
    lastPullTime = engine::time();
    // A velocity change ignores mass: 0.3 adds 0.3 m/s per step to a light or a heavy body alike.
    if (walker->RigidbodyComponent)
        walker->RigidbodyComponent->push(engine::Vector3::up() * upwardPullForce, engine::ForceKind::VelocityChange);
    walker->climbing = true;
    walker->noClimbingSfx = true;
    walker->inputY = 1.0f;
    walker->grounded = true;
    walker->jumpBtn = false;
}

void EdgeClimbTrigger::onTriggerExit(engine::Collider& other) {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker || !other.object().compareTag("Player")) return;
    walker->climbing = false;
    walker->noClimbingSfx = false;
    if (auto* box = find<engine::BoxCollider>()) box->setEnabled(false);
}

void EdgeClimbTriggerActivate::onTriggerEnter(engine::Collider&) {
    if (triggerToActivate) triggerToActivate->setEnabled(true);
}
