/*
 * Hides a character's bar at once or through a delayed call made by name, which needs its entry in
 * the method list.
 */
#include "hud/feedback/HealthBar.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(HealthBar, DisableHealthBar, RemoveHealthBar, DelayedRemoveHealthBar)
ENGINE_FIELDS(HealthBar, HealthbarPrefab)

void HealthBar::DisableHealthBar() {
    if (!HealthbarPrefab) return;
    engine::SceneObject& bar = HealthbarPrefab->object();
    // An object outside a scene is the template, which must stay active.
    if (bar.scene()) bar.setActive(false);
}

void HealthBar::RemoveHealthBar() { callLater("DelayedRemoveHealthBar", 0.5f); }

void HealthBar::DelayedRemoveHealthBar() {
    engine::logInfo("Removing HelthBar");
    DisableHealthBar();
}
