/*
 * Copies the two zone templates at start and then moves, scales and shows the copies as its caller
 * directs. The update methods do nothing until onStart has made the instances, or when a template
 * is absent. UpdateBlueZone also shows its cylinder, whereas the white disc is placed and shown by
 * separate calls.
 */
#include "modes/battleroyale/BRZoneVisual.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"

ENGINE_METHODS(BRZoneVisual, ShowWhiteZone, SetBlueZoneIntensity)
ENGINE_FIELDS(BRZoneVisual, blueZonePrefab, whiteZonePrefab, blueZoneColor, blueZoneHeight, blueZoneOpacity,
              blueZoneInstance, whiteZoneInstance)

void BRZoneVisual::onStart() {
    if (blueZonePrefab) {
        blueZoneInstance = engine::create(*blueZonePrefab, &transform());
        if (blueZoneInstance) {
            blueZoneInstance->setActive(false);
            blueZoneInstance->transform().setLocalScale({100.0f, blueZoneHeight, 100.0f});
            auto* renderer = blueZoneInstance->findInChildren<engine::Renderer>(true);
            // Colouring goes through the renderer's own material, so the template keeps its
            // colour.
            if (renderer && !renderer->ownMaterials().empty()) blueZoneMaterial = renderer->ownMaterials().front();
            if (blueZoneMaterial) blueZoneMaterial->setColor(blueZoneColor);
        }
    }
    if (whiteZonePrefab) {
        whiteZoneInstance = engine::create(*whiteZonePrefab, &transform());
        if (whiteZoneInstance) {
            whiteZoneInstance->setActive(false);
            whiteZoneInstance->transform().setLocalScale({50.0f, 1.0f, 50.0f});
        }
    }
}

void BRZoneVisual::UpdateBlueZone(engine::Vector3 center, float radius) {
    if (!blueZoneInstance) return;
    blueZoneInstance->setActive(true);
    // The object is centred on its origin, so lifting it by half its height puts its foot at
    // center.y: 2 with a height of 80 gives 42.
    blueZoneInstance->transform().setPosition({center.x, center.y + blueZoneHeight * 0.5f, center.z});
    blueZoneInstance->transform().setLocalScale({radius * 2.0f, blueZoneHeight, radius * 2.0f});
}

void BRZoneVisual::ShowWhiteZone(bool show) {
    if (whiteZoneInstance) whiteZoneInstance->setActive(show);
}

void BRZoneVisual::UpdateWhiteZone(engine::Vector3 center, float radius) {
    if (!whiteZoneInstance) return;
    engine::Transform& t = whiteZoneInstance->transform();
    t.setPosition({center.x, center.y + 0.1f, center.z});
    t.setLocalScale({radius * 2.0f, t.localScale().y, radius * 2.0f});
}

// Until the first call the alpha is that of blueZoneColor; from then on it is computed from
// blueZoneOpacity. Red, green and blue are kept.
void BRZoneVisual::SetBlueZoneIntensity(float intensity) {
    if (!blueZoneInstance || !blueZoneMaterial) return;
    engine::Color c = blueZoneMaterial->color();
    c.a = blueZoneOpacity + std::clamp(intensity, 0.0f, 1.0f) * (1.0f - blueZoneOpacity);
    blueZoneMaterial->setColor(c);
}
