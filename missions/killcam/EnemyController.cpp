/*
 * Turns a shot enemy from an animated figure into a ragdoll, with each step skipped when its part
 * was neither assigned nor found on waking.
 */
#include "missions/killcam/EnemyController.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "missions/RagdollController.h"

ENGINE_METHODS(EnemyController, StopAnimation)
ENGINE_METHODS(EnemyAnimationController, DisableAnimator)

namespace {
constexpr float kShotImpulse = 100.0f;
}

void EnemyAnimationController::onWake() {
    if (!animator) animator = find<engine::Animator>();
}

void EnemyAnimationController::DisableAnimator() {
    if (animator) animator->setEnabled(false);
}

void EnemyController::onWake() {
    if (!animationController) animationController = find<EnemyAnimationController>();
    if (!ragdollController) ragdollController = find<RagdollController>();
}

void EnemyController::OnEnemyShot(engine::Vector3 shootDirection, engine::Ref<engine::RigidBody> shotRB) {
    // The animator goes first, since an enabled one would keep posing the bones the ragdoll is to
    // move.
    if (animationController) animationController->DisableAnimator();
    if (ragdollController) ragdollController->EnableRagdoll();
    // Normalized, so directions of length 1 and 5 both give an impulse of 100.
    if (shotRB) shotRB->push(shootDirection.normalized() * kShotImpulse, engine::ForceKind::Impulse);
}

void EnemyController::StopAnimation() {
    if (animationController) animationController->DisableAnimator();
}
