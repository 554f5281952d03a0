/*
 * While a collider tagged Player stays in the trigger, every stay callback puts the walker into
 * climbing, and leaving the trigger undoes it. The walker is looked up once at start through the
 * main camera; the collider only decides by its tag whether to act.
 */
#include "player/Ladder.h"

#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"

ENGINE_FIELDS(Ladder, playClimbingAudio, FPSWalkerComponent)

void Ladder::onStart() { FPSWalkerComponent = FPSRigidBodyWalker::FindWalkerOfMainCamera(*this); }

void Ladder::onTriggerStay(engine::Collider& other) {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker || !other.object().compareTag("Player")) return;
    walker->climbing = true;
    if (!playClimbingAudio) walker->noClimbingSfx = true;
    // Crouch on the ladder with no climbing input: the crouch button starts afresh when let go.
    if (std::fabs(walker->inputY) < 0.1f && walker->InputComponent && walker->InputComponent->crouchHold)
        walker->crouchState = false;
}

void Ladder::onTriggerExit(engine::Collider& other) {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker || !other.object().compareTag("Player")) return;
    walker->climbing = false;
    walker->jumpBtn = false;
    walker->landStartTime = engine::time() + 0.25f;  // no jump straight off the top
    // Cleared whatever playClimbingAudio says, so a quiet ladder leaves no muted sounds behind.
    walker->noClimbingSfx = false;
}
