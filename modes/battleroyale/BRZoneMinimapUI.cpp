/*
 * Draws the battle-royale zone on the minimap along two paths. UpdateZoneCircles takes both
 * circles from its caller and places their images, while onFrame reads the zone manager itself to
 * drive the edge arrow and the line. Both paths project world points with the minimap's centre and
 * scales, so the circles and the line share one coordinate space. The line gets its parent,
 * anchors and left-hand pivot in UpdateZoneCircles, so its position is relative to the map
 * container only after a first successful call.
 */
#include "modes/battleroyale/BRZoneMinimapUI.h"

#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/minimap.h"
#include "engine/kits/overlays/overlay_math.h"
#include "engine/math/mathf.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "modes/battleroyale/BRZoneManager.h"

ENGINE_FIELDS(BRZoneMinimapUI, minimap, blueCircleImage, whiteCircleImage, playerToSafeZoneLine, showZoneEdgeIndicator,
              zoneEdgeArrow)

namespace {

// Directions shorter than this count as none.
constexpr float zoneMinimapTinyDistance = 0.00001f;

void placeCircle(engine::Image* image, const engine::Minimap& map, engine::Vector3 centre, float radius) {
    if (!image) return;
    engine::UiRect* rect = image->find<engine::UiRect>();
    if (!rect) return;
    rect->pos = engine::minimapPosition(centre, map.worldCentre, map.scaleX, map.scaleZ);
    // With the centred anchors and pivot set by AdoptImage, grow is the full size: radius 40 at
    // scale 0.5 gives 2 x 40 x 0.5 = 40. The absolute value keeps the size positive on a mirrored
    // map with a negative scale.
    rect->grow = {2.0f * radius * std::fabs(map.scaleX), 2.0f * radius * std::fabs(map.scaleZ)};
}

}  // namespace

void BRZoneMinimapUI::UpdateZoneCircles(engine::Vector3 currentCenter, float currentRadius, engine::Vector3 nextCenter,
                                        float nextRadius) {
    if (!minimap || !minimap->mapContainer || !minimap->mapContainer->canvas()) return;
    if (blueCircleImage) AdoptImage(*blueCircleImage, false);
    if (whiteCircleImage) AdoptImage(*whiteCircleImage, false);
    if (playerToSafeZoneLine) AdoptImage(*playerToSafeZoneLine, true);
    placeCircle(blueCircleImage.get(), *minimap, currentCenter, currentRadius);
    placeCircle(whiteCircleImage.get(), *minimap, nextCenter, nextRadius);
}

void BRZoneMinimapUI::AdoptImage(engine::Image& image, bool isLine) const {
    engine::Transform& container = minimap->mapContainer->transform();
    // An image already under the container is left alone, so repeated calls neither reset its
    // anchors nor reorder the siblings.
    if (image.transform().parent() == &container) return;
    image.transform().setParent(&container, false);
    if (engine::UiRect* rect = image.find<engine::UiRect>()) {
        rect->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->pivot = isLine ? engine::Vector2{0.0f, 0.5f} : engine::Vector2{0.5f, 0.5f};
    }
    image.transform().setAsLastSibling();
}

void BRZoneMinimapUI::onFrame() {
    const BRZoneManager* zone = BRZoneManager::Instance.get();
    if (!zone || !zone->playerTransform) return;
    const engine::Vector3 player = zone->playerTransform->position();
    if (showZoneEdgeIndicator && zoneEdgeArrow) UpdateEdgeArrow(player, zone->currentCenter, !zone->IsInsideZone(player));
    if (playerToSafeZoneLine && minimap) UpdateLine(player);
}

void BRZoneMinimapUI::UpdateEdgeArrow(engine::Vector3 player, engine::Vector3 centre, bool outside) const {
    zoneEdgeArrow->setActive(outside);
    engine::Vector3 toCentre{centre.x - player.x, 0.0f, centre.z - player.z};
    const float length = toCentre.magnitude();
    // A player standing on the centre has no direction; the zero vector then gives atan2(0, 0) = 0
    // instead of a division by zero.
    toCentre = length < zoneMinimapTinyDistance ? engine::Vector3{} : toCentre * (1.0f / length);
    // The angle runs clockwise from world +z, while a positive z rotation turns anticlockwise,
    // hence the minus below. A player at (40, 0, 0) with the centre at the origin gets -90, so the
    // arrow's z is 90.
    float angle = std::atan2(toCentre.x, toCentre.z) * engine::rad2Deg;
    if (minimap && minimap->rotateWithPlayer) {
        const engine::Transform* yawSource = minimap->cameraTracker ? minimap->cameraTracker.get() : minimap->player.get();
        if (yawSource) angle -= yawSource->euler().y;
    }
    zoneEdgeArrow->transform().setLocalEuler({0.0f, 0.0f, -angle});
}

// Dereferences the manager, the minimap and the line image unchecked; onFrame has tested all three
// before the call.
void BRZoneMinimapUI::UpdateLine(engine::Vector3 player) const {
    const BRZoneManager& zone = *BRZoneManager::Instance.get();
    engine::SceneObject& line = playerToSafeZoneLine->object();
    if (zone.currentState == ZoneState::Idle || zone.IsInsideWhiteZone(player)) {
        line.setActive(false);
        return;
    }
    const engine::Minimap& map = *minimap;
    const engine::Vector2 p = engine::minimapPosition(player, map.worldCentre, map.scaleX, map.scaleZ);
    const engine::Vector2 c = engine::minimapPosition(zone.nextCenter, map.worldCentre, map.scaleX, map.scaleZ);
    // The line stops at the circle's edge, not its centre. From (0, 0, -5) to a circle of radius 5
    // at (0, 0, 20), scale 0.5 gives 12.5 - 2.5 = 10.
    const float length = (c - p).magnitude() - zone.nextRadius * std::fabs(map.scaleX);
    if (length <= 0.0f) {
        line.setActive(false);
        return;
    }
    line.setActive(true);
    if (engine::UiRect* rect = line.find<engine::UiRect>()) {
        rect->pos = p;
        rect->grow.x = length;
    }
    const float angle =
        std::atan2(zone.nextCenter.z - player.z, zone.nextCenter.x - player.x) * engine::rad2Deg;
    line.transform().setLocalEuler({0.0f, 0.0f, angle});
}
