#pragma once
// Static batching: combining the meshes below an object that never move into shared batches.
// Headless draws nothing, so there is nothing to combine; what remains is the check that the
// caller gave a root at all, which designers forget when wiring the component up.

namespace engine {

class SceneObject;

struct StaticBatching {
    // Combines the static meshes under `root`. A missing root is an error line ("the parent
    // reference is missing") and returns false.
    static bool combine(SceneObject* root);
};

}  // namespace engine
