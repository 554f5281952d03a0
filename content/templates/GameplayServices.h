#pragma once
// The services every first-person gameplay scene holds: the gameplay hub with its cameras, the
// difficulty service and both ring pools (impacts and the player's own), from the template
// "GameplayServices".
#include "engine/core/ref.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace gameplay_content {

struct ServicesOptions {
    // The hub sets the difficulty to the stored rank (test and bot scenes); campaign hubs carry
    // no rank table, their level selector sets the difficulty instead.
    bool withRankProfile = true;
    bool withDifficulty = true;
    // How many objects each pooled audio entry holds (entry AudioSources of the impacts, entry 0
    // of the player's pool).
    int audioObjects = 4;
};

// A copy of "GameplayServices" named so, its hub looking through the main camera and the weapon
// camera of the player rig `rig` (none: the cameras stay unset). The copy is active when this
// returns; inside a scene builder it wakes with its scene.
engine::Ref<engine::SceneObject> placeGameplayServices(const engine::SceneObject* rig,
                                                       const ServicesOptions& options = {});

// The camera that draws the first-person weapon (layer 8, over the world, far plane 100), a child
// "WeaponCamera" of the rig's main camera; the one already there when the rig has it.
engine::Camera* addWeaponCamera(engine::SceneObject& rig);

}  // namespace gameplay_content
