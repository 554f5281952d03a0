#pragma once
// The scene services a cover mission's player needs: the impact, bullet, rocket and sound pools,
// the reticle, the damage-direction indicators and the mission finish director.
namespace engine {
class SceneObject;
}

namespace cover_content {
// Builds them below `root`.
void buildCoverServices(engine::SceneObject& root);
}  // namespace cover_content
