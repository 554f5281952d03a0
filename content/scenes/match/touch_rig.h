#pragma once
namespace engine {
class SceneObject;
}

namespace match {
// The first-person touch controls of a controller scene: a move stick, a look pad ("TrackPad-0")
// and the action buttons, feeding the named inputs the player's input hub reads.
void buildFpsTouchRig(engine::SceneObject& root);
}  // namespace match
