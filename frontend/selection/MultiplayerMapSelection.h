#pragma once
// Marks the bot-match map screen; it has no behaviour.
#include "engine/core/component.h"

class MultiplayerMapSelection : public engine::Behaviour {
    ENGINE_COMPONENT(MultiplayerMapSelection, engine::Behaviour)
};
