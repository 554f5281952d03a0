#pragma once
// The HUD's supply and teaching widgets: the medic button with its video offer and the in-match
// tutorial with its dark layer, hand, instruction and the buttons it teaches.
namespace engine {
class SceneObject;
}
class MedicButton;

namespace hud_content {
// Builds below `hudRoot`, the object carrying the HUD hub (its heal flash is shared).
void buildExtras(engine::SceneObject& hudRoot);
// The medic button alone (with its video offer) on a cover HUD, where the cover controls leave
// room for it; what a kit heals is the scene's binding of its `onRecieveMedic`.
MedicButton& buildCoverMedicButton(engine::SceneObject& hudRoot);
}  // namespace hud_content
