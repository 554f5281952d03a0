#pragma once
// The cover player and its camera rig, as a mission scene places them.
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class SceneObject;
}

namespace cover_content {
// Creates the "CoverCameraRig" and "CoverPlayer" templates at `position` and points the player's
// GlobalVars at the rig and its main camera. Returns the player (empty when a template is missing).
engine::Ref<engine::SceneObject> createCoverRig(engine::Vector3 position);

// The autopilots of the cover test scenes stand in for the menu: they play `level` unless a level
// was chosen.
void playLevelUnlessChosen(const char* level);

// What the cover scenes show: a child "Model" of `parent` drawing a built-in mesh ("Box",
// "Capsule", ...) at `localPosition` with `scale`, in the shared material `material` of `colour`.
void addModel(engine::SceneObject& parent, const char* mesh, engine::Vector3 localPosition, engine::Vector3 scale,
              const char* material, engine::Color colour);
}  // namespace cover_content
