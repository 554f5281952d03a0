#pragma once
// Tags an avatar template with its look identifier: the bot pools copy it into the bot's score
// row, and the result scene picks its podium models by it.
#include <string>

#include "engine/core/component.h"

class AvatarID : public engine::Behaviour {
    ENGINE_COMPONENT(AvatarID, engine::Behaviour)

public:
    std::string avatarID = "1";
};
