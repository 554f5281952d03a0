#pragma once
// Drop-in sky props: DropEnemySetUp releases one to three falling figures at random moments, and
// EnemyLanding carries each one down and forward (it never lands: it falls until its parent goes).
#include "engine/core/component.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

class DropEnemySetUp : public engine::Behaviour {
    ENGINE_COMPONENT(DropEnemySetUp, engine::Behaviour)

public:
    // A copy of the template at this position, unrotated, as a child of this object.
    void ReleasePlayer();

    engine::Ref<engine::SceneObject> enemyTemplate;

protected:
    void onStart() override;
};

class EnemyLanding : public engine::Behaviour {
    ENGINE_COMPONENT(EnemyLanding, engine::Behaviour)

public:
    float LandingSpeed = 10.0f;  // m/s down
    float forwardSpeed = 10.0f;  // m/s along its facing, scaled by 0.4 to 1.25 at start
    engine::Ref<engine::Animator> animator;

protected:
    void onStart() override;
    void onFrame() override;
};
