#pragma once
// Switches a character model between animated (kinematic) bodies and a physics ragdoll: every
// rigid body on its object and its children, collected on first use.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class RigidBody;
}

class RagdollController : public engine::Behaviour {
    ENGINE_COMPONENT(RagdollController, engine::Behaviour)

public:
    // Physics takes over: every body dynamic, with interpolation on.
    void EnableRagdoll();
    // The same, for developers (the Space key does it too).
    void DebugRagdoll();

    std::vector<engine::Ref<engine::RigidBody>> _rigidbodies;

protected:
    void onWake() override;
    void onFrame() override;

private:
    void SetBodies(bool ragdoll);

    bool collected = false;
};
