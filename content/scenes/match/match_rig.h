#pragma once
// Shared parts of the match scenes: the player rig, the gameplay services, the level objects, the
// intro sequence and the controller scenes with the HUD and touch controls.
#include <vector>

#include "engine/core/component.h"

namespace match {

// The player's spawn points stand this high above the ground: the player object is its capsule's
// centre, and the level places that object on the point.
constexpr float playerSpawnHeight = 1.0f;

struct LevelEntry {
    int levelNo;
    const char* dataAsset;
};

// Where the selected level's player starts: the child of `spawnPoints` its data asset names, or
// else the environment's default spawn, the child "DefaultSpawn".
const engine::Transform& startPoint(const engine::SceneObject& spawnPoints);
// The first-person rig of the "PlayerCoreRig" template, with a weapon camera, its player object on
// `spawn`, facing its way; returns the player object. `allowBulletTime` off leaves the time scale to the
// mode's own slow motions.
engine::Ref<engine::SceneObject> buildPlayer(const engine::Transform& spawn, bool allowBulletTime);
// The gameplay services (hub, difficulty service, both pools; no rank table: the level selector
// sets the difficulty), the NPC registry and the player's scene services. The
// identifier pool only where the scene is the match's pool owner.
void buildServices(engine::Ref<engine::SceneObject> player, bool withIdentifierPool);
// The two loaders and, when `introName` is set, the intro object (inactive): a scene event
// sequence that switches its object off after the intro and so lets the controls load.
void buildLoaders(const char* introName);
// The selector with one inactive level object per entry. Each level places the player at the
// child of `spawnPoints` that its data asset names; a name the scene does not have is an error
// line, and that level leaves the player at the default spawn.
void buildLevels(engine::Ref<engine::SceneObject> player, const engine::SceneObject& spawnPoints,
                 const std::vector<LevelEntry>& levels);
// A controller scene: the first-person HUD with the full set of touch controls, and the scene's
// marker object of that name.
void buildControllerScene(const char* name);

}  // namespace match
