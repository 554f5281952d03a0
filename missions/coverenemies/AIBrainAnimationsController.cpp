/*
 * Translates calls from the enemy's other parts into animator bools, triggers, layer weights and
 * spine aim. Waking finds the components on the object and resolves parameter names to handles;
 * starting subscribes to the brain's reload event; after that the operations write bools through
 * Set and layer weights through Weight, which do nothing without an animator. An operation writes
 * only the parameters it names, so the others keep what earlier calls left there, and the order of
 * calls shapes the final pose.
 */
#include "missions/coverenemies/AIBrainAnimationsController.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/kits/ik/aim_ik.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

ENGINE_METHODS(AIBrainAnimationsController, PlayerMove, PlayIsIdle, TakeCover, PlayFiring, DisableShootingLayer,
               PlayReloadAnimaiton, PlayerDied, AdjustSpineIK, PlayCrouching, PlayWalkForward, StopCrouching)
ENGINE_FIELDS(AIBrainAnimationsController, playReloadAnimation, brainAnimationsController, playerMoveController,
              AIBrainController, locomotionStates, Idle, Crouching, LowCover, Sprint, OnLocomotion, WalkForward,
              Firing, FiringIdle)

void AIBrainAnimationsController::onWake() {
    brainAnimationsController = find<engine::Animator>();
    playerMoveController = find<PlayerMovementController>();
    AIBrainController = find<AIBrain>();
    aimDriver = find<engine::AimDriver>();
    aimSolver = find<engine::AimSolver>();
    locomotionStates = {AnimationStates::MoveBackward, AnimationStates::MoveForward, AnimationStates::StrafeLeft,
                        AnimationStates::StrafeRight};
    // Filled in the order of locomotionStates, since OpenLocomotionState pairs the two lists by
    // index; clearing first keeps them the same length if this runs again.
    locomotionParams.clear();
    for (AnimationStates state : locomotionStates)
        locomotionParams.push_back(engine::Animator::param(engine::enumName(state)));
    // The handles are taken here, so changing one of the name strings later has no effect until
    // this runs again.
    params.idle = engine::Animator::param(Idle);
    params.crouching = engine::Animator::param(Crouching);
    params.lowCover = engine::Animator::param(LowCover);
    params.sprint = engine::Animator::param(Sprint);
    params.onLocomotion = engine::Animator::param(OnLocomotion);
    params.walkForward = engine::Animator::param(WalkForward);
    params.firing = engine::Animator::param(Firing);
    params.firingIdle = engine::Animator::param(FiringIdle);
    params.reload = engine::Animator::param(engine::enumName(AnimationStates::Reload));
    for (size_t i = 0; i < params.died.size(); ++i)
        params.died[i] = engine::Animator::param(engine::enumName(AnimationStates::Died) + std::to_string(i + 1));
}

void AIBrainAnimationsController::onStart() {
    // AIBrain::Reload raises this event as a reload starts, so PlayReloadAnimaiton runs once per
    // reload rather than each frame.
    if (AIBrainController) AIBrainController->OnReloadEndEvents.add(*this, &AIBrainAnimationsController::PlayReloadAnimaiton);
}

// Without an animator, aim driver or aim solver that part of each operation is left out.
void AIBrainAnimationsController::Set(engine::AnimParam parameter, bool value) {
    if (brainAnimationsController) brainAnimationsController->set(parameter, value);
}

void AIBrainAnimationsController::Weight(int layer, float weight) {
    if (brainAnimationsController && layer < brainAnimationsController->layerCount())
        brainAnimationsController->setLayerWeight(layer, weight);
}

// Only the chosen gait's bool is written; the other keeps its value.
void AIBrainAnimationsController::PlayerMove(bool isSprint) {
    Set(isSprint ? params.sprint : params.walkForward, true);
    Set(params.idle, false);
    Set(params.crouching, false);
    Set(params.lowCover, false);
}

void AIBrainAnimationsController::PlayIsIdle(bool isStanding) {
    Set(params.sprint, false);
    Set(params.idle, isStanding);
    Set(params.crouching, !isStanding);
    Set(params.lowCover, false);
}

void AIBrainAnimationsController::TakeCover() {
    Set(params.firing, false);
    Set(params.sprint, false);
    Set(params.lowCover, true);
    Weight(shootingLayer, 0.0f);
    Set(params.onLocomotion, false);
    Set(params.crouching, false);
    Set(params.idle, false);
    AdjustSpineIK(0);
}

void AIBrainAnimationsController::OpenLocomotionState(AnimationStates state) {
    bool any = false;
    // Goes through all four states even after a match, so the old direction is switched off. Idle,
    // for example, matches none: the four bools and OnLocomotion go off, while LowCover stays as
    // it was.
    for (size_t i = 0; i < locomotionStates.size(); ++i) {
        const bool match = locomotionStates[i] == state;
        Set(locomotionParams[i], match);
        if (match) Set(params.lowCover, false);
        any = any || match;
    }
    Set(params.onLocomotion, any);
}

void AIBrainAnimationsController::PlayFiring(bool isFiring) {
    AdjustSpineIK(1);
    // Full weight whether firing or ready; only the two bools below tell those apart.
    Weight(shootingLayer, 1.0f);
    Set(params.firing, isFiring);
    Set(params.firingIdle, !isFiring);
}

// The brain calls this every frame while its enemy is inactive, so it must stay harmless to
// repeat; the spine aim is not touched.
void AIBrainAnimationsController::DisableShootingLayer() {
    Set(params.firing, false);
    Set(params.firingIdle, false);
    Weight(shootingLayer, 0.0f);
}

void AIBrainAnimationsController::PlayReloadAnimaiton() {
    if (playReloadAnimation) {
        if (brainAnimationsController) brainAnimationsController->fire(params.reload);
    } else {
        Set(params.firingIdle, true);
    }
    Set(params.firing, false);
}

void AIBrainAnimationsController::PlayerDied() {
    if (aimDriver) aimDriver->setEnabled(false);
    if (aimSolver) aimSolver->setEnabled(false);
    Weight(deathLayer, 1.0f);
    Weight(shootingLayer, 0.0f);
    // The upper bound is excluded, so n runs from 1 to 5 and n - 1 is a valid index into the five
    // handles: 3 fires Died3 from index 2.
    const int n = engine::Random::range(1, 6);  // Died1 … Died5
    if (brainAnimationsController) {
        brainAnimationsController->fire(params.died[static_cast<size_t>(n - 1)]);
        brainAnimationsController->setRootMotion(true);
    }
}

void AIBrainAnimationsController::AdjustSpineIK(int weight) {
    if (aimDriver) aimDriver->weight = static_cast<float>(weight);
    if (aimSolver) aimSolver->setEnabled(weight == 1);
}

void AIBrainAnimationsController::PlayCrouching() {
    Set(params.sprint, false);
    Set(params.walkForward, false);
    Set(params.idle, false);
    Set(params.onLocomotion, false);
    Set(params.crouching, true);
    Set(params.lowCover, false);
}

void AIBrainAnimationsController::PlayWalkForward() {
    Set(params.sprint, false);
    Set(params.walkForward, true);
}

void AIBrainAnimationsController::StopCrouching() { Set(params.crouching, false); }

engine::Routine AIBrainAnimationsController::SmoothLayerTransition(int layer, bool raise, float shiftTime) {
    engine::Animator* animator = brainAnimationsController.get();
    if (animator && layer >= 0 && layer < animator->layerCount()) {
        const float end = raise ? 1.0f : 0.0f;
        if (shiftTime <= 0.0f) {
            animator->setLayerWeight(layer, end);  // no time to shift over: the end weight at once
        } else {
            // This copy is kept unclamped so that it can pass the end and finish the loop; the
            // animator receives the clamped value. At 60 frames a second and a shift time of 0.5,
            // each step is 1/30, so a raise from 0 takes about 30 steps.
            float weight = animator->layerWeight(layer);
            while (raise ? weight <= 1.0f : weight >= 0.0f) {
                weight += (raise ? 1.0f : -1.0f) * engine::frameTime() / shiftTime;
                animator->setLayerWeight(layer, std::clamp(weight, 0.0f, 1.0f));
                if (raise ? weight > 1.0f : weight < 0.0f) break;
                co_await engine::nextFrame();
                // The animator may have gone during the wait, and the raw pointer taken above
                // would then dangle.
                if (!brainAnimationsController) co_return;
            }
        }
    }
    smoothLayerTransitionRoutine = {};
}
