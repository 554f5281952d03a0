#pragma once
// The small health bar over an enemy (on its world-marker indicator): the enemy's health pushes
// its fill; the bar can start hidden.
#include "engine/core/component.h"

namespace engine {
class Image;
}

class MHealthBarComponent : public engine::Behaviour {
    ENGINE_COMPONENT(MHealthBarComponent, engine::Behaviour)

public:
    // Fill = health / maxHealth; a maximum of 0 or less shows an empty bar.
    void UpdateHealthBar(float health, float maxHealth);

    engine::Ref<engine::Image> powerBarFilled;
    bool hideOnEnable = false;  // start with the object's canvas group transparent

protected:
    void onStart() override;
};
