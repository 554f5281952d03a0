#include "missions/coverplayer/MoveToLocation.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"

ENGINE_METHODS(MoveToLocation, UpdateNewTarget)
ENGINE_FIELDS(MoveToLocation, targetTransform, navMeshAgent, animatorController, animationStateSscript, playerCoverSystem,
              moveSpeed, onMovementStartEvent, onMovementEndEvent, movingToLocatoin, rb)

void MoveToLocation::UpdateNewTarget(engine::Ref<engine::Transform> newTransform) { targetTransform = newTransform; }

void MoveToLocation::onEnable() {
    if (animationStateSscript) animationStateSscript->Speed = 0.0f;
}

void MoveToLocation::onStart() {
    if (navMeshAgent) rb = navMeshAgent->find<engine::RigidBody>();
}

void MoveToLocation::onFrame() {
    // Without an agent there is nothing to walk with.
    if (!navMeshAgent) return;
    // Not while the player is still leaving a cover of a scripted moment.
    if (playerCoverSystem && !playerCoverSystem->exitedFromCover) return;
    if (movingToLocatoin) {
        onMovementStartEvent.raise();
        navMeshAgent->setEnabled(true);
    }
    // The agent is sent first, so a walk just switched on is not taken as arrived before it has
    // a route. A destination already asked for is not planned again.
    if (navMeshAgent->isActiveAndEnabled() && targetTransform &&
        !navMeshAgent->planning() &&
        (!navMeshAgent->hasRoute() || (navMeshAgent->destination() - targetTransform->position()).sqrMagnitude() > 1e-4f))
        navMeshAgent->goTo(targetTransform->position());
    const bool arrived = Arrived();
    movingToLocatoin = !arrived;
    if (arrived) {
        if (animationStateSscript) animationStateSscript->Speed = 0.0f;
        onMovementEndEvent.raise();
        object().setActive(false);
        movingToLocatoin = false;
        navMeshAgent->setEnabled(false);
        return;
    }
    if (animationStateSscript) animationStateSscript->Speed += engine::frameTime() * moveSpeed;
}

// The agent is on its way no more: active, done planning, within its stopping distance, and
// with no route left or standing still.
bool MoveToLocation::Arrived() const {
    if (!navMeshAgent || !navMeshAgent->isActiveAndEnabled()) return false;
    const engine::NavAgent& agent = *navMeshAgent;
    if (agent.planning()) return false;
    if (agent.distanceLeft() > agent.stoppingDistance) return false;
    return !agent.hasRoute() || agent.velocity().sqrMagnitude() == 0.0f;
}
