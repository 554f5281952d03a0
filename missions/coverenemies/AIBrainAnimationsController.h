#pragma once
// The animation driver of a cover enemy: turns the states of brain, motor and gun into animator
// parameters, layer weights (0 locomotion, 1 upper-body shooting, 2 death) and the aim solver's
// weight. "Player" names the enemy itself (see AIBrain.h). The parameter names are resolved once
// when it wakes, so nothing is looked up by text per frame.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "missions/coverenemies/AIStates.h"

namespace engine {
class AimDriver;
class AimSolver;
}  // namespace engine
class AIBrain;
class PlayerMovementController;

class AIBrainAnimationsController : public engine::Behaviour {
    ENGINE_COMPONENT(AIBrainAnimationsController, engine::Behaviour)

public:
    static constexpr int locomotionLayer = 0, shootingLayer = 1, deathLayer = 2;

    // Sprint (sprinting) or WalkForward (walking) on; Idle, Crouching, LowCover off.
    void PlayerMove(bool isSprint);
    // Sprint off; standing: Idle on and Crouching off, else the reverse; LowCover off.
    void PlayIsIdle(bool isStanding);
    // Into low cover: no firing, no sprint, LowCover on, the shooting layer out, the spine aim off.
    void TakeCover();
    // Each locomotion bool becomes whether it is `state`; a match lowers LowCover; OnLocomotion
    // tells whether any matched.
    void OpenLocomotionState(AnimationStates state);
    // The spine aim on, the shooting layer in; Firing or FiringIdle.
    void PlayFiring(bool isFiring);
    void DisableShootingLayer();
    // A reload begins: the "Reload" trigger, or FiringIdle; Firing off.
    void PlayReloadAnimaiton();
    // Aim off, the death layer in, the shooting layer out, one of "Died1" … "Died5", root motion on.
    void PlayerDied();
    // The aim driver's weight; the aim solver runs exactly at weight 1.
    void AdjustSpineIK(int weight);
    void PlayCrouching();
    void PlayWalkForward();
    void StopCrouching();

    // Moves `layer`'s weight by frame time ÷ `shiftTime` a frame, up (`raise`) or down, until it
    // passes 1 or 0; then clears `smoothLayerTransitionRoutine`. A shift time not above 0 sets the
    // end weight at once.
    engine::Routine SmoothLayerTransition(int layer, bool raise, float shiftTime);

    bool playReloadAnimation = false;  // a reload shows the "Reload" trigger, else FiringIdle
    engine::Ref<engine::Animator> brainAnimationsController;
    engine::Ref<PlayerMovementController> playerMoveController;
    engine::Ref<AIBrain> AIBrainController;
    std::vector<AnimationStates> locomotionStates;  // MoveBackward, MoveForward, StrafeLeft, StrafeRight
    // The animator's bool parameters.
    std::string Idle = "Idle", Crouching = "Crouching", LowCover = "LowCover", Sprint = "Sprint",
                OnLocomotion = "OnLocomotion", WalkForward = "WalkForward", Firing = "Firing",
                FiringIdle = "FiringIdle";
    engine::RoutineHandle smoothLayerTransitionRoutine;

protected:
    void onWake() override;
    void onStart() override;

private:
    void Set(engine::AnimParam parameter, bool value);
    void Weight(int layer, float weight);

    struct Params {
        engine::AnimParam idle, crouching, lowCover, sprint, onLocomotion, walkForward, firing, firingIdle;
        engine::AnimParam reload;
        std::array<engine::AnimParam, 5> died;
    };
    Params params;
    std::vector<engine::AnimParam> locomotionParams;  // beside `locomotionStates`
    engine::Ref<engine::AimDriver> aimDriver;
    engine::Ref<engine::AimSolver> aimSolver;
};
