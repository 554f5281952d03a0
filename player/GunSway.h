#pragma once
// The weapon's swing as the view turns: the side and raise values before clamping, which the
// camera zeroes when the view comes back to first person.
#include "engine/core/component.h"

class GunSway : public engine::Behaviour {
    ENGINE_COMPONENT(GunSway, engine::Behaviour)

public:
    float localSide = 0.0f, localRaise = 0.0f;  // the swing before clamping
};
