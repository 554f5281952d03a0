#pragma once
// The scene services a cover mission's player needs: the impact, bullet, rocket and sound pools,
// the reticle, the damage-direction indicators and the mission finish director.
#include <span>

namespace engine {
class SceneObject;
}
enum class ImpactObjects;
class ImpactsPoolManager;

namespace cover_content {
// Builds them below `root`.
void buildCoverServices(engine::SceneObject& root);
// The kill badges: "KillEffects" with two body and two head badges on `hud`, hidden until a kill
// shows them.
void buildKillBadges(engine::SceneObject& hud);

// One pool of the scene's ImpactsPoolManager: `size` copies of the template `prefab`.
struct PoolEntry {
    ImpactObjects kind;
    const char* prefab;
    int size;
};
// An ImpactsPoolManager on `root` whose registry reaches the last kind of `entries` and holds them.
ImpactsPoolManager& addPools(engine::SceneObject& root, std::span<const PoolEntry> entries);
}  // namespace cover_content
