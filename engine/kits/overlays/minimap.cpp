/*
 * Places icons on a flat map and turns the map with the player or the camera. Elements add
 * themselves to a shared list while enabled, and each minimap walks that list in its late frame to
 * write the icon positions. The container is turned after that, as a separate step.
 */
#include "engine/kits/overlays/minimap.h"

#include <algorithm>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/overlay_math.h"
#include "engine/ui/ui_rect.h"

ENGINE_FIELDS(engine::Minimap, mapContainer, worldCentre, scaleX, scaleZ, rotateWithPlayer, player, cameraTracker,
              playerIcon)
ENGINE_FIELDS(engine::MinimapElement, icon)

namespace engine {
namespace {

std::vector<MinimapElement*>& elements() {
    static std::vector<MinimapElement*> e;
    return e;
}
void forgetElements() { elements().clear(); }
ON_ENGINE_RESET(forgetElements)

}  // namespace

void MinimapElement::onEnable() { elements().push_back(this); }

void MinimapElement::onDisable() {
    auto& e = elements();
    e.erase(std::remove(e.begin(), e.end(), this), e.end());
}

// Icons are placed before the container is checked, so a minimap without one still moves them and
// just skips the turn.
void Minimap::onLateFrame() {
    for (MinimapElement* e : elements())
        if (e->icon) e->icon->pos = minimapPosition(e->transform().position(), worldCentre, scaleX, scaleZ);
    if (player && playerIcon) playerIcon->pos = minimapPosition(player->position(), worldCentre, scaleX, scaleZ);
    if (!mapContainer) return;
    // The camera tracker wins when both are set.
    const Transform* yawSource = cameraTracker ? cameraTracker.get() : player.get();
    // Zero is written when rotation is off, instead of leaving early, so switching the mode off
    // brings the map back to north up.
    const float yaw = rotateWithPlayer && yawSource ? yawSource->euler().y : 0.0f;
    // Turning the map by the tracked yaw keeps the player's heading pointing up the screen.
    mapContainer->transform().setLocalEuler({0.0f, 0.0f, yaw});
}

}  // namespace engine
