/*
 * Hides the HUD while the component is enabled and shows it again on disable. The two hooks mirror
 * each other but remember nothing in between: scale, marker canvas and camera mask go to fixed or
 * configured values, whatever they were before. Empty links are passed over.
 */
#include "modes/zombie/ZombieIntrCutScene.h"

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/world_markers.h"
#include "player/ReconfigurePrefab.h"

ENGINE_FIELDS(ZombieIntrCutScene, canvases, ChangeLayers, ReconfigurePrefab)

void ZombieIntrCutScene::onEnable() {
    if (ChangeLayers && ReconfigurePrefab) ReconfigurePrefab->mainTwoCamMask = OnEnableIgnoreLayers.bits;
    for (const auto& canvas : canvases)
        if (canvas) canvas->transform().setLocalScale(engine::Vector3{0.0f, 0.0f, 0.0f});
    SetMarkerCanvas(false);
}

void ZombieIntrCutScene::onDisable() {
    // A canvas that stood at scale 2 before the intro comes back at 1.
    for (const auto& canvas : canvases)
        if (canvas) canvas->transform().setLocalScale(engine::Vector3{1.0f, 1.0f, 1.0f});
    SetMarkerCanvas(true);
    if (ChangeLayers && ReconfigurePrefab) ReconfigurePrefab->mainTwoCamMask = OnDisableSetUpLayers.bits;
}

// The HUD marker system of the scene, found where it is (its canvas may be off).
void ZombieIntrCutScene::SetMarkerCanvas(bool active) const {
    engine::WorldMarkers* markers = engine::findFirstOfType<engine::WorldMarkers>(true);
    if (markers && markers->canvas) markers->canvas->setActive(active);
}
