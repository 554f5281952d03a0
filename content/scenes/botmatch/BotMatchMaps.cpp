// The bot-match maps of the mode scene "MultiplayerMode". "MultiplayerMap- MiddleEast" is a team
// deathmatch in the walled compound of the Middle East: the player's team (four bots and "you")
// starts outside the south gate, the enemy team (five bots) in front of the headquarters; both
// sides walk six paths across the yard and come back on spawn points of their own end of the map.
#include "content/scenes/botmatch/BotMatchMaps.h"

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "engine/core/log.h"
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
#include "modes/botmatch/IntroTDMDisPlay.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerMapController.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/PlayerNameTxt.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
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
    int factionNum;            // 1: the player's side
    engine::Color colour;
    std::vector<Vector3> intro;
    std::vector<Vector3> spawns;
    std::vector<std::vector<Vector3>> paths;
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
    identifier.isCompanion = side.factionNum == 1;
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
        const std::string material = std::string(side.factionNum == 1 ? "BotCompanionBody" : "BotEnemyBody") + avatarID;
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

// One side's pool under `map`, inactive until the director activates it.
MultiplayerPool& buildPool(SceneObject& map, const std::string& mapName, const SideLayout& side,
                           MultiplayerModeType mode, float facing) {
    Ref<SceneObject> o = SceneObject::create(std::string("MultiplayerPool-") + side.label + " " + mapName, map);
    o->setActive(false);
    MultiplayerPool& pool = o->add<MultiplayerPool>();
    pool.multiplayerMode = mode;
    pool.groupName = side.group;
    pool.multiplayerLobby = MultiplayerPlayersLobby::Shared();
    pool.initialStream = side.botRows;
    for (int i = 0; i < side.botRows; ++i) {
        auto row = std::make_shared<PlayerBlockFFA>();
        row->playerName = std::string(side.rowPrefix) + " " + std::to_string(i + 1);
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

    const std::string prefix = std::string(side.label) + " ";
    int n = 0;
    for (const Vector3& at : side.intro) pool.IntroPositions.push_back(place(*o, prefix + "Intro " + std::to_string(++n), at, facing, false));
    n = 0;
    for (const Vector3& at : side.spawns)
        pool.randomSpawnPonints.push_back(place(*o, prefix + "Spawn " + std::to_string(++n), at, facing, true));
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

// The compound of the Middle East (origin at its centre, walls at +-30 m, the gate in the south
// wall, the headquarters at z 6 to 18).
Ref<MultiplayerMap> middleEastTeamMatch() {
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
         {{6, 0, 4.5f}, {5, 0, -4}, {8, 0, -20}, {0, 0, -34}}}};

    const std::string mapName = engine::enumName(Enums::EnvironmenName::MiddleEast);
    Ref<SceneObject> o = SceneObject::create("MultiplayerMap- " + mapName);
    o->setActive(false);  // the controller wakes the map of the selected environment
    MultiplayerMap& map = o->add<MultiplayerMap>();
    map.mapName = Enums::EnvironmenName::MiddleEast;
    MultiplayerPool& npc = buildPool(*o, mapName, enemies, MultiplayerModeType::TeamDeathMatch, 180.0f);
    MultiplayerPool& team = buildPool(*o, mapName, companions, MultiplayerModeType::TeamDeathMatch, 0.0f);
    npc.crossPool = team;
    team.crossPool = npc;
    // The player's start: the gate's spawn point of the level, facing the compound.
    team.playerPosition = place(*o, "Companion Player Start",
                                Vector3{0, match::playerSpawnHeight, -38}, 0.0f, false);
    map.NpcPool = npc;
    map.companionPool = team;
    for (const Ref<SceneObject>& t : npc.sourceNPC)
        if (t) map.npcIdentifiers.push_back(t->find<MultiplayerPoolIdentifier>());
    for (const Ref<SceneObject>& t : team.sourceNPC)
        if (t) map.companionIdentifiers.push_back(t->find<MultiplayerPoolIdentifier>());
    buildPlayerPlacer(*o, {{-20, 0, -38}, {0, 0, -40}, {20, 0, -38}}, 0.0f);
    return map;
}

}  // namespace bot_match_maps

namespace botmatch_content {

void buildMultiplayerMode() {
    engine::SceneObject::create("MultiplayerMode")->add<ModeFile>();
    const engine::Ref<MultiplayerMap> middleEast = bot_match_maps::middleEastTeamMatch();
    // The controller wakes with its list: set up before it is switched on.
    const engine::Ref<engine::SceneObject> o = engine::SceneObject::create("MultiplayerMapController");
    o->setActive(false);
    auto& controller = o->add<MultiplayerMapController>();
    controller.menueStatsFile = MenueSelectionStats::Shared();
    controller.multiplayerMaps = {middleEast};
    o->setActive(true);
}

}  // namespace botmatch_content
