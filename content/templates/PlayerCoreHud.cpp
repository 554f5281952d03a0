// The first-person test HUD: the hub with its widgets and health texts, no zoom shade (the player's
// own sights darken nothing). The hub's damage-text service holds the floating damage number that
// enemies spawn at their hits. On top: pick-up toasts, kill texts, kill feed and streak announcer;
// the medic button and the in-match tutorial; the coin-fly with its gold counter; the reticle.
#include "content/templates/CrossHairHud.h"
#include "content/templates/HudExtras.h"
#include "content/templates/HudFeedback.h"
#include "content/templates/HudHub.h"
#include "content/templates/HudServices.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"

ENGINE_TEMPLATE(PlayerCoreHud) {
    hud_content::buildHudHub(root, true, false);
    hud_content::buildHudFeedback(root);
    hud_content::buildExtras(root);
    hud_content::buildServices(root);
    // The reticle's pulse, hit marker and kill flash that shots and kills report to.
    hud_content::buildCrossHair(root);
}
