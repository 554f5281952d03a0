#pragma once
// A kill-camera target that turns into a ragdoll when the bullet arrives, instead of taking the
// kill; and its animator switch.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class RigidBody;
}  // namespace engine
class RagdollController;

class EnemyAnimationController : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyAnimationController, engine::Behaviour)

public:
    // Found when this wakes.
    engine::Ref<engine::Animator> animator;

    void DisableAnimator();

protected:
    void onWake() override;
};

class EnemyController : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyController, engine::Behaviour)

public:
    // Found on this object when it wakes.
    engine::Ref<EnemyAnimationController> animationController;
    engine::Ref<RagdollController> ragdollController;

    // The animator off, the ragdoll on, and the shot body pushed with an impulse of 100 along
    // `shootDirection`.
    void OnEnemyShot(engine::Vector3 shootDirection, engine::Ref<engine::RigidBody> shotRB);
    // Only the animator off.
    void StopAnimation();

protected:
    void onWake() override;
};
