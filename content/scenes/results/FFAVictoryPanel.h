#pragma once
// The free-for-all standings panel a match scene places on its HUD canvas for the director to
// open when the match ends: the title, the player's place, a header and `rows` standings rows
// (name, kills, deaths, kill/death ratio) that come in one by one, over the match's pools.
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}
class MultiplayerPool;

namespace ffa_standings_content {
inline constexpr int defaultRows = 8;

// Builds the panel "FFAVictoryPanel" under `canvas`, left off (enabling it runs the standings),
// reading `pools`; returns the panel object.
engine::Ref<engine::SceneObject> buildVictoryPanel(engine::SceneObject& canvas,
                                                   const std::vector<engine::Ref<MultiplayerPool>>& pools,
                                                   int rows = defaultRows);
}  // namespace ffa_standings_content
