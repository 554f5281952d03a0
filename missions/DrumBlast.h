#pragma once
// An explosive drum. Its presence on a character marks it as one: its death shows no kill badge.
#include "engine/core/component.h"

class DrumBlast : public engine::Behaviour {
    ENGINE_COMPONENT(DrumBlast, engine::Behaviour)
};
