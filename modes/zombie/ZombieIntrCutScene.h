#pragma once
// The zombie mode's first-run intro object. While it is enabled the HUD canvases it lists are
// shrunk to nothing, the scene's world-marker canvas is off and, with `ChangeLayers`, the main
// camera's two-camera layer mask is `OnEnableIgnoreLayers`; disabling it puts them back (the mask
// to `OnDisableSetUpLayers`). The intro's own content ends it and starts the waves.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"

class ReconfigurePrefab;

class ZombieIntrCutScene : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieIntrCutScene, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::SceneObject>> canvases;  // hidden during the intro
    bool ChangeLayers = false;
    engine::LayerMask OnEnableIgnoreLayers = engine::LayerMask::all();
    engine::LayerMask OnDisableSetUpLayers = engine::LayerMask::all();
    engine::Ref<::ReconfigurePrefab> ReconfigurePrefab;  // the player's camera set-up

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void SetMarkerCanvas(bool active) const;
};
