#pragma once
// On each rig object of a bot model: the looks that rig can take.
#include <vector>

#include "engine/core/component.h"
#include "enemies/Rigs.h"

class RigsSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(RigsSelectionController, engine::Behaviour)

public:
    std::vector<Rigs> TotalRigs;
};
