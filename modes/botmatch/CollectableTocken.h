#pragma once
// A head-hunt token lying in the level, with the side of the bot that dropped it.
#include "engine/core/component.h"

class CollectableTocken : public engine::Behaviour {
    ENGINE_COMPONENT(CollectableTocken, engine::Behaviour)

public:
    int ReleasedFaction = 0;
};
