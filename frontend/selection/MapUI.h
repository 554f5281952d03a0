#pragma once
// A map picture of the bot-match lobby screen: the lobby shows the one whose environment is the
// selected map's.
#include "engine/core/component.h"
#include "frontend/selection/Enums.h"

class MapUI : public engine::Behaviour {
    ENGINE_COMPONENT(MapUI, engine::Behaviour)

public:
    Enums::EnvironmenName envoironmentName = Enums::EnvironmenName::MiddleEast;
};
