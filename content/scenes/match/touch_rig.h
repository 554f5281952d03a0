#pragma once
namespace engine {
class SceneObject;
}

namespace match {
// Completes the HUD's touch rig (its fire button and look pad, "TrackPad-0") into the first-person
// controls of a controller scene: a move stick and the action buttons, feeding the named inputs
// the player's input hub reads. The buttons come after the look pad, so they lie above it.
void addFpsTouchControls(engine::SceneObject& rig);

// The sniper rifle's zoom button on the same rig: held, it raises the scope; let go, it shoots
// ("SniperFire"). Hidden until the drawn weapon shows it (the HUD's aim-button switch), so no
// other weapon's trigger or zoom ever presses it.
engine::SceneObject& addSniperZoomButton(engine::SceneObject& rig);
}  // namespace match
