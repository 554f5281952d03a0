#pragma once
namespace engine {
class SceneObject;
}

namespace match {
// Completes the HUD's touch rig (its fire button and look pad, "TrackPad-0") into the first-person
// controls of a controller scene: a move stick and the action buttons, feeding the named inputs
// the player's input hub reads. The buttons come after the look pad, so they lie above it.
void addFpsTouchControls(engine::SceneObject& rig);
}  // namespace match
