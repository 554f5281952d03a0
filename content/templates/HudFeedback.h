#pragma once
// The HUD's feedback widgets: pick-up toasts, score pop-ups, the kill feed and the kill-streak
// announcer, for HUD templates built on the hub.
namespace engine {
class SceneObject;
}

namespace hud_content {
// Builds the feedback widgets below the HUD root (the object carrying the hub).
void buildHudFeedback(engine::SceneObject& hudRoot);
}  // namespace hud_content
