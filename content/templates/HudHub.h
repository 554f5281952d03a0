#pragma once
// The in-match HUD's parts, for HUD templates that add their own widgets on top.
namespace engine {
class SceneObject;
}

namespace hud_content {
// Builds the hub and its widgets, panels, in-match ad object and touch rig below `root`.
void buildHudHub(engine::SceneObject& root, bool withHealthTexts, bool withShade);
}  // namespace hud_content
