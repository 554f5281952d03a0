#pragma once
// The app services' part of the in-match HUD: the coin-fly towards the gold counter.
namespace engine {
class SceneObject;
}

namespace hud_content {
// Builds the gold counter, the coins' goal and the coin-fly below the HUD root (the object that
// carries the hub).
void buildServices(engine::SceneObject& hudRoot);
}  // namespace hud_content
