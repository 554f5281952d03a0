#pragma once
// A character's floating health bar on the HUD canvas, which a dying bot switches off.
#include "engine/core/component.h"

namespace engine {
class UiRect;
}

class HealthBar : public engine::Behaviour {
    ENGINE_COMPONENT(HealthBar, engine::Behaviour)

public:
    // Switches the bar off; it is not switched on again by this component. A bar template
    // (outside every scene) is never switched off.
    void DisableHealthBar();

    engine::Ref<engine::UiRect> HealthbarPrefab;  // the bar template; the bar once made
};
