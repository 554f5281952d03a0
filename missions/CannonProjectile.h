#pragma once
// A lobbed cannon shell: at start its rigid body gets the launch velocity towards its target. A
// target at or below the shell's own height gives no flight time: the shell is not launched and
// the scene's log says so.
#include "engine/core/component.h"

namespace engine {
class RigidBody;
}

class CannonProjectile : public engine::Behaviour {
    ENGINE_COMPONENT(CannonProjectile, engine::Behaviour)

public:
    float launchAngle = 45.0f;  // degrees
    float launchVelocity = 10.0f;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::RigidBody> rb;  // taken at start

protected:
    void onStart() override;
};
