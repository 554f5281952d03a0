// The bot-match maps of the mode scene "MultiplayerMode", one per environment and kind of match:
// - "MultiplayerMap- MiddleEast", a team deathmatch (or, for the head hunt, the same teams with the
//   tokens their dead drop) in the walled compound of the Middle East: the player's team (four bots
//   and "you") starts outside the south gate, the enemy team (five bots) in front of the
//   headquarters; both sides walk six paths across the yard and come back on spawn points of their
//   own end of the map;
// - "MultiplayerMap- ZombieTown", a free-for-all on the zombie town's block: seven bots and the
//   player, each a side of his own, start round the ring of streets about the square, walk nine
//   rounds through the streets and the square and come back at the streets' far ends.
// The scene builds the maps of the selected level's kind of match only, so that the map controller
// keeps exactly one map on.
#include "content/scenes/botmatch/BotMatchMaps.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIMotorController.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/MWaypointGroup.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/selection/ModeFile.h"
#include "hud/feedback/HealthBar.h"
#include "hud/results/AvatarID.h"
#include "frontend/selection/LevelDataFile.h"
#include "modes/botmatch/CollectableTocken.h"
#include "modes/botmatch/IntroTDMDisPlay.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerMapController.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/PlayerNameTxt.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/DestroySelf.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"

namespace bot_match_maps {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// One side of a map: its pool's rows, its bots' look and its places (bots stand on the ground:
// every place lies at y = 0).
struct SideLayout {
    Group group;
    const char* label;         // "NPC" or "Companion", in the pool's object name
    const char* rowPrefix;     // the rows' authored names, replaced by the lobby's names
    int botRows;
    bool playerRow;            // the side holds the player's row "you"
    int factionNum;            // 1: the player's side (a free-for-all draws each bot's own side)
    engine::Color colour;
    std::vector<Vector3> intro;
    std::vector<Vector3> spawns;
    std::vector<std::vector<Vector3>> paths;
    std::vector<std::string> rowNames = {};  // authored names of the bot rows, before the numbered ones
    bool companions = true;                   // the side fights with the player (the kill feed's colour)
    bool faceMiddle = false;                  // its places face the map's middle, not the side's way
};

// The kind of match a map plays, and what that kind needs of its pools.
struct MapPlay {
    MultiplayerModeType mode = MultiplayerModeType::TeamDeathMatch;
    bool poolablePlayers = false;  // each participant keeps his bot (its kills are credited by object)
    int targetDeaths = 20;         // the side's deaths (team deathmatch) or anybody's kills (free-for-all)
};

// A bot of one side: "TestSoldier" (agent, animator, hit points, weapon brain, body parts,
// ragdoll, HUD health bar) with the pool's marks and avatar `avatarID`, its motor off until the pool releases it, its
// intro name plate, the name label on its health bar and its side's colour.
Ref<SceneObject> botTemplate(SceneObject& parent, const std::string& name, const SideLayout& side,
                             const std::string& avatarID) {
    Ref<SceneObject> bot = engine::create("TestSoldier", Vector3{0, -50, 0}, engine::Quaternion::identity(),
                                          &parent.transform());
    if (!bot) return {};
    bot->setActive(false);
    bot->setName(name);
    AIMotorController& motor = *bot->find<AIMotorController>();
    motor.factionNum = side.factionNum;
    motor.setEnabled(false);

    Ref<SceneObject> plate = SceneObject::create("IntroNamePlate", *bot);
    plate->transform().setLocalPosition({0, 2.5f, 0});
    plate->setActive(false);
    auto& plateText = plate->add<engine::Text3D>();
    plateText.color = side.colour;
    plateText.size = 0.4f;
    plate->add<IntroTDMDisPlay>().textMesh = plateText;
    motor.IntroDisplay = plate;

    auto& identifier = bot->add<MultiplayerPoolIdentifier>();
    identifier.isCompanion = side.companions;
    bot->add<AvatarID>().avatarID = avatarID;
    auto& bar = bot->add<HealthBar>();
    if (engine::Transform* indicator = bot->transform().find("HealthMarker/HealthIndicator")) {
        bar.HealthbarPrefab = indicator->object().find<engine::UiRect>();
        auto& label = indicator->object().add<PlayerNameTxt>();
        Ref<SceneObject> nameObj = SceneObject::create("PlayerName", indicator->object());
        auto& nameRect = nameObj->add<engine::UiRect>();
        nameRect.pos = {0, 24};
        nameRect.grow = {160, 24};
        auto& nameText = nameObj->add<engine::Text>();
        nameText.alignment = engine::TextAlign::MiddleCenter;
        nameText.color = side.colour;
        label.playerNameTxt = nameText;
        Ref<SceneObject> rankObj = SceneObject::create("PlayerRank", indicator->object());
        auto& rankRect = rankObj->add<engine::UiRect>();
        rankRect.pos = {-96, 24};
        rankRect.grow = {32, 24};
        label.playerRank = rankObj->add<engine::Text>();
    }
    identifier.healthBarComponent = bar;

    if (engine::Transform* look = bot->transform().find("Look")) {
        // Each look a shade darker than the one before.
        const float shade = 1.0f - 0.15f * static_cast<float>(std::stoi(avatarID) - 1);
        const engine::Color body{side.colour.r * shade, side.colour.g * shade, side.colour.b * shade, 1.0f};
        const char* kind = side.factionNum == 1 ? "BotCompanionBody" : side.factionNum == 2 ? "BotEnemyBody" : "BotRivalBody";
        const std::string material = std::string(kind) + avatarID;
        if (auto* renderer = look->object().find<engine::Renderer>())
            renderer->setMaterial(greybox::material(material.c_str(), body));
        bot->add<AllSelectableRigsNPC>().AllRigs = {look->object()};
    }
    return bot;
}

Ref<engine::Transform> place(SceneObject& parent, const std::string& name, Vector3 at, float yaw, bool spawnMark) {
    Ref<SceneObject> p = level_kit::point(parent, name, at, yaw);
    if (spawnMark) p->add<SpawnPoint>();
    return p->transform();
}

// The way a place at `at` faces: `facing` degrees, or towards the map's middle when the side
// faces it.
float placeYaw(const SideLayout& side, Vector3 at, float facing) {
    if (!side.faceMiddle || (at.x == 0.0f && at.z == 0.0f)) return facing;
    return std::atan2(-at.x, -at.z) * 57.29578f;
}

// The head-hunt token a death of this side drops: a small sphere with a trigger on
// the "Ignore Raycast" layer (bullets pass it; bots' body parts and the player touch it), gone
// after 20 s (long enough for the bots walking their paths to pass it), with a short burst where
// it is taken.
Ref<engine::Transform> tokenTemplate(SceneObject& pool, int releasedFaction, engine::Color colour) {
    constexpr int tokenLayer = 2;
    Ref<SceneObject> o = SceneObject::create("HeadHuntToken", pool);
    o->setActive(false);
    o->setLayer(tokenLayer);
    auto& trigger = o->add<engine::SphereCollider>();
    trigger.setRadius(1.0f);
    trigger.setTrigger(true);
    auto& token = o->add<CollectableTocken>();
    token.ReleasedFaction = releasedFaction;
    token.IgnorePlayer = false;  // the player takes the other side's tokens for his team
    token.StayTime = 20.0f;
    const std::string material = std::string("HeadHuntToken") + std::to_string(releasedFaction);
    greybox::look(*o, "Sphere", {0.45f, 0.45f, 0.45f}, material.c_str(), colour)->setLayer(tokenLayer);

    Ref<SceneObject> effect = SceneObject::create("TokenPickEffect", pool);
    effect->setActive(false);
    auto& burst = effect->add<engine::ParticleSystem>();
    engine::ParticleSettings& settings = burst.settings();
    settings.loop = false;
    settings.duration = 0.4f;
    settings.startLifetime = engine::constant(0.4f);
    settings.startSpeed = engine::constant(2.5f);
    settings.startSize = engine::constant(0.08f);
    settings.startColor.a = colour;
    settings.startColor.b = colour;
    settings.rateOverTime = 0.0f;
    settings.maxParticles = 16;
    settings.bursts.push_back({0.0f, 16});
    effect->add<DestroySelf>().destroyTime = 1.0f;
    token.PickEffect = effect;
    return o->transform();
}

// One side's pool under `map`, inactive until the director activates it.
MultiplayerPool& buildPool(SceneObject& map, const std::string& mapName, const SideLayout& side, const MapPlay& play,
                           float facing) {
    Ref<SceneObject> o = SceneObject::create(std::string("MultiplayerPool-") + side.label + " " + mapName, map);
    o->setActive(false);
    MultiplayerPool& pool = o->add<MultiplayerPool>();
    pool.multiplayerMode = play.mode;
    pool.poolablePlayers = play.poolablePlayers;
    pool.targetDeaths = play.targetDeaths;
    pool.groupName = side.group;
    pool.multiplayerLobby = MultiplayerPlayersLobby::Shared();
    pool.initialStream = side.botRows;
    for (int i = 0; i < side.botRows; ++i) {
        auto row = std::make_shared<PlayerBlockFFA>();
        row->playerName = static_cast<size_t>(i) < side.rowNames.size()
                              ? side.rowNames[static_cast<size_t>(i)]
                              : std::string(side.rowPrefix) + " " + std::to_string(i + 1);
        pool.playerBlocksFFA->push_back(row);
    }
    if (side.playerRow) {
        auto you = std::make_shared<PlayerBlockFFA>();
        you->playerName = "you";
        pool.playerBlocksFFA->push_back(you);
    }
    // Three looks a side, one per podium avatar of the result scene ("1" to "3").
    for (const char* avatar : {"1", "2", "3"})
        pool.sourceNPC.push_back(botTemplate(*o, std::string(side.label) + "Bot " + avatar, side, avatar));
    if (play.mode == MultiplayerModeType::HeadHunt) pool.DropableToken = tokenTemplate(*o, side.factionNum, side.colour);

    const std::string prefix = std::string(side.label) + " ";
    int n = 0;
    for (const Vector3& at : side.intro)
        pool.IntroPositions.push_back(place(*o, prefix + "Intro " + std::to_string(++n), at, placeYaw(side, at, facing), false));
    n = 0;
    for (const Vector3& at : side.spawns)
        pool.randomSpawnPonints.push_back(
            place(*o, prefix + "Spawn " + std::to_string(++n), at, placeYaw(side, at, facing), true));
    n = 0;
    for (const std::vector<Vector3>& points : side.paths) {
        const std::string pathName = prefix + "Path " + std::to_string(++n);
        Ref<SceneObject> path = SceneObject::create(pathName, *o);
        int k = 0;
        for (const Vector3& at : points) level_kit::point(*path, pathName + " " + std::to_string(++k), at);
        pool.wayPointGroups.push_back(path->add<MWaypointGroup>());
    }
    return pool;
}

// The player's respawns: on a free point of his team's end of the map, exactly, facing the enemy.
void buildPlayerPlacer(SceneObject& map, const std::vector<Vector3>& points, float facing) {
    Ref<SceneObject> o = SceneObject::create("PlayerPositinUpdater", map);
    o->setActive(false);
    auto& placer = o->add<PlayerPositinUpdater>();
    placer.useYTransform = true;
    placer.updateOnStart = false;
    const Vector3 up{0, match::playerSpawnHeight, 0};
    int n = 0;
    for (const Vector3& at : points)
        placer.randomSpawnPoints.push_back(place(*o, "Player Respawn " + std::to_string(++n), at + up, facing, true));
    // The player is the environment scene's, which is loaded before this one.
    if (FPSPlayer* player = FPSPlayer::instance.get()) {
        placer.fpsPlayer = player->transform();
        // The look sits on the main camera's parent (the player takes his own link at his start).
        SmoothMouseLook* look = player->MouseLookComponent.get();
        if (!look && player->mainCamObj)
            if (engine::SceneObject* parent = player->mainCamObj->transform().parentObject())
                look = parent->find<SmoothMouseLook>();
        if (look) placer.playeRotationControl = look->self();
    }
    o->setActive(true);
}

// The map object of `environment`, inactive: the controller wakes the map of the selected
// environment.
MultiplayerMap& mapObject(Enums::EnvironmenName environment) {
    const std::string mapName = engine::enumName(environment);
    Ref<SceneObject> o = SceneObject::create("MultiplayerMap- " + mapName);
    o->setActive(false);
    MultiplayerMap& map = o->add<MultiplayerMap>();
    map.mapName = environment;
    return map;
}

// The map lists the bots' templates, whose copies keep their pool.
void listIdentifiers(MultiplayerMap& map) {
    if (const MultiplayerPool* npc = map.NpcPool.get())
        for (const Ref<SceneObject>& t : npc->sourceNPC)
            if (t) map.npcIdentifiers.push_back(t->find<MultiplayerPoolIdentifier>());
    if (const MultiplayerPool* team = map.companionPool.get())
        for (const Ref<SceneObject>& t : team->sourceNPC)
            if (t) map.companionIdentifiers.push_back(t->find<MultiplayerPoolIdentifier>());
}

// The compound of the Middle East (origin at its centre, walls at +-30 m, the gate in the south
// wall, the headquarters at z 6 to 18), for a team deathmatch or a head hunt.
Ref<MultiplayerMap> middleEastTeamMatch(MultiplayerModeType mode) {
    const SideLayout companions{
        Group::Companion, "Companion", "Team mate", 4, true, 1, {0.25f, 0.5f, 1.0f, 1.0f},
        {{-6, 0, -36}, {-3, 0, -36}, {3, 0, -36}, {6, 0, -36}},
        {{-20, 0, -37}, {-8, 0, -38}, {8, 0, -38}, {20, 0, -37}},
        {{{0, 0, -34}, {-8, 0, -20}, {-25, 0, -2}, {-24, 0, 14}},
         {{0, 0, -34}, {8, 0, -20}, {25, 0, -2}, {24, 0, 14}},
         {{-20, 0, -36}, {0, 0, -26}, {-5, 0, 0}, {-15, 0, 24}},
         {{20, 0, -36}, {0, 0, -26}, {5, 0, -4}, {15, 0, 26}},
         {{-12, 0, -37}, {0, 0, -27}, {-15, 0, 2}, {0, 0, 24}},
         {{12, 0, -37}, {0, 0, -27}, {15, 0, 2}, {0, 0, 24}}}};
    const SideLayout enemies{
        Group::Npc, "NPC", "Enemy", 5, false, 2, {1.0f, 0.3f, 0.25f, 1.0f},
        {{-6, 0, 4.5f}, {-3, 0, 4.5f}, {0, 0, 4.5f}, {3, 0, 4.5f}, {6, 0, 4.5f}},
        {{-14, 0, 25}, {0, 0, 24}, {16, 0, 26}, {-25, 0, 10}, {25, 0, 12}},
        {{{-14, 0, 25}, {-25, 0, 0}, {-8, 0, -20}, {0, 0, -27}},
         {{16, 0, 26}, {25, 0, 0}, {8, 0, -20}, {0, 0, -27}},
         {{0, 0, 24}, {-24, 0, 14}, {-15, 0, 2}, {-5, 0, -10}},
         {{0, 0, 24}, {24, 0, 14}, {15, 0, 2}, {5, 0, -4}},
         {{-6, 0, 4.5f}, {-5, 0, 0}, {-8, 0, -20}, {0, 0, -34}},
         {{6, 0, 4.5f}, {5, 0, -4}, {8, 0, -20}, {0, 0, -34}}},
        {},
        false};

    const std::string mapName = engine::enumName(Enums::EnvironmenName::MiddleEast);
    MultiplayerMap& map = mapObject(Enums::EnvironmenName::MiddleEast);
    SceneObject& o = map.object();
    // Each participant keeps his bot: a bot's kills are credited to the row that names its object,
    // so a new copy at every relaunch would earn its row nothing after its first death.
    const MapPlay play{mode, true};
    MultiplayerPool& npc = buildPool(o, mapName, enemies, play, 180.0f);
    MultiplayerPool& team = buildPool(o, mapName, companions, play, 0.0f);
    npc.crossPool = team;
    team.crossPool = npc;
    // The player's start: the gate's spawn point of the level, facing the compound.
    team.playerPosition = place(o, "Companion Player Start", Vector3{0, match::playerSpawnHeight, -38}, 0.0f, false);
    map.NpcPool = npc;
    map.companionPool = team;
    listIdentifiers(map);
    buildPlayerPlacer(o, {{-20, 0, -38}, {0, 0, -40}, {20, 0, -38}}, 0.0f);
    return map.self();
}

// The zombie town's block (origin on the square, streets 10 m wide along x = +-20 and z = +-20,
// houses in the blocks between them, the town wall at +-62 m): a free-for-all of seven bots and
// the player. Every participant is a row of the one pool, which credits its own rows; each
// keeps his bot, so that his kills are credited to him after his relaunches too.
Ref<MultiplayerMap> zombieTownFreeForAll() {
    const SideLayout everybody{
        Group::Companion, "Companion", "Rival", 7, true, 3, {0.95f, 0.75f, 0.2f, 1.0f},
        // The ring of streets round the square; the player takes the south one's middle.
        {{-20, 0, -20}, {20, 0, -20}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}, {-20, 0, 20}, {-20, 0, 0}},
        // The streets' far ends, beyond the houses.
        {{-20, 0, 50}, {20, 0, 50}, {50, 0, 20}, {50, 0, -20}, {20, 0, -50}, {-20, 0, -50}, {-50, 0, -20},
         {-50, 0, 20}},
        // Rounds of the ring, across the square and out along the streets.
        {{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}},
         {{20, 0, 20}, {20, 0, -20}, {-20, 0, -20}, {-20, 0, 20}},
         {{0, 0, -20}, {-8, 0, -4}, {8, 0, 4}, {0, 0, 20}},
         {{20, 0, 0}, {4, 0, -8}, {-4, 0, 4}, {-20, 0, 0}},
         {{-20, 0, 45}, {-20, 0, 0}, {0, 0, -12}, {20, 0, -45}},
         {{20, 0, 45}, {20, 0, 0}, {0, 0, 12}, {-20, 0, -45}},
         {{45, 0, 20}, {0, 0, 20}, {-12, 0, 0}, {-45, 0, -20}},
         {{45, 0, -20}, {0, 0, -20}, {12, 0, 0}, {-45, 0, 20}},
         {{-10, 0, -10}, {10, 0, -10}, {10, 0, 4}, {-10, 0, 4}}},
        // Rows 0 to 3 take the lobby's first names; the others fight under their own.
        {"Rival 1", "Rival 2", "Rival 3", "Rival 4", "Outrider", "Longshot", "Drifter"},
        false,
        true};

    const std::string mapName = engine::enumName(Enums::EnvironmenName::ZombieTown);
    MultiplayerMap& map = mapObject(Enums::EnvironmenName::ZombieTown);
    SceneObject& o = map.object();
    const MapPlay play{MultiplayerModeType::FreeForAll, true, 10};
    MultiplayerPool& pool = buildPool(o, mapName, everybody, play, 0.0f);
    pool.crossPool = pool;
    pool.playerPosition = place(o, "Companion Player Start", Vector3{0, match::playerSpawnHeight, -20}, 0.0f, false);
    map.companionPool = pool;
    listIdentifiers(map);
    buildPlayerPlacer(o, {{-20, 0, -40}, {20, 0, 40}, {40, 0, -20}, {-40, 0, 20}}, 0.0f);
    return map.self();
}

// The kind of match of the selected level (its mode asset's), the team deathmatch without one.
MultiplayerModeType selectedKind() {
    const MenueSelectionStats* stats = MenueSelectionStats::Shared().get();
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    const ModesAssetFile* mode = level ? level->modeAssetFile.get() : nullptr;
    return mode ? mode->multiplayerModeType : MultiplayerModeType::TeamDeathMatch;
}

}  // namespace bot_match_maps

namespace botmatch_content {

void buildMultiplayerMode() {
    engine::SceneObject::create("MultiplayerMode")->add<ModeFile>();
    std::vector<engine::Ref<MultiplayerMap>> maps;
    switch (bot_match_maps::selectedKind()) {
    case MultiplayerModeType::FreeForAll:
        maps.push_back(bot_match_maps::zombieTownFreeForAll());
        break;
    case MultiplayerModeType::HeadHunt:
        maps.push_back(bot_match_maps::middleEastTeamMatch(MultiplayerModeType::HeadHunt));
        break;
    default:
        maps.push_back(bot_match_maps::middleEastTeamMatch(MultiplayerModeType::TeamDeathMatch));
        break;
    }
    // The controller wakes with its list: set up before it is switched on.
    const engine::Ref<engine::SceneObject> o = engine::SceneObject::create("MultiplayerMapController");
    o->setActive(false);
    auto& controller = o->add<MultiplayerMapController>();
    controller.menueStatsFile = MenueSelectionStats::Shared();
    controller.multiplayerMaps = maps;
    o->setActive(true);
}

}  // namespace botmatch_content
