#pragma once
// The mark every bot of a match carries: the name it plays under.
#include <string>

#include "engine/core/component.h"

class MultiplayerPoolIdentifier : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerPoolIdentifier, engine::Behaviour)

public:
    void SetPlayerName(const std::string& name) { playerName = name; }

    std::string playerName;
};
