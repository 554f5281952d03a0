#pragma once
// Edge climbs: a box trigger along a ledge that lifts the player over it and then switches itself
// off, and the trigger that arms it again.
#include "engine/core/component.h"

class FPSRigidBodyWalker;
namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine

class EdgeClimbTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(EdgeClimbTrigger, engine::Behaviour)

public:
    float upwardPullForce = 0.3f;  // upward velocity change per physics step (m/s)

    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // found at start through the main camera

protected:
    void onStart() override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    float lastPullTime = -1.0f;  // one pull per physics step, whichever player collider reports
};

// Switches `triggerToActivate` on again when anything enters this trigger.
class EdgeClimbTriggerActivate : public engine::Behaviour {
    ENGINE_COMPONENT(EdgeClimbTriggerActivate, engine::Behaviour)

public:
    engine::Ref<engine::BoxCollider> triggerToActivate;

protected:
    void onTriggerEnter(engine::Collider& other) override;
};
