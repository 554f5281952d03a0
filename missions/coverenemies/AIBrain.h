#pragma once
// The brain of a cover enemy: a small state machine that alternates firing bursts, reloads and
// standing ready, in step with the motor (whether the enemy may reload, whether it is in cover)
// and the gun. Inside the cover-enemy classes "player" names the enemy itself: `isPlayerActive`
// is this enemy being alive, `OnPlayerDeath` its death, `PlayerMovementController` its motor.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "missions/coverenemies/AIStates.h"

namespace engine {
class Transform;
}
class AIBrainAnimationsController;
class AIFireBrain;
class PlayerMovementController;

class AIBrain : public engine::Behaviour {
    ENGINE_COMPONENT(AIBrain, engine::Behaviour)

public:
    // This enemy's death (bound in the template to its health's death event): it stops and
    // raises `OnPlayerDied`.
    void OnPlayerDeath();
    // Called by the gun when a burst sequence ends outside cover: not engaged, and the next state
    // drawn from `onFreExitStates` (an empty list keeps the state, with one warning per brain).
    void UpdateCurrentStateOnExitAttack();
    void OnTakeCover();
    void OnExitCover();

    engine::Ref<engine::Transform> potentialTarget;  // the stage's target
    AIStates initialState = AIStates::Firing;
    AIStates currentState = AIStates::Firing;
    float currentReloadTime = 1.0f;  // seconds into the running reload
    engine::Ref<AIBrainAnimationsController> AIBrainsAnimationsController;
    engine::Ref<PlayerMovementController> playerMotor;
    std::vector<AIStates> onFreExitStates;  // drawn from when a burst sequence ends
    engine::EventList<> OnReloadEndEvents;  // raised when a reload begins
    engine::EventList<> OnPlayerDied;
    engine::Ref<AIFireBrain> shootingController;
    bool isReloading = false;
    bool getEngaged = false;  // the enemy should fire; the motor writes it too
    bool isPlayerActive = true;  // this enemy is alive
    bool isInCover = false;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void Reload();

    bool warnedEmptyExitStates = false;
};
