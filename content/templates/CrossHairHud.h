#pragma once
// The HUD's reticle: four grey parts round the centre that pulse apart, the centre dot, the hit
// marker with its fading group, its punch and its sound, the kill flash with its fading group and
// the iron-sight image, all under one "CrossHair" object with the crosshair component.
namespace engine {
class SceneObject;
}
class CrossHairController;

namespace hud_content {

struct CrossHairParts {
    bool ironSight = true;
    bool hitMarkSound = true;
    bool killFlash = true;
};

// Built below `parent` (a HUD canvas or an object under one).
CrossHairController& buildCrossHair(engine::SceneObject& parent, const CrossHairParts& parts = {});

}  // namespace hud_content
