// The zombie town environment: one survival level, no intro.
#include "content/scenes/match/match_rig.h"
#include "engine/core/scenes.h"

ENGINE_SCENE(ZombieTown) {
    engine::Ref<engine::SceneObject> player = match::buildPlayer();
    match::buildServices(player);
    match::buildLoaders(nullptr);
    match::buildLevels(player, {{1, "ZombieL1", 5.0f, 5.0f, 45.0f}});
}
