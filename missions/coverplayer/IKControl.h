#pragma once
// The cover player's hand IK, in the animator's IK pass: while active, the hands take the
// positions and rotations of their targets at full weight and the head turns a little towards the
// look target; switched off, the right hand and the head let go at once while the left hand keeps
// its last goal weights.
#include "engine/core/component.h"

namespace engine {
class Animator;
}

class IKControl : public engine::Behaviour {
    ENGINE_COMPONENT(IKControl, engine::Behaviour)

public:
    engine::Ref<engine::Animator> animator;  // taken at start
    bool ikActive = false;                    // off while the hands leave the gun, as during a reload
    bool ikRightHandActive = true;            // off during a mounted gun's reload
    bool ikLeftHandActive = true;
    engine::Ref<engine::Transform> rightHandObj, leftHandObj, lookObj;  // the targets, optional

protected:
    void onStart() override;
    void onIkPass(int layer) override;
};
