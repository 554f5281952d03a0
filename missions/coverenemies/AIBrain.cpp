#include "missions/coverenemies/AIBrain.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

ENGINE_METHODS(AIBrain, OnPlayerDeath, UpdateCurrentStateOnExitAttack, OnTakeCover, OnExitCover)
ENGINE_FIELDS(AIBrain, potentialTarget, initialState, currentState, currentReloadTime, AIBrainsAnimationsController,
              playerMotor, onFreExitStates, OnReloadEndEvents, OnPlayerDied, shootingController, isReloading,
              getEngaged, isPlayerActive, isInCover)

void AIBrain::onStart() {
    AIBrainsAnimationsController = find<AIBrainAnimationsController>();
    playerMotor = find<PlayerMovementController>();
    shootingController = object().findInChildren<AIFireBrain>();
    currentState = initialState;
    isPlayerActive = true;
}

void AIBrain::onFrame() {
    if (!isPlayerActive) {
        if (AIBrainsAnimationsController) AIBrainsAnimationsController->DisableShootingLayer();
        return;
    }
    switch (currentState) {
        case AIStates::Firing:
            isReloading = false;
            if (shootingController && !shootingController->isFiringNow) {
                shootingController->StartFiring();
                if (playerMotor) playerMotor->canLookSteeringTarget = false;
            }
            currentReloadTime = 0.0f;
            break;
        case AIStates::Reloading: Reload(); break;
        case AIStates::FiringIdle:
            currentReloadTime = 0.0f;
            isReloading = false;
            break;
        case AIStates::Died: break;
    }
    // Only a running reload holds its state; otherwise the engagement decides.
    if (!isReloading) currentState = getEngaged ? AIStates::Firing : AIStates::FiringIdle;
}

// In cover a reload stops; where the motor allows it one starts, runs for the gun's reload time
// and engages the enemy again. Without a motor no reload starts; without a gun one ends at once.
void AIBrain::Reload() {
    if (!playerMotor) return;
    if (playerMotor->isInCover) {
        isReloading = false;
        return;
    }
    if (!playerMotor->canReload) return;
    if (!isReloading) {
        isReloading = true;
        getEngaged = false;
        currentReloadTime = 0.0f;
        OnReloadEndEvents.raise();
        return;
    }
    const float reloadTime = shootingController ? shootingController->reloadTime : 0.0f;
    if (currentReloadTime < reloadTime) {
        currentReloadTime += engine::frameTime();
        return;
    }
    isReloading = false;
    getEngaged = true;
}

void AIBrain::UpdateCurrentStateOnExitAttack() {
    getEngaged = false;
    // The designer's list may be empty: then there is no choice to make and the state stays.
    if (onFreExitStates.empty()) {
        if (!warnedEmptyExitStates) {
            warnedEmptyExitStates = true;
            engine::logWarning("AIBrain: onFreExitStates is empty on " + object().name());
        }
        return;
    }
    currentState = *engine::Random::pick(onFreExitStates);
}

void AIBrain::OnPlayerDeath() {
    isPlayerActive = false;
    OnPlayerDied.raise();
}

void AIBrain::OnTakeCover() { isInCover = true; }

void AIBrain::OnExitCover() { isInCover = false; }
