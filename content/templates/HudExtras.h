#pragma once
// The first-person HUD's supply and teaching widgets: the medic button with its video offer and
// the in-match tutorial with its dark layer, hand, instruction and the buttons it teaches.
namespace engine {
class SceneObject;
}

namespace hud_content {
// Builds below `hudRoot`, the object carrying the HUD hub (its heal flash is shared).
void buildExtras(engine::SceneObject& hudRoot);
}  // namespace hud_content
