#pragma once
// The cover player's ladder climbing: while on a ladder the body is held on the ladder's climbing
// line (the climbing clip carries its height) and faces the ladder; a dead climber lets go.
#include "engine/core/component.h"

namespace engine {
class Animator;
}
class Health;

class LadderControl : public engine::Behaviour {
    ENGINE_COMPONENT(LadderControl, engine::Behaviour)

public:
    engine::Ref<engine::Transform> LadderPos;  // the ladder being climbed
    bool isClimbing = false;
    engine::Ref<engine::Animator> anim;  // taken at start

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Ref<Health> health_;
};
