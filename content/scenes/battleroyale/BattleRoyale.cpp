// The battle royale's gameplay scene "BattleRoyale": a grey-box island of 320 x 320 m (a harbour
// village, a farm, a hill fort, scattered rocks and walls) with colliders and a navigation mesh;
// the first-person player with the HUD, its touch controls and kill feed; the safe zone ("Island"
// table), the wave director playing the island's missions with bots that carry their generated
// names; the kill book, the announcer, the revive panel after the player's death and the victory
// panel at the level end. The player drops in (ride, dive, glider, landing) and takes over at the
// landing spot, where the drop panel closes, which starts the zone and shows the offer panel;
// ground loot lies about the island and supply planes drop weapon crates.
#include "content/scenes/battleroyale/BattleRoyaleScene.h"
#include "content/scenes/battleroyale/br_drop_parts.h"
#include "content/scenes/battleroyale/br_zone_parts.h"
#include "content/scenes/greybox.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "content/scenes/match/touch_rig.h"
#include "content/scenes/menu/armoury_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "content/templates/HudHub.h"
#include "content/templates/RankUpPanel.h"
#include "content/templates/ui_build.h"
#include "enemies/WanderRegion.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/Character3dGM.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/BRPoolIdentifier.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/EnableAdOfferPanel.h"
#include "modes/battleroyale/EnemyWave.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/battleroyale/WinPanelBR.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/PlayerNamesUtility.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"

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
    // Goes back through the intro scene and does not reload this one directly.
    void PlayAgain() { engine::Scenes::load("BattleRoyaleIntroScene"); }
};
// The buttons bind these methods by their names as strings, so a method renamed here must be
// renamed in the bind calls too.
ENGINE_METHODS(BRMenuExit, GoToMainMenue, PlayAgain)

// Once every part of the scene is awake: marks the match hub (the one the scene keeps is the
// last to wake) as the battle royale's, so the player's death runs no killer camera and no
// respawn, gives the victory panel the mission the director picked, and starts the per-match
// record afresh (kills, deaths, head shots and streaks an earlier match of the run left in it).
class BRSceneLinks : public engine::Behaviour {
    ENGINE_COMPONENT(BRSceneLinks, engine::Behaviour)

public:
    // Both references are filled by buildScene and may stay empty, for example when no player
    // could be built; onStart then skips the mission.
    engine::Ref<EnemyWaveController> director;
    engine::Ref<WinPanelBR> victory;

protected:
    void onStart() override {
        if (GameManagerController* hub = GameManagerController::instance.get()) hub->isBR = true;
        else engine::logError(object().path() + ": no match hub; the player's death would run the respawn");
        // Read in onStart because the director picks its mission as it wakes, which buildScene
        // leaves to its very last step; copied any earlier, the mission would not be there yet.
        if (director && victory) victory->MissionFile = director->selectedLevel;
        if (MultiplayerPlayersLobby* record = MultiplayerPlayersLobby::Shared().get()) {
            // This is the shared record that the victory panel and its streak list also read, so
            // whatever is left in it would show up in this match's results.
            record->ResetAll();
            record->PlayerStreaks.clear();
        }
    }
};

namespace {

const Vector3 brPlayerStart{0.0f, match::playerSpawnHeight, -20.0f};

// Looks the clips up by name and keeps their order. A name that isn't found is dropped, so the
// list can be shorter than the names given, or empty, but holds no empty clip.
std::vector<engine::AudioClip> brClips(std::initializer_list<const char*> names) {
    std::vector<engine::AudioClip> clips;
    for (const char* name : names)
        if (engine::AudioClip clip = engine::AudioClip::find(name)) clips.push_back(clip);
    return clips;
}

void brBoundary(SceneObject& root) {
    const float h = islandHalf;
    const Vector3 c[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    // Each wall joins one corner to the next, and the modulo closes the ring: the fourth runs from
    // corner 3 at (-h, h) back to corner 0 at (-h, -h).
    for (int i = 0; i < 4; ++i) wall(root, "Shore Wall " + std::to_string(i + 1), c[i], c[(i + 1) % 4], 2.5f, 0.8f, "Stone");
}

void brHarbourVillage(SceneObject& root) {
    // All of the village is placed relative to this point. The "Harbour" wander region in
    // buildWaves repeats the same coordinates, so the two have to move together.
    const Vector3 o{-70.0f, 0.0f, -80.0f};
    ground(root, "Harbour Quay", o + Vector3{0, 0.05f, -30.0f}, 90.0f, 14.0f, "Street");
    int n = 0;
    // The houses stand 18 m apart. The exact float comparison below is sound because x takes its
    // values straight from this list, so just the third house gets roof stairs.
    for (float x : {-30.0f, -12.0f, 6.0f, 24.0f})
        house(root, {.name = "Harbour House " + std::to_string(++n), .centre = o + Vector3{x, 0, 0}, .door = Side::South,
                     .roofStairs = x == 6.0f});
    house(root, {.name = "Harbour Warehouse", .centre = o + Vector3{0, 0, 22}, .width = 24.0f, .depth = 12.0f,
                 .height = 6.0f, .door = Side::East, .ladder = true});
    block(root, "Harbour Crates", o + Vector3{-20, 0.6f, -18}, {2.4f, 1.2f, 1.2f}, "Wood");
    block(root, "Harbour Container", o + Vector3{14, 1.3f, -22}, {6.0f, 2.6f, 2.4f}, "Metal", 10.0f);
}

void brFarm(SceneObject& root) {
    // The farm's origin, repeated by the "Farm" region in buildWaves.
    const Vector3 o{80.0f, 0.0f, -60.0f};
    ground(root, "Farm Field", o + Vector3{0, 0.05f, 0}, 60.0f, 50.0f, "Grass");
    house(root, {.name = "Farm House", .centre = o + Vector3{-14, 0, 10}, .width = 12.0f, .depth = 10.0f, .door = Side::South});
    house(root, {.name = "Farm Barn", .centre = o + Vector3{12, 0, 12}, .width = 16.0f, .depth = 12.0f, .height = 6.0f,
                 .door = Side::West});
    wall(root, "Farm Fence South", o + Vector3{-28, 0, -22}, o + Vector3{28, 0, -22}, 1.1f, 0.2f, "Wood");
    // The bales land at x offsets -12, -4, 4 and 12, turned by 0, 15, 30 and 45 degrees.
    for (int i = 0; i < 4; ++i)
        block(root, "Hay Bale " + std::to_string(i + 1), o + Vector3{-12.0f + 8.0f * static_cast<float>(i), 0.6f, -8},
              {1.6f, 1.2f, 1.2f}, "Sand", 15.0f * static_cast<float>(i));
}

void brHillFort(SceneObject& root) {
    const Vector3 o{10.0f, 0.0f, 80.0f};
    // The ramp climbs 3 m over 16 m and ends at z -18, which is the south edge of the 36 m mound,
    // at the height of its top. Changing the mound's size or height means moving this end as well,
    // or a step or gap opens.
    ramp(root, "Fort Ramp", o + Vector3{0, 0, -34}, o + Vector3{0, 3, -18}, 8.0f, "Stone");
    block(root, "Fort Mound", o + Vector3{0, 1.5f, 0}, {36.0f, 3.0f, 36.0f}, "Stone");
    // The mound is 3 m high and centred at 1.5, so its top is at 3; the walls and the tower stand
    // on it. The south side has no wall, which leaves the way up from the ramp open.
    const float top = 3.0f;
    wall(root, "Fort Wall North", o + Vector3{-16, top, 16}, o + Vector3{16, top, 16}, 2.0f, 0.6f, "Wall");
    wall(root, "Fort Wall West", o + Vector3{-16, top, -16}, o + Vector3{-16, top, 16}, 2.0f, 0.6f, "Wall");
    wall(root, "Fort Wall East", o + Vector3{16, top, -16}, o + Vector3{16, top, 16}, 2.0f, 0.6f, "Wall");
    column(root, "Fort Tower", o + Vector3{-10, top, 10}, 2.0f, 6.0f, "Stone");
}

// Rocks are placed by their middle, so y = 1 rests a rock 2 m high on the ground.
void brScatter(SceneObject& root) {
    int n = 0;
    for (const Vector3 at : {Vector3{-20, 1, 10}, Vector3{30, 1, 20}, Vector3{-60, 1, 30}, Vector3{60, 1, 60},
                             Vector3{-100, 1, 70}, Vector3{110, 1, 100}, Vector3{-120, 1, -10}, Vector3{40, 1, -120},
                             Vector3{-30, 1, -40}, Vector3{120, 1, 10}})
    {
        ++n;
        // The number also sets the turn, so that the rocks don't all face one way: rock 3 is
        // turned by 75 degrees.
        block(root, "Rock " + std::to_string(n), at, {4.0f, 2.0f, 3.0f}, "Stone", 25.0f * static_cast<float>(n));
    }
    // Restarted so that the walls are numbered from 1 and don't carry on from the rocks.
    n = 0;
    for (const auto& [a, b] : {std::pair{Vector3{-10, 0, -5}, Vector3{-4, 0, -5}}, std::pair{Vector3{8, 0, 6}, Vector3{14, 0, 6}},
                               std::pair{Vector3{-50, 0, 100}, Vector3{-40, 0, 100}},
                               std::pair{Vector3{90, 0, 120}, Vector3{100, 0, 126}}})
        wall(root, "Low Wall " + std::to_string(++n), a, b, 1.2f, 0.4f, "Sandbag");
}

// A screen canvas laid out for 1920 x 1080 like the HUD, scaled by the screen's height.
Ref<SceneObject> brCanvas(const char* name, int order, bool takesTouches) {
    Ref<SceneObject> canvas = SceneObject::create(name);
    canvas->add<engine::Canvas>().sortingOrder = order;
    canvas->add<engine::UiRect>();
    auto& scaler = canvas->add<engine::UiScaler>();
    scaler.mode = engine::UiScaler::Mode::ScaleWithScreenSize;
    scaler.reference = {1920.0f, 1080.0f};
    scaler.match = 1.0f;
    // A canvas without the receiver is for display; anything with buttons belongs on one that has
    // it.
    if (takesTouches) canvas->add<engine::PointerReceiver>();
    return canvas;
}

// Builds a centred panel with its title 70 units below the top edge: a height of 500 puts the
// title at y = 180, a height of 300 at y = 80. The panel comes back inactive, so the caller can go
// on filling it before it is shown.
Ref<SceneObject> brPanel(SceneObject& canvas, const char* name, engine::Vector2 size, engine::Color colour, const char* title) {
    Ref<SceneObject> panel = content_ui::widget(canvas, name, {0, 0}, size);
    panel->add<engine::Image>().color = colour;
    content_ui::label(*panel, "Title", {0, size.y * 0.5f - 70.0f}, {size.x - 40.0f, 90.0f}, 56, title);
    panel->setActive(false);
    return panel;
}

// The 3D victory scene, off the island's south shore: a podium under a spot light with the
// player's figure on it, and its own camera over the match view.
Ref<SceneObject> brFinalWinScene(Ref<engine::Transform>& camera) {
    Ref<SceneObject> scene = SceneObject::create("FinalWinScene");
    // 80 m beyond the shore wall, so the podium stands clear of the island's ground and buildings.
    scene->transform().setPosition({0.0f, 0.0f, -islandHalf - 80.0f});
    greybox::look(*scene, "Cylinder", {3.0f, 0.4f, 3.0f}, "BRPodium", {0.75f, 0.62f, 0.2f, 1}, {0, 0.4f, 0});
    // One figure per skin of the armoury; the worn one shows.
    auto& bodies = scene->add<Character3dGM>();
    float hue = 0.0f;
    for (const char* name : armoury_menu::listedSkins()) {
        auto skin = engine::AssetRef<SkinsAssetFile>::load(name);
        // A skin whose asset can't be loaded gets no figure, and it can't become the default
        // either: that is the first skin that did load.
        if (!skin) continue;
        Ref<SceneObject> body = SceneObject::create(std::string("Skin ") + name, *scene);
        greybox::look(*body, "Capsule", {0.8f, 1.0f, 0.8f}, "BRWinnerFigure", {0.25f + hue, 0.35f, 0.3f, 1}, {0, 1.8f, 0});
        // All figures share one spot on the podium, so they start hidden and Character3dGM has to
        // show the one that is worn.
        body->setActive(false);
        bodies.AllCharacterSkins.push_back({skin, body});
        if (!bodies.DefaultSkin) bodies.DefaultSkin = skin;
        hue += 0.15f;
    }
    Ref<SceneObject> cameraObject = SceneObject::create("FinalWinCamera", *scene);
    cameraObject->transform().setLocalPosition({0.0f, 2.2f, 6.0f});
    // The camera stands 6 m along z from the podium, so it is turned by 180 degrees to look back
    // at it, and tipped 8 degrees downwards.
    cameraObject->transform().setLocalRotation(engine::Quaternion::fromEuler(8.0f, 180.0f, 0.0f));
    auto& lens = cameraObject->add<engine::Camera>();
    lens.depth = 20.0f;
    lens.fieldOfView = 45.0f;
    camera = cameraObject->transform();
    // Hidden until the victory needs it; an active camera at this depth would draw over the match.
    scene->setActive(false);
    return scene;
}

// A stage or text block of the victory panel, wrapped in a group so that it can be treated as a
// whole. The groups cover large parts of the screen, so they let the pointer through to the
// buttons.
engine::UiGroup& brGroup(SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
    Ref<SceneObject> o = content_ui::widget(parent, name, pos, size);
    auto& group = o->add<engine::UiGroup>();
    group.blocksPointer = false;
    return group;
}

// A picture for show, which doesn't catch the pointer: several of them fill large areas and would
// otherwise take presses meant for a button. The returned component belongs to the new object
// under the parent.
engine::Image& brImage(SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                       engine::Color colour, const char* sprite = "") {
    Ref<SceneObject> o = content_ui::widget(parent, name, pos, size);
    auto& image = o->add<engine::Image>();
    image.color = colour;
    image.sprite = sprite;
    image.catchesPointer = false;
    return image;
}

// The streak list of the breakdown: one entry per streak of the match.
Ref<InGameStreaksReward> brStreakList(SceneObject& parent) {
    Ref<SceneObject> list = content_ui::widget(parent, "StreakList", {0.0f, 330.0f}, {1200.0f, 120.0f});
    auto& layout = list->add<engine::LinearLayout>();
    layout.vertical = false;
    layout.spacing = 16.0f;
    layout.alignment = engine::ChildAlign::MiddleCenter;
    auto& streaks = list->add<InGameStreaksReward>();
    streaks.Lobby = MultiplayerPlayersLobby::Shared();
    // If the template isn't registered, the prefab stays unset and the rest of the list is still
    // built.
    if (SceneObject* entry = engine::Templates::get("ResultStreakEntry")) streaks.StreaksPrefab = *entry;
    streaks.AllStreakSprites = {"StreakBadgeBronze", "StreakBadgeSilver", "StreakBadgeGold", "StreakBadgeFlame"};
    // The list object is its own container, so the entries become its children and the row layout
    // above spaces them.
    streaks.ContainerRoot = list;
    list->setActive(false);
    return streaks;
}

// A final figure: its caption over its value, which keeps "-" until the panel writes it.
Ref<engine::Text> brFigure(SceneObject& parent, const char* name, const char* caption, float x) {
    Ref<SceneObject> box = content_ui::widget(parent, name, {x, -300.0f}, {260.0f, 150.0f});
    box->add<engine::Image>().color = {0.05f, 0.06f, 0.1f, 0.85f};
    content_ui::label(*box, "Caption", {0, 40}, {240, 50}, 28, caption);
    return content_ui::label(*box, "Value", {0, -25}, {240, 70}, 48, "-");
}

}  // namespace

void buildIsland() {
    Ref<SceneObject> root = staticRoot("Island");
    // The side is twice islandHalf, so the ground ends where the shore walls stand. Both follow
    // from the one constant and stay matched when the island is resized.
    ground(*root, "Island Ground", {}, islandHalf * 2.0f, islandHalf * 2.0f, "Sand");
    brBoundary(*root);
    brHarbourVillage(*root);
    brFarm(*root);
    brHillFort(*root);
    brScatter(*root);
    sun(50.0f, 30.0f);
}

// Fills playerObject and player for the later steps. If either is missing the scene still gets
// built, but the zone, the waves and the drop-in depend on parts.player and are left out.
void placePlayerStart(Parts& parts) {
    Ref<SceneObject> start = point(*SceneObject::create("SpawnPoints"), "DefaultSpawn", brPlayerStart);
    parts.playerObject = match::buildPlayer(start->transform(), false);
    match::buildServices(parts.playerObject, false);
    if (!parts.playerObject) return;
    parts.player = parts.playerObject->find<FPSPlayer>();
}

void buildHud(Parts& parts) {
    if (Ref<SceneObject> hud = engine::create("PlayerCoreHud")) {
        if (engine::Transform* touch = hud->transform().find("TouchControls")) match::addFpsTouchControls(touch->object());
        // The controls list collects what belongs to live play. buildZone adds to it and
        // buildVictoryPanel hands it over, so anything added after that would not reach the panel.
        parts.controls.push_back(hud);
    }
    // Shown only, so touches reach the controls; the panels' canvas above takes them.
    parts.hudCanvas = brCanvas("BRHud", 5, false);
    // The higher order puts the panels over the HUD, which sorts at 5.
    parts.canvas = brCanvas("BRScreens", 20, true);
}

// Needs the player and the HUD canvas, so it comes after placePlayerStart and buildHud. It also
// fills the remaining and eliminated texts, which buildWaves passes to the director.
void buildZone(Parts& parts) {
    if (!parts.player || !parts.hudCanvas) return;
    Ref<BRZoneHUDUI> hud = br_zone_parts::buildZoneHud(*parts.hudCanvas, parts.remaining, parts.eliminated);
    Ref<BRZoneMinimapUI> minimap = br_zone_parts::buildZoneMinimap(*parts.hudCanvas, parts.player->transform(), 0.9f);
    // No automatic start is set here as the demo does: in this scene the zone waits for the drop
    // panel to close.
    parts.zone = br_zone_parts::buildZone("Island", parts.player->transform(), hud, minimap);
    parts.controls.push_back(parts.hudCanvas);
}

// Builds the bot and wave templates, then the director that uses them. Both the wave template and
// the director are set inactive before their components are added, so neither wakes with half its
// fields set.
void buildWaves(Parts& parts) {
    if (!parts.player) return;
    Ref<SceneObject> bot = br_zone_parts::buildBotTemplate();
    // Added to the template, so the bots made from it carry the kill voices too.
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
    // The bots land on these points and walk from them: the island's patrol points.
    Ref<SceneObject> points = SceneObject::create("IslandPatrol");
    int n = 0;
    // The steps give -130, -78, -26, 26, 78 and 130 on each axis, so 36 points. These are whole
    // numbers that floats hold exactly, so the last step meets the limit and isn't lost to
    // rounding.
    for (float x = -130.0f; x <= 130.0f; x += 52.0f)
        for (float z = -130.0f; z <= 130.0f; z += 52.0f)
            wave.enemySpawnPoints.push_back(point(*points, "BotSpawn " + std::to_string(++n), {x, 0.0f, z})->transform());

    Ref<SceneObject> directorObject = SceneObject::create("EnemyWaveController");
    // Still inactive when this function returns: buildScene switches it on once the other parts
    // exist.
    directorObject->setActive(false);
    auto& director = directorObject->add<EnemyWaveController>();
    director.Player = parts.player;
    director.playerRank = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    director.MenuStatsController = MenueSelectionStats::Shared();
    // These are candidates; the director settles on one, which BRSceneLinks then passes to the
    // victory panel.
    for (const char* mission : {"IslandMission1", "IslandMission2", "IslandMission3"})
        director.AllLevels.push_back(engine::AssetRef<SideKillMissionsAssetFile>::load(mission));
    director.enemyWavePreset = wave;
    director.EnemiesRemain = parts.remaining;
    director.EliminatedEnemies = parts.eliminated;
    director.LastSquadSfx = engine::AudioClip::find("BRLastSquad");
    director.maxActiveEnemies = 6;
    // The regions lie on the centres of the three places built above. The fort's is at height 3
    // because its ground is the top of the mound.
    for (const auto& [name, at] : {std::pair{"Harbour", Vector3{-70, 0, -80}}, std::pair{"Farm", Vector3{80, 0, -60}},
                                   std::pair{"HillFort", Vector3{10, 3, 80}}}) {
        auto& region = SceneObject::create(std::string("Region ") + name)->add<WanderRegion>();
        region.transform().setPosition(at);
        region.radius = 20.0f;
        director.AllWanderRegions.push_back(region);
    }
    parts.director = director;
}

// Creates the kill book and, when there is a canvas, the revive panel that it opens and closes.
// The player's death event calls ShowRevivePanel with true, and the menu button calls it with
// false.
void buildKillBook(Parts& parts) {
    SceneObject::create("PlayerNamesUtility")->add<PlayerNamesUtility>();
    Ref<SceneObject> bookObject = SceneObject::create("BRManagerController");
    auto& book = bookObject->add<BRManagerController>();
    // Stored before the canvas check, so the record is known to the other parts even when no panel
    // can be built.
    parts.killBook = book;
    if (!parts.canvas) return;
    parts.revivePanel = brPanel(*parts.canvas, "RevivePanel", {900, 500}, {0.12f, 0.02f, 0.02f, 0.9f}, "You were eliminated");
    book.RevivePanel = parts.revivePanel;
    engine::Button& exit = menu_kit::menuButton(*parts.revivePanel, "MenuButton", {0, -140}, {360, 100}, "Main Menu");
    // The button has two handlers: this one loads the menu scene, the next closes the panel
    // through the kill book.
    exit.onClick.bind(exit.object().add<BRMenuExit>(), "GoToMainMenue");
    exit.onClick.bind(book, "ShowRevivePanel", engine::Value(false));
    if (parts.player) parts.player->onPlayerDeathEvents.bind(book, "ShowRevivePanel", engine::Value(true));
}

void buildAnnouncer(Parts&) {
    Ref<SceneObject> o = SceneObject::create("BRAnnouncer");
    auto& source = o->add<engine::AudioSource>();
    // Without this the source could sound as soon as the scene wakes, before the announcer has
    // chosen a line.
    source.playOnEnable = false;
    auto& announcer = o->add<BRAnnouncer>();
    announcer.RandomAnnouncersSfx = brClips({"BRAnnouncerLine1", "BRAnnouncerLine2"});
}

// Builds the whole victory sequence under one inactive root and stores each part in WinPanelBR,
// which plays them as stages. It takes the director, the kill book and the controls list from
// parts, so it has to run after the steps that fill them.
void buildVictoryPanel(Parts& parts) {
    if (!parts.canvas) return;
    using content_ui::label;
    using content_ui::widget;
    Ref<SceneObject> panel = widget(*parts.canvas, "WinPanel", {0, 0}, {1920, 1080});
    // Switched off before WinPanelBR is added, so the component can't wake while its fields are
    // still empty.
    panel->setActive(false);
    parts.victoryPanel = panel;
    // The director opens this panel at the level's end; with no director the panel is built but
    // nothing here would open it.
    if (parts.director) parts.director->WinPanel = panel;
    auto& win = panel->add<WinPanelBR>();
    win.Playerwallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    win.Rank_Profiles = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    win.BrRecordManagerController = parts.killBook;
    win.Lobby = MultiplayerPlayersLobby::Shared();
    win.AllPlayerControls = parts.controls;

    // The first stage: dark background, flash, shine and the win message.
    engine::UiGroup& bg = brGroup(*panel, "MainRootBg", {0, 0}, {1920, 1080});
    bg.object().add<engine::Image>().color = {0.02f, 0.02f, 0.05f, 0.85f};
    win.MainRootBg = bg;
    win.ShineCircle = brImage(bg.object(), "ShineCircle", {0, 60}, {700, 700}, {1, 0.9f, 0.5f, 0.35f}, "ShineCircle");
    win.InitialFlash = brImage(bg.object(), "InitialFlash", {0, 60}, {900, 300}, {1, 1, 1, 1});
    win.WinMessage = brImage(bg.object(), "WinMessage", {0, 60}, {900, 220}, {0.9f, 0.7f, 0.1f, 1}, "WinMessage");
    label(win.WinMessage->object(), "Text", {0, 0}, {880, 200}, 96, "WINNER!");
    // Same place and size as the win message and created after it, so the white flash covers the
    // message exactly.
    engine::UiGroup& messageFlash = brGroup(bg.object(), "WinMessageFlash", {0, 60}, {900, 220});
    messageFlash.object().add<engine::Image>().color = {1, 1, 1, 0.8f};
    win.WinMessageFlash = messageFlash;

    // The second stage: its background, a streak of light and the two title lines.
    engine::UiGroup& bg2 = brGroup(*panel, "MainRootBgSeq2", {0, 0}, {1920, 1080});
    bg2.object().add<engine::Image>().color = {0.03f, 0.05f, 0.1f, 0.9f};
    // The later stages start hidden. The first background stays active under the hidden root, so
    // it is there as soon as the panel opens.
    bg2.object().setActive(false);
    win.MainRootBgSeq2 = bg2;
    win.InitialFlash2 = brImage(bg2.object(), "InitialFlash2", {0, 120}, {600, 12}, {1, 1, 1, 1});
    engine::UiGroup& top = brGroup(bg2.object(), "TopTxt", {0, 200}, {1200, 110});
    label(top.object(), "Text", {0, 0}, {1200, 100}, 72, "VICTORY ROYALE");
    win.TopTxt = top;
    engine::UiGroup& bottom = brGroup(bg2.object(), "BottomTxt", {0, 80}, {1200, 80});
    label(bottom.object(), "Text", {0, 0}, {1200, 70}, 40, "The last one standing");
    win.BottomTxt = bottom;

    // The shared end-of-match panels: XP breakdown with the streak list, rank-up, unlocks, reward.
    Ref<SceneObject> statsHolder = widget(*panel, "GeneralStatsHolder", {0, -40}, {1920, 1000});
    statsHolder->setActive(false);
    win.GeneralStatsPanel = statsHolder;
    // Must come before the rank-up panel is linked below, because that link is written into this
    // breakdown.
    win.PlayerMatchGeneralStats = hud_content::buildXpBreakdown(*statsHolder);
    win.StreaksReward = brStreakList(*statsHolder);
    // Hangs on the panel itself and not on the stats holder, so the rank-up can be shown with the
    // breakdown hidden.
    Ref<SceneObject> rankUp = SceneObject::create("RankUpPanel", *panel);
    rankup_content::buildRankUpPanel(*rankUp);
    if (auto* shift = rankUp->find<RankShiftcontroller>()) win.PlayerMatchGeneralStats->RanksDisplayController = *shift;
    win.RankShiftingPanel = rankUp;
    Ref<SceneObject> unlocks = brPanel(*panel, "UnlockPreviewItemsPanel", {900, 500}, {0.05f, 0.1f, 0.2f, 0.95f}, "Unlocked");
    // The button just hides its own panel. No other handler is bound here, so a step that should
    // follow has to go by the panel's active state.
    menu_kit::menuButton(*unlocks, "ContinueButton", {0, -160}, {300, 90}, "Continue")
        .onClick.bind(*unlocks, "setActive", engine::Value(false));
    win.UnlockPreviewItemsPanel = unlocks;
    Ref<SceneObject> reward = brPanel(*panel, "RewardPanel", {900, 500}, {0.04f, 0.08f, 0.05f, 0.95f}, "MATCH REWARD");
    label(*reward, "Line", {0, 20}, {800, 80}, 40, "Coins for every elimination and the match");
    // Claim closes the panel in the same way; this handler pays out no coins.
    menu_kit::menuButton(*reward, "ClaimButton", {0, -160}, {300, 90}, "Claim")
        .onClick.bind(*reward, "setActive", engine::Value(false));
    win.RewardPanel = reward;

    // The final scene: the 3D victory, the rank, the coins and four figures, then the buttons.
    win.FinalWinScene = brFinalWinScene(win.FinalWinCamera);
    win.CharacterGM = win.FinalWinScene->find<Character3dGM>();
    engine::UiGroup& finalCanvas = brGroup(*panel, "FinalCanvas", {0, 0}, {1920, 1080});
    finalCanvas.object().setActive(false);
    win.FinalCanvas = finalCanvas;
    SceneObject& fc = finalCanvas.object();
    win.CurrentRankImg = brImage(fc, "CurrentRankImg", {-760, 400}, {120, 120}, {1, 1, 1, 1});
    // This text and the reward below hold starting values that stand until the panel writes the
    // real ones.
    win.CurrentRank = label(fc, "CurrentRank", {-640, 400}, {120, 80}, 56, "1");
    win.PlayerImg = brImage(fc, "PlayerImg", {-700, 40}, {300, 400}, {1, 1, 1, 1});
    widget(fc, "CoinIcon", {560, 400}, {70, 70})->add<engine::Image>().sprite = "Coin";
    win.RewardTxt = label(fc, "RewardTxt", {720, 400}, {240, 80}, 52, "+0");
    win.Kills = brFigure(fc, "KillsBox", "Kills", -450);
    win.Damaged = brFigure(fc, "DamagedBox", "Damage", -150);
    win.Survived = brFigure(fc, "SurvivedBox", "Survived (min)", 150);
    win.Support = brFigure(fc, "SupportBox", "Support", 450);
    // A child of the panel and not of the final canvas, so the buttons can appear later than the
    // figures.
    Ref<SceneObject> buttons = widget(*panel, "ButtonsPanel", {0, -460}, {1200, 120});
    buttons->setActive(false);
    // One component serves both buttons, each bound to a different method of it.
    auto& exit = buttons->add<BRMenuExit>();
    menu_kit::menuButton(*buttons, "HomeButton", {-220, 0}, {360, 100}, "Home").onClick.bind(exit, "GoToMainMenue");
    menu_kit::menuButton(*buttons, "PlayAgainButton", {220, 0}, {360, 100}, "Play again").onClick.bind(exit, "PlayAgain");
    win.ButtonsPanel = buttons;
}

// Builds the offer and the drop panel, and gives the first to the second. The drop panel is left
// active, unlike those from brPanel, because its closing is what sets the match going.
void buildDropPanel(Parts& parts) {
    if (!parts.canvas) return;
    // Placed on the canvas beside the drop panel; as its child it would vanish together with it.
    Ref<SceneObject> offer = brPanel(*parts.canvas, "AdOfferPanel", {700, 300}, {0.05f, 0.2f, 0.3f, 0.85f}, "Zone is live");
    menu_kit::menuButton(*offer, "CloseButton", {0, -80}, {240, 80}, "OK").onClick.bind(*offer, "setActive", engine::Value(false));
    parts.dropPanel = content_ui::widget(*parts.canvas, "DropPanel", {0, 300}, {700, 120});
    parts.dropPanel->add<engine::Image>().color = {0, 0, 0, 0.5f};
    content_ui::label(*parts.dropPanel, "Title", {0, 0}, {680, 100}, 48, "Get ready");
    parts.dropPanel->add<EnableAdOfferPanel>().adOfferPanel = offer;
}

// Runs the steps in the order their data needs, with parts carrying what each has made to the
// next. A step that lacks something it needs returns early, so one missing template leaves a
// smaller scene and doesn't stop the build.
void buildScene() {
    Parts parts;
    buildIsland();
    placePlayerStart(parts);
    buildHud(parts);
    buildZone(parts);
    buildDropPanel(parts);
    // The drop-in is handed the drop panel, so buildDropPanel has to come first; it makes the
    // panel whenever the canvas exists, which this condition checks.
    if (parts.player && parts.canvas) br_drop_parts::buildIslandDropIn(*parts.canvas, *parts.player, parts.dropPanel.get(), islandHalf);
    buildWaves(parts);
    buildKillBook(parts);
    buildAnnouncer(parts);
    buildVictoryPanel(parts);
    auto& links = SceneObject::create("BRSceneLinks")->add<BRSceneLinks>();
    links.director = parts.director;
    // The component is found on the panel's root although the panel is still inactive.
    if (parts.victoryPanel) links.victory = parts.victoryPanel->find<WinPanelBR>();
    // Woken last, so that every part is in place when it picks the mission and launches.
    if (parts.director) parts.director->object().setActive(true);
}

}  // namespace battle_royale_scene

ENGINE_SCENE(BattleRoyale, MatchPart,
             "the battle royale on a grey-box island: the drop-in, loot and air drops, the safe zone, bot waves with their names, the kill book, "
             "the revive and victory panels") {
    battle_royale_scene::buildScene();
}
