#pragma once
// The app services a first-person test scene holds beside the player rig.
namespace engine {
class SceneObject;
}

namespace player_content {
// Builds below `sceneRoot`: the sound ring of two sources, the identifier pool (UID 1 with three
// copies, UID 2 without a template) unless `withIdentifierPool` is off, the in-match interstitial
// timer with its dialog. With `withAdsHandler` the persistent ads facade comes too, as a root
// object of its own since it moves to the persistent scene. Call it from a scene builder.
void buildPlayerCoreServices(engine::SceneObject& sceneRoot, bool withAdsHandler, bool withIdentifierPool = true);
// The scene objects the player looks up by themselves: the player's one-shot sound pool
// ("ObjectPool", four pooled sounds) unless `withObjectPool` is off (the gameplay services bring
// their own), and the NPC registry ("NPC Manager").
void buildPlayerSceneParts(bool withObjectPool = true);
}  // namespace player_content
