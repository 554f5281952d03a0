#pragma once
// The camera's and the weapon's animated offsets. No code writes them: the bob clips' curves
// drive the four vectors, and the camera and the sights scale them by their bob amounts.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class CamAndWeapAnims : public engine::Behaviour {
    ENGINE_COMPONENT(CamAndWeapAnims, engine::Behaviour)

public:
    engine::Vector3 camPosAnim;
    engine::Vector3 camAngleAnim;
    engine::Vector3 weapPosAnim;
    engine::Vector3 weapAngleAnim;
};
