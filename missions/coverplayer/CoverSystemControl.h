#pragma once
// The cover player's cover system: whether the player is in cover and which edges of the cover
// are open.
#include "engine/core/component.h"

class CoverSystemControl : public engine::Behaviour {
    ENGINE_COMPONENT(CoverSystemControl, engine::Behaviour)

public:
    bool Cover = false;          // the player is in cover
    bool CoverOutLeft = false;   // the left edge probe finds no cover: that edge is open
    bool CoverOutRight = false;  // the same for the right edge
};
