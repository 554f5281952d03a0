// The battle royale's gameplay scene "BattleRoyale": a grey-box island of 320 x 320 m (a harbour
// village, a farm, a hill fort, scattered rocks and walls) with colliders and a navigation mesh;
// the first-person player with the HUD, its touch controls and kill feed; the safe zone ("Island"
// table), the wave director playing the island's missions with bots that carry their generated
// names; the kill book, the announcer, the revive panel after the player's death and the victory
// panel at the level end. The player starts on the ground; the drop panel closes 4 s in, which
// starts the zone and shows the offer panel.
#include "content/scenes/battleroyale/BattleRoyaleScene.h"

#include <string>
#include <vector>

#include "content/scenes/battleroyale/br_zone_parts.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "content/scenes/menu/menu_kit.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "enemies/WanderRegion.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/BRPoolIdentifier.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/EnableAdOfferPanel.h"
#include "modes/battleroyale/EnemyWave.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/botmatch/PlayerNamesUtility.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "services/util/DelayedEnableEvents.h"

namespace battle_royale_scene {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using namespace level_kit;

// The revive panel's way out: back to the main menu.
class BRMenuExit : public engine::Behaviour {
    ENGINE_COMPONENT(BRMenuExit, engine::Behaviour)

public:
    void GoToMainMenue() { engine::Scenes::load("MainMenue"); }
};
ENGINE_METHODS(BRMenuExit, GoToMainMenue)

// Marks the match hub as the battle royale's once every part of the scene is awake (the hub the
// scene keeps is the last one to wake): no killer camera, no respawn.
class BRHubMark : public engine::Behaviour {
    ENGINE_COMPONENT(BRHubMark, engine::Behaviour)

protected:
    void onStart() override {
        if (GameManagerController* hub = GameManagerController::instance.get()) hub->isBR = true;
        else engine::logError(object().path() + ": no match hub; the player's death would run the respawn");
    }
};

namespace {

const Vector3 brPlayerStart{0.0f, match::playerSpawnHeight, -20.0f};

std::vector<engine::AudioClip> brClips(std::initializer_list<const char*> names) {
    std::vector<engine::AudioClip> clips;
    for (const char* name : names)
        if (engine::AudioClip clip = engine::AudioClip::find(name)) clips.push_back(clip);
    return clips;
}

void brBoundary(SceneObject& root) {
    const float h = islandHalf;
    const Vector3 c[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    for (int i = 0; i < 4; ++i) wall(root, "Shore Wall " + std::to_string(i + 1), c[i], c[(i + 1) % 4], 2.5f, 0.8f, "Stone");
}

void brHarbourVillage(SceneObject& root) {
    const Vector3 o{-70.0f, 0.0f, -80.0f};
    ground(root, "Harbour Quay", o + Vector3{0, 0.05f, -30.0f}, 90.0f, 14.0f, "Street");
    int n = 0;
    for (float x : {-30.0f, -12.0f, 6.0f, 24.0f})
        house(root, {.name = "Harbour House " + std::to_string(++n), .centre = o + Vector3{x, 0, 0}, .door = Side::South,
                     .roofStairs = x == 6.0f});
    house(root, {.name = "Harbour Warehouse", .centre = o + Vector3{0, 0, 22}, .width = 24.0f, .depth = 12.0f,
                 .height = 6.0f, .door = Side::East, .ladder = true});
    block(root, "Harbour Crates", o + Vector3{-20, 0.6f, -18}, {2.4f, 1.2f, 1.2f}, "Wood");
    block(root, "Harbour Container", o + Vector3{14, 1.3f, -22}, {6.0f, 2.6f, 2.4f}, "Metal", 10.0f);
}

void brFarm(SceneObject& root) {
    const Vector3 o{80.0f, 0.0f, -60.0f};
    ground(root, "Farm Field", o + Vector3{0, 0.05f, 0}, 60.0f, 50.0f, "Grass");
    house(root, {.name = "Farm House", .centre = o + Vector3{-14, 0, 10}, .width = 12.0f, .depth = 10.0f, .door = Side::South});
    house(root, {.name = "Farm Barn", .centre = o + Vector3{12, 0, 12}, .width = 16.0f, .depth = 12.0f, .height = 6.0f,
                 .door = Side::West});
    wall(root, "Farm Fence South", o + Vector3{-28, 0, -22}, o + Vector3{28, 0, -22}, 1.1f, 0.2f, "Wood");
    for (int i = 0; i < 4; ++i)
        block(root, "Hay Bale " + std::to_string(i + 1), o + Vector3{-12.0f + 8.0f * static_cast<float>(i), 0.6f, -8},
              {1.6f, 1.2f, 1.2f}, "Sand", 15.0f * static_cast<float>(i));
}

void brHillFort(SceneObject& root) {
    const Vector3 o{10.0f, 0.0f, 80.0f};
    ramp(root, "Fort Ramp", o + Vector3{0, 0, -34}, o + Vector3{0, 3, -18}, 8.0f, "Stone");
    block(root, "Fort Mound", o + Vector3{0, 1.5f, 0}, {36.0f, 3.0f, 36.0f}, "Stone");
    const float top = 3.0f;
    wall(root, "Fort Wall North", o + Vector3{-16, top, 16}, o + Vector3{16, top, 16}, 2.0f, 0.6f, "Wall");
    wall(root, "Fort Wall West", o + Vector3{-16, top, -16}, o + Vector3{-16, top, 16}, 2.0f, 0.6f, "Wall");
    wall(root, "Fort Wall East", o + Vector3{16, top, -16}, o + Vector3{16, top, 16}, 2.0f, 0.6f, "Wall");
    column(root, "Fort Tower", o + Vector3{-10, top, 10}, 2.0f, 6.0f, "Stone");
}

void brScatter(SceneObject& root) {
    int n = 0;
    for (const Vector3 at : {Vector3{-20, 1, 10}, Vector3{30, 1, 20}, Vector3{-60, 1, 30}, Vector3{60, 1, 60},
                             Vector3{-100, 1, 70}, Vector3{110, 1, 100}, Vector3{-120, 1, -10}, Vector3{40, 1, -120},
                             Vector3{-30, 1, -40}, Vector3{120, 1, 10}})
    {
        ++n;
        block(root, "Rock " + std::to_string(n), at, {4.0f, 2.0f, 3.0f}, "Stone", 25.0f * static_cast<float>(n));
    }
    n = 0;
    for (const auto& [a, b] : {std::pair{Vector3{-10, 0, -5}, Vector3{-4, 0, -5}}, std::pair{Vector3{8, 0, 6}, Vector3{14, 0, 6}},
                               std::pair{Vector3{-50, 0, 100}, Vector3{-40, 0, 100}},
                               std::pair{Vector3{90, 0, 120}, Vector3{100, 0, 126}}})
        wall(root, "Low Wall " + std::to_string(++n), a, b, 1.2f, 0.4f, "Sandbag");
}

Ref<SceneObject> brPanel(SceneObject& canvas, const char* name, engine::Vector2 size, engine::Color colour, const char* title) {
    Ref<SceneObject> panel = content_ui::widget(canvas, name, {0, 0}, size);
    panel->add<engine::Image>().color = colour;
    content_ui::label(*panel, "Title", {0, size.y * 0.5f - 70.0f}, {size.x - 40.0f, 90.0f}, 56, title);
    panel->setActive(false);
    return panel;
}

}  // namespace

void buildIsland() {
    Ref<SceneObject> root = staticRoot("Island");
    ground(*root, "Island Ground", {}, islandHalf * 2.0f, islandHalf * 2.0f, "Sand");
    brBoundary(*root);
    brHarbourVillage(*root);
    brFarm(*root);
    brHillFort(*root);
    brScatter(*root);
    sun(50.0f, 30.0f);
}

void placePlayerStart(Parts& parts) {
    Ref<SceneObject> start = point(*SceneObject::create("PlayerStarts"), "PlayerStart", brPlayerStart);
    parts.playerObject = match::buildPlayer(start->transform(), false);
    match::buildServices(parts.playerObject, false);
    if (!parts.playerObject) return;
    parts.player = parts.playerObject->find<FPSPlayer>();
    // No killer camera and no respawn: the revive panel follows the death.
    SceneObject::create("BRHubMark")->add<BRHubMark>();
}

void buildHud(Parts& parts) {
    match::buildControllerScene("BattleRoyaleControls");
    parts.canvas = SceneObject::create("BRCanvas");
    parts.canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    parts.canvas->add<engine::Canvas>().sortingOrder = 5;
    parts.canvas->add<engine::PointerReceiver>();
}

void buildZone(Parts& parts) {
    if (!parts.player || !parts.canvas) return;
    Ref<BRZoneHUDUI> hud = br_zone_parts::buildZoneHud(*parts.canvas, parts.remaining, parts.eliminated);
    Ref<BRZoneMinimapUI> minimap = br_zone_parts::buildZoneMinimap(*parts.canvas, parts.player->transform(), 0.9f);
    parts.zone = br_zone_parts::buildZone("Island", parts.player->transform(), hud, minimap);
}

void buildWaves(Parts& parts) {
    if (!parts.player) return;
    Ref<SceneObject> bot = br_zone_parts::buildBotTemplate();
    if (bot) bot->add<BRPoolIdentifier>().KillClips = brClips({"BRKillVoice1", "BRKillVoice2"});

    Ref<SceneObject> waveObject = SceneObject::create("EnemyWaveTemplate");
    waveObject->setActive(false);
    auto& wave = waveObject->add<EnemyWave>();
    wave.fpsPlayer = parts.playerObject;
    if (bot) wave.enemyPrefabs = {bot};
    wave.minSpawnDistance = 25.0f;
    wave.maxSpawnDistance = 70.0f;
    wave.minShootRange = 12;
    wave.maxShootRaange = 22;
    Ref<SceneObject> points = SceneObject::create("BotSpawnPoints");
    int n = 0;
    for (float x = -130.0f; x <= 130.0f; x += 52.0f)
        for (float z = -130.0f; z <= 130.0f; z += 52.0f)
            wave.enemySpawnPoints.push_back(point(*points, "BotSpawn " + std::to_string(++n), {x, 0.0f, z})->transform());

    Ref<SceneObject> directorObject = SceneObject::create("EnemyWaveController");
    directorObject->setActive(false);
    auto& director = directorObject->add<EnemyWaveController>();
    director.Player = parts.player;
    director.playerRank = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    director.MenuStatsController = MenueSelectionStats::Shared();
    for (const char* mission : {"IslandMission1", "IslandMission2", "IslandMission3"})
        director.AllLevels.push_back(engine::AssetRef<SideKillMissionsAssetFile>::load(mission));
    director.enemyWavePreset = wave;
    director.EnemiesRemain = parts.remaining;
    director.EliminatedEnemies = parts.eliminated;
    director.LastSquadSfx = engine::AudioClip::find("BRLastSquad");
    director.maxActiveEnemies = 6;
    for (const auto& [name, at] : {std::pair{"Harbour", Vector3{-70, 0, -80}}, std::pair{"Farm", Vector3{80, 0, -60}},
                                   std::pair{"HillFort", Vector3{10, 3, 80}}}) {
        auto& region = SceneObject::create(std::string("Region ") + name)->add<WanderRegion>();
        region.transform().setPosition(at);
        region.radius = 20.0f;
        director.AllWanderRegions.push_back(region);
    }
    parts.director = director;
}

void buildKillBook(Parts& parts) {
    SceneObject::create("PlayerNamesUtility")->add<PlayerNamesUtility>();
    Ref<SceneObject> bookObject = SceneObject::create("BRManagerController");
    auto& book = bookObject->add<BRManagerController>();
    parts.killBook = book;
    if (!parts.canvas) return;
    parts.revivePanel = brPanel(*parts.canvas, "RevivePanel", {900, 500}, {0.12f, 0.02f, 0.02f, 0.9f}, "You were eliminated");
    book.RevivePanel = parts.revivePanel;
    engine::Button& exit = menu_kit::menuButton(*parts.revivePanel, "MenuButton", {0, -140}, {360, 100}, "Main Menu");
    exit.onClick.bind(book, "ShowRevivePanel", engine::Value(false));
    exit.onClick.bind(exit.object().add<BRMenuExit>(), "GoToMainMenue");
    if (parts.player) parts.player->onPlayerDeathEvents.bind(book, "ShowRevivePanel", engine::Value(true));
}

void buildAnnouncer(Parts&) {
    Ref<SceneObject> o = SceneObject::create("BRAnnouncer");
    auto& source = o->add<engine::AudioSource>();
    source.playOnEnable = false;
    auto& announcer = o->add<BRAnnouncer>();
    announcer.RandomAnnouncersSfx = brClips({"BRAnnouncerLine1", "BRAnnouncerLine2"});
}

void buildVictoryPanel(Parts& parts) {
    if (!parts.canvas) return;
    parts.victoryPanel = brPanel(*parts.canvas, "WinPanel", {1100, 600}, {0.9f, 0.75f, 0.1f, 0.6f}, "Victory");
    if (parts.director) parts.director->WinPanel = parts.victoryPanel;
}

void buildDropPanel(Parts& parts) {
    if (!parts.canvas) return;
    Ref<SceneObject> offer = brPanel(*parts.canvas, "AdOfferPanel", {700, 300}, {0.05f, 0.2f, 0.3f, 0.85f}, "Zone is live");
    menu_kit::menuButton(*offer, "CloseButton", {0, -80}, {240, 80}, "OK").onClick.bind(*offer, "setActive", engine::Value(false));
    parts.dropPanel = content_ui::widget(*parts.canvas, "DropPanel", {0, 300}, {700, 120});
    parts.dropPanel->add<engine::Image>().color = {0, 0, 0, 0.5f};
    content_ui::label(*parts.dropPanel, "Title", {0, 0}, {680, 100}, 48, "Get ready");
    parts.dropPanel->add<EnableAdOfferPanel>().adOfferPanel = offer;
    auto& closer = parts.dropPanel->add<DelayedEnableEvents>();
    closer.onEnableWait = 4.0f;
    closer.onEnableEvents.bind(*parts.dropPanel, "setActive", engine::Value(false));
}

void buildScene() {
    Parts parts;
    buildIsland();
    placePlayerStart(parts);
    buildHud(parts);
    buildZone(parts);
    buildWaves(parts);
    buildKillBook(parts);
    buildAnnouncer(parts);
    buildVictoryPanel(parts);
    buildDropPanel(parts);
    // Woken last, so that every part is in place when it picks the mission and launches.
    if (parts.director) parts.director->object().setActive(true);
}

}  // namespace battle_royale_scene

ENGINE_SCENE(BattleRoyale, MatchPart,
             "the battle royale on a grey-box island: the safe zone, bot waves with their names, the kill book, "
             "the revive and victory panels") {
    battle_royale_scene::buildScene();
}
