#pragma once
// The cover player and its camera rig, as a mission scene places them.
#include "engine/core/ref.h"
#include "engine/input/input_source.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class ParticleSystem;
class SceneObject;
}  // namespace engine

namespace cover_content {
// The layer of the surfaces the cover player takes cover against (its cover probe's layer).
inline constexpr int coverLayer = 14;

// Creates the "CoverCameraRig" and "CoverPlayer" templates at `position` and points the player's
// GlobalVars at the rig and its main camera. Returns the player (empty when a template is missing).
engine::Ref<engine::SceneObject> createCoverRig(engine::Vector3 position);

// A one-shot burst of `count` particles living `seconds`, played by code (muzzle flashes, impacts).
void setBurst(engine::ParticleSystem& effect, float seconds, float speed, float size, int count);

// The timeline of the cover test scenes' autopilots. Their first frame stands in for the menu:
// the rifle level plays unless a level was chosen.
class KeyScript {
public:
    // At the start of each frame: the number of the frame about to run.
    int begin();
    // Presses `key` at frame `from` and lets it go at frame `to`.
    void hold(engine::Key key, int from, int to) const;

private:
    int frame_ = 0;
    bool started_ = false;
};

// A new root object `name` at `position`; a new child of `parent` at `localPosition`.
engine::Ref<engine::SceneObject> placed(const char* name, engine::Vector3 position);
engine::Ref<engine::SceneObject> part(const char* name, engine::SceneObject& parent, engine::Vector3 localPosition);

// What the cover scenes show: a child "Model" of `parent` drawing a built-in mesh ("Box",
// "Capsule", ...) at `localPosition` with `scale`, in the shared material `material` of `colour`.
void addModel(engine::SceneObject& parent, const char* mesh, engine::Vector3 localPosition, engine::Vector3 scale,
              const char* material, engine::Color colour);
}  // namespace cover_content
