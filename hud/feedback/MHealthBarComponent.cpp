/*
 * Turns pushed health values into the fill of the bar's image and sets the group's starting alpha
 * from hideOnEnable.
 */
#include "hud/feedback/MHealthBarComponent.h"

#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_FIELDS(MHealthBarComponent, powerBarFilled, hideOnEnable)

void MHealthBarComponent::onStart() {
    if (engine::UiGroup* group = object().find<engine::UiGroup>()) group->setAlpha(hideOnEnable ? 0.0f : 1.0f);
}

void MHealthBarComponent::UpdateHealthBar(float health, float maxHealth) {
    if (!powerBarFilled) return;
    const float fill = maxHealth > 0.0f ? health / maxHealth : 0.0f;
    // A NaN or infinite health passes the check of the maximum, so it is caught here.
    powerBarFilled->setFillAmount(std::isfinite(fill) ? fill : 0.0f);
}
