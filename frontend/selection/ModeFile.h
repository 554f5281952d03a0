#pragma once
// Marks the root object of a mode scene; it has no fields and no behaviour.
#include "engine/core/component.h"

class ModeFile : public engine::Behaviour {
    ENGINE_COMPONENT(ModeFile, engine::Behaviour)
};
