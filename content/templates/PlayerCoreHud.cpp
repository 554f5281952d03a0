// The first-person test HUD: the hub with its widgets and health texts, no zoom shade (the player's
// own sights darken nothing). The hub's damage-text service holds the floating damage number that
// enemies spawn at their hits.
#include "content/templates/HudHub.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"

ENGINE_TEMPLATE(PlayerCoreHud) { hud_content::buildHudHub(root, true, false); }
