#include "hud/feedback/HealthBar.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

ENGINE_METHODS(HealthBar, DisableHealthBar)
ENGINE_FIELDS(HealthBar, HealthbarPrefab)

void HealthBar::DisableHealthBar() {
    if (!HealthbarPrefab) return;
    engine::SceneObject& bar = HealthbarPrefab->object();
    if (bar.scene()) bar.setActive(false);
}
