#pragma once
// The cover player's hand IK: whether the hands are placed on the gun, and where.
#include "engine/core/component.h"

class IKControl : public engine::Behaviour {
    ENGINE_COMPONENT(IKControl, engine::Behaviour)

public:
    bool ikActive = false;  // off while the hands leave the gun, as during a reload
    bool ikRightHandActive = true;  // off during a mounted gun's reload
    engine::Ref<engine::Transform> leftHandObj, rightHandObj;  // the hand targets, optional
};
