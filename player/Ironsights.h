#pragma once
// The weapon sights. So far the zoom mode and reload state the player core's aim toggle reads.
#include "engine/core/component.h"

class Ironsights : public engine::Behaviour {
    ENGINE_COMPONENT(Ironsights, engine::Behaviour)

public:
    int zoomMode = 0;  // 0 hold, 1 toggle, 2 both
    bool reloading = false;
};
