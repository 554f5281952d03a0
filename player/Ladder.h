#pragma once
// A ladder: a trigger volume in which the player climbs instead of walking.
#include "engine/core/component.h"

class FPSRigidBodyWalker;
namespace engine {
class Collider;
}

class Ladder : public engine::Behaviour {
    ENGINE_COMPONENT(Ladder, engine::Behaviour)

public:
    bool playClimbingAudio = true;  // off: the footsteps stay quiet while climbing

    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;  // found at start through the main camera

protected:
    void onStart() override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};
