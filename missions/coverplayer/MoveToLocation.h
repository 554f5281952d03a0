#pragma once
// The scripted walk that takes the cover player to a target during scripted moments: once the
// cover system has finished a scripted exit, the player's navigation agent walks him there, the
// walk's speed growing while it lasts; on arrival the walk ends and its object goes. While it
// moves the player, the input hub's movement input is overridden.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace engine {
class Animator;
class NavAgent;
class RigidBody;
}  // namespace engine
class AnimStates;
class CoverSystemControl;

class MoveToLocation : public engine::Behaviour {
    ENGINE_COMPONENT(MoveToLocation, engine::Behaviour)

public:
    void UpdateNewTarget(engine::Ref<engine::Transform> newTransform);

    // Designer-set
    engine::Ref<engine::Transform> targetTransform;
    engine::Ref<engine::NavAgent> navMeshAgent;  // the player's agent
    engine::Ref<engine::Animator> animatorController;
    engine::Ref<AnimStates> animationStateSscript;
    engine::Ref<CoverSystemControl> playerCoverSystem;
    float moveSpeed = 1.0f;  // what the walk's speed grows by per second
    engine::EventList<> onMovementStartEvent;  // every frame of the walk
    engine::EventList<> onMovementEndEvent;    // on arrival

    bool movingToLocatoin = false;  // the walk is moving the player
    engine::Ref<engine::RigidBody> rb;  // the agent's body, taken at start

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    bool Arrived() const;
};
