#pragma once
// A character's floating health bar on the HUD canvas, which a dying bot switches off and a dying
// mission character removes half a second after its death.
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
    // Switches the bar off 0.5 s later ("DelayedRemoveHealthBar"), with a log line.
    void RemoveHealthBar();
    void DelayedRemoveHealthBar();

    engine::Ref<engine::UiRect> HealthbarPrefab;  // the bar template; the bar once made
};
