#pragma once
// The cover camera's placement: the default depth a level hands it.
#include "engine/core/component.h"

class CamReposition : public engine::Behaviour {
    ENGINE_COMPONENT(CamReposition, engine::Behaviour)

public:
    float Zdefault = 0.0f;
};
