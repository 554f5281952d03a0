// The fixture "BotMatchStandIn": the team deathmatch level on the Middle East with a small map of
// its own. It selects "TDMMiddleEast", loads its environment like the level launch and, as soon as
// the bot matches' mode scene is in, lays out a stand-in map in the compound: two pools of five
// rows each ("you" among the companions), "TestSoldier" bots, six paths and three spawn points a
// side, five intro places a side, and the player placement with the companions' spawn points. The
// companions start at the south gate, the enemies behind the headquarters; the side that loses ten
// fighters loses the match. The mode name is the team deathmatch's, as the menu sets it.
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/match/level_kit.h"
#include "content/scenes/match/match_rig.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "enemies/AIMotorController.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/MWaypointGroup.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/results/AvatarID.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/FPSPlayer.h"

namespace bot_match_stand_in {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int standInTargetDeaths = 10;

// A side's bot: "TestSoldier", inactive, its motor off until its pool releases it.
Ref<SceneObject> standInBot(SceneObject& parent, const char* name, int side, bool companion, const char* avatar) {
    Ref<SceneObject> bot = engine::create("TestSoldier");
    if (!bot) return {};
    bot->setActive(false);
    bot->setName(name);
    bot->transform().setParent(&parent.transform(), false);
    AIMotorController& motor = *bot->find<AIMotorController>();
    motor.factionNum = side;
    motor.setEnabled(false);
    bot->add<MultiplayerPoolIdentifier>().isCompanion = companion;
    bot->add<AvatarID>().avatarID = avatar;
    bot->add<AllSelectableRigsNPC>();
    return bot;
}

struct StandInSide {
    const char* name;
    Group group;
    float z;      // the row of its places across the yard
    float facing;  // yaw of its places: towards the other side
    std::vector<std::string> rows;
};

Ref<MultiplayerPool> standInPool(SceneObject& root, const StandInSide& side, const Ref<SceneObject>& botTemplate,
                                 FPSPlayer* player) {
    Ref<SceneObject> o = SceneObject::create(std::string("MultiplayerPool-") + side.name + " MiddleEast", root);
    o->setActive(false);
    MultiplayerPool& pool = o->add<MultiplayerPool>();
    pool.groupName = side.group;
    pool.multiplayerMode = MultiplayerModeType::TeamDeathMatch;
    pool.multiplayerLobby = MultiplayerPlayersLobby::Shared();
    pool.targetDeaths = standInTargetDeaths;
    pool.sourceNPC = {botTemplate};
    for (const std::string& name : side.rows) {
        auto row = std::make_shared<PlayerBlockFFA>();
        row->playerName = name;
        pool.playerBlocksFFA->push_back(row);
    }
    const float across = side.z < 0 ? 1.0f : -1.0f;  // towards the yard's middle
    // Round the headquarters by either flank, to the other side's places and back.
    for (const float x : {-24.0f, -20.0f, -16.0f, 16.0f, 20.0f, 24.0f}) {
        Ref<SceneObject> path = SceneObject::create(std::string(side.name) + " Path " + std::to_string(
                                                        static_cast<int>(pool.wayPointGroups.size()) + 1), *o);
        path->add<MWaypointGroup>();
        level_kit::point(*path, "Point 1", {x, 0, side.z});
        level_kit::point(*path, "Point 2", {x, 0, 0});
        level_kit::point(*path, "Point 3", {x * 0.5f, 0, -side.z + across * 2.0f});
        pool.wayPointGroups.push_back(path->find<MWaypointGroup>());
    }
    for (int i = 0; i < 3; ++i) {
        Ref<SceneObject> spawn = level_kit::point(*o, std::string(side.name) + " Spawn " + std::to_string(i + 1),
                                                  {-10.0f + 10.0f * static_cast<float>(i), 0, side.z}, side.facing);
        spawn->add<SpawnPoint>();
        pool.randomSpawnPonints.push_back(spawn->transform());
    }
    for (int i = 0; i < 5; ++i) {
        Ref<SceneObject> place = level_kit::point(*o, std::string(side.name) + " Intro " + std::to_string(i + 1),
                                                  {-6.0f + 3.0f * static_cast<float>(i), 0, side.z + across * 3.0f},
                                                  side.facing);
        pool.IntroPositions.push_back(place->transform());
    }
    if (player) {
        pool.playerRef = player->self();
        pool.playerPosition = level_kit::point(*o, "Player Start", {0, match::playerSpawnHeight, side.z - 2.0f},
                                               side.facing)->transform();
    }
    return pool.self();
}

// The player placement: exact places, the companions' side of the yard.
void standInPlacement(SceneObject& root, FPSPlayer& player) {
    Ref<SceneObject> o = SceneObject::create("PlayerPositinUpdater", root);
    o->setActive(false);
    auto& placer = o->add<PlayerPositinUpdater>();
    placer.updateOnStart = false;
    placer.useYTransform = true;
    placer.fpsPlayer = player.transform();
    placer.playeRotationControl = player.MouseLookComponent;
    for (int i = 0; i < 3; ++i) {
        Ref<SceneObject> point = level_kit::point(
            *o, "Respawn " + std::to_string(i + 1),
            {-12.0f + 12.0f * static_cast<float>(i), match::playerSpawnHeight, -26.0f}, 0.0f);
        point->add<SpawnPoint>();
        placer.randomSpawnPoints.push_back(point->transform());
    }
    o->setActive(true);
}

void buildStandInMap() {
    FPSPlayer* player = FPSPlayer::instance.get();
    if (!player) {
        engine::logError("BotMatchStandIn: no player to build the stand-in map for");
        return;
    }
    Ref<SceneObject> root = SceneObject::create("MultiplayerMap- MiddleEast");
    root->setActive(false);
    Ref<SceneObject> templates = SceneObject::create("BotTemplates", *root);
    Ref<SceneObject> companionBot = standInBot(*templates, "CompanionBot", 1, true, "11");
    Ref<SceneObject> enemyBot = standInBot(*templates, "EnemyBot", 2, false, "22");
    standInPlacement(*root, *player);
    Ref<MultiplayerPool> companions = standInPool(
        *root, {"Companion", Group::Companion, -22.0f, 0.0f, {"Alpha", "Delta", "Golf", "Hotel", "you"}}, companionBot,
        player);
    Ref<MultiplayerPool> enemies =
        standInPool(*root, {"Npc", Group::Npc, 24.0f, 180.0f, {"Bravo", "Echo", "Kilo", "Oscar", "Zulu"}}, enemyBot, nullptr);
    companions->crossPool = enemies;
    enemies->crossPool = companions;
    auto& map = root->add<MultiplayerMap>();
    map.mapName = Enums::EnvironmenName::MiddleEast;
    map.companionPool = companions;
    map.NpcPool = enemies;
    map.companionIdentifiers = {companionBot->find<MultiplayerPoolIdentifier>()->self()};
    map.npcIdentifiers = {enemyBot->find<MultiplayerPoolIdentifier>()->self()};
    root->setActive(true);
}

// Kept across loads: builds the map once the mode scene has joined the environment.
class BotMatchStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(BotMatchStandIn, engine::Behaviour)

protected:
    void onStart() override {
        auto level = engine::AssetRef<LevelDataFile>::load("TDMMiddleEast");
        engine::AssetRef<MenueSelectionStats> stats = MenueSelectionStats::Shared();
        if (!level || !stats) return;
        stats->selectedLevel = level;
        GameUtils::ModeSelectedName = std::string(engine::enumName(MultiplayerModeType::TeamDeathMatch));
        engine::keepAcrossLoads(object());
        engine::Scenes::load(engine::enumName(level->environment));
    }
    void onFrame() override {
        if (built || !engine::Scenes::byName("MultiplayerMode")) return;
        built = true;
        buildStandInMap();
    }

private:
    bool built = false;
};

ENGINE_SCENE(BotMatchStandIn, Fixture,
             "the team deathmatch level on the Middle East with a stand-in map of two small pools in the compound") {
    SceneObject::create("BotMatchStandIn")->add<BotMatchStandIn>();
}

}  // namespace bot_match_stand_in
