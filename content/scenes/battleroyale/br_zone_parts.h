#pragma once
// The battle royale's zone and bot pieces the scenes share: the zone's HUD and minimap on a
// screen canvas, the zone manager with its blue and white zone objects, and the bot template
// every wave copies.
#include "engine/core/ref.h"

class BRZoneHUDUI;
class BRZoneManager;
class BRZoneMinimapUI;
namespace engine {
class SceneObject;
class Text;
class Transform;
}  // namespace engine

namespace br_zone_parts {

// The zone's HUD in the top middle of `canvas`, with the match's two counters top left.
engine::Ref<BRZoneHUDUI> buildZoneHud(engine::SceneObject& canvas, engine::Ref<engine::Text>& remaining,
                                      engine::Ref<engine::Text>& eliminated);
// The minimap in the bottom right of `canvas`: `scale` map units per metre about the origin.
engine::Ref<BRZoneMinimapUI> buildZoneMinimap(engine::SceneObject& canvas, engine::Ref<engine::Transform> player,
                                              float scale);
// The zone manager on an object of its own with its blue and white zone objects, not started;
// `phaseTable` names its phase data.
engine::Ref<BRZoneManager> buildZone(const char* phaseTable, engine::Ref<engine::Transform> player,
                                     engine::Ref<BRZoneHUDUI> hud, engine::Ref<BRZoneMinimapUI> minimap);
// The bot every wave copies: the test soldier hunting the player, with its zone check; kept
// inactive. Without the dissolve (which only hides a body) every death destroys the bot, so the
// live count falls with each death. Null without the soldier template.
engine::Ref<engine::SceneObject> buildBotTemplate();

}  // namespace br_zone_parts
