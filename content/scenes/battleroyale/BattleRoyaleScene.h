#pragma once
// The parts of the battle-royale gameplay scene "BattleRoyale", one builder each, so a part can be
// replaced or added to (the player's start) without touching the others. The scene builds them in
// the order of the functions below; panels built later lie over earlier ones.
#include <vector>

#include "engine/core/ref.h"

class BRManagerController;
class BRZoneManager;
class EnemyWaveController;
class FPSPlayer;
namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace battle_royale_scene {

// The island's half size: its ground runs from -islandHalf to +islandHalf on x and z.
constexpr float islandHalf = 160.0f;

struct Parts {
    engine::Ref<engine::SceneObject> playerObject;  // the first-person player's object
    engine::Ref<FPSPlayer> player;
    engine::Ref<engine::SceneObject> hudCanvas;     // the zone's HUD, the minimap and the counters
    engine::Ref<engine::SceneObject> canvas;        // the match's panels, over the HUD; takes touches
    engine::Ref<engine::Text> remaining, eliminated;
    engine::Ref<BRZoneManager> zone;
    engine::Ref<EnemyWaveController> director;
    engine::Ref<BRManagerController> killBook;
    engine::Ref<engine::SceneObject> dropPanel;     // carries EnableAdOfferPanel
    engine::Ref<engine::SceneObject> victoryPanel;
    engine::Ref<engine::SceneObject> revivePanel;
    std::vector<engine::Ref<engine::SceneObject>> controls;  // the in-match HUD, hidden for the final scene
};

// The ground, the buildings and cover, the boundary, the sun; colliders and navigation sources.
void buildIsland();
// The player, standing on the ground at the point "SpawnPoints/DefaultSpawn", and the gameplay
// services.
void placePlayerStart(Parts& parts);
// The first-person HUD with its touch controls and kill feed, the zone's HUD canvas (filled by
// buildZone) and the panels' canvas above both.
void buildHud(Parts& parts);
// The zone manager; it waits for the drop panel to close.
void buildZone(Parts& parts);
// The drop panel: the drop-in's landing closes it, which starts the zone and shows the offer panel.
void buildDropPanel(Parts& parts);
// The wave director with the island's missions, its wave template and bot template.
void buildWaves(Parts& parts);
// The kill book, the bots' name source and the revive panel, shown after the player's death.
void buildKillBook(Parts& parts);
// The announcer with its random lines.
void buildAnnouncer(Parts& parts);
// The victory panel the director shows at the level end.
void buildVictoryPanel(Parts& parts);

}  // namespace battle_royale_scene
