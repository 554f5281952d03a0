#pragma once
// Shared parts of the match scenes: the player stand-in, the gameplay services, the level
// objects and the intro sequence.
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace match {

struct LevelSpawn {
    int levelNo;
    const char* dataAsset;
    float x, z, yawDegrees;
};

// The player (tag "Player", layer 11) with its camera and inventory; returns the player object.
engine::Ref<engine::SceneObject> buildPlayer();
// Hub, difficulty service, pools and crosshair.
void buildServices(engine::Ref<engine::SceneObject> player);
// The two loaders and, when `introName` is set, the intro object (inactive): a scene event
// sequence that switches its object off after the intro and so lets the controls load.
void buildLoaders(const char* introName);
// The selector with one inactive level object per entry, each with its spawn point.
void buildLevels(engine::Ref<engine::SceneObject> player, const std::vector<LevelSpawn>& levels);

}  // namespace match
