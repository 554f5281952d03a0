#pragma once
// The cover player's grenades: the thrower on the rig, the thrown grenade's template and the HUD's
// grenade count, cooldown ring and video offer.
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}
class GrenadeController;

namespace cover_content {
// The thrower and its aiming arc on a child "GrenadeThrower" of the cover player, wired to the
// player's hubs; the weapon hub forwards the throw clip's events to it.
GrenadeController& addGrenadeThrower(engine::SceneObject& player);
// The HUD's grenade button (the touch button "GrenadeBtn") gets the count and a cooldown ring
// after each throw; the video offer for an empty stock is built beside it.
void buildGrenadeHud(engine::SceneObject& hudRoot, GrenadeController& thrower);
}  // namespace cover_content
