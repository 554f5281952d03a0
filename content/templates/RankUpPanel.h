#pragma once
// The rank-up panel's build, for result screens whose own template carries the panel.
namespace engine {
class SceneObject;
}

namespace rankup_content {
// Builds the panel on `root` (left inactive), as the "RankUpPanel" template does.
void buildRankUpPanel(engine::SceneObject& root);
}  // namespace rankup_content
