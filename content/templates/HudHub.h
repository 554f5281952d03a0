#pragma once
// The in-match HUD's parts, for HUD templates that add their own widgets on top.
#include "engine/math/vector2.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine
class GeneralMultiplayerStats;

namespace hud_content {
// The touch controls under the HUD: the first-person fire button and look pad, or the cover
// player's full set.
enum class TouchRigKind { FirstPerson, Cover };

// Builds the hub and its widgets, panels, in-match ad object and touch rig below `root`.
void buildHudHub(engine::SceneObject& root, bool withHealthTexts, bool withShade,
                 TouchRigKind rig = TouchRigKind::FirstPerson);

// Completes the win panel object `panel` of the HUD below `hudRoot`: the panel's component and
// widgets, its rank-up panel, the pause panel's restart and home buttons, the lose panel's title
// and its restart and leave buttons, the loading overlay.
void buildWinGamePanel(engine::SceneObject& hudRoot, engine::SceneObject& panel, engine::SceneObject& pausePanel,
                       engine::SceneObject& losePanel);

// The result screens' XP breakdown below `panel` ("GeneralStatsPanel": header, six rows, bar and
// a continue button, left off, that opens the breakdown's reward panel).
GeneralMultiplayerStats& buildXpBreakdown(engine::SceneObject& panel);
// A result screen's green button with its caption; the caller binds what it does.
engine::Button& resultButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos, const char* text);
}  // namespace hud_content
