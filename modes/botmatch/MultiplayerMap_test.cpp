// The map that hands its pools to the bots it holds, the controller that keeps only the selected
// environment's map, and the bot's identifier (its name on the HUD marker, its death report).
#include "modes/botmatch/MultiplayerMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIMotorController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerMapController.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerNameTxt.h"
#include "modes/botmatch/testing/BotMatchRig.h"

namespace multiplayer_map_test {

using engine::Ref;
using engine::SceneObject;

// Covers a listed bot on each side, an empty list entry and an unlisted bot, then checks that
// waking, starting and ActivatePool take effect as three separate steps.
TEST(MultiplayerMap, WakeHandsEachSidesPoolToTheBotsItLists) {
    engine::test::World world;
    Ref<MultiplayerPool> npc = world.spawn<MultiplayerPool>("NpcPool");
    // The pools start switched off, so the activation checks at the end can pass only through
    // ActivatePool.
    npc->object().setActive(false);
    Ref<MultiplayerPool> companion = world.spawn<MultiplayerPool>("CompanionPool");
    companion->object().setActive(false);
    Ref<MultiplayerPoolIdentifier> enemyBot = world.spawn<MultiplayerPoolIdentifier>("EnemyBot");
    Ref<MultiplayerPoolIdentifier> friendBot = world.spawn<MultiplayerPoolIdentifier>("FriendBot");
    Ref<MultiplayerPoolIdentifier> looseBot = world.spawn<MultiplayerPoolIdentifier>("LooseBot");
    // A bot outside both lists with a pool set by hand, to show that the map's wake does not clear
    // it.
    looseBot->referencePool = npc;

    Ref<SceneObject> o = world.spawnObject("MultiplayerMap- MiddleEast");
    // Kept off while its fields are filled, because wake reads the pools and lists once and would
    // miss anything set later.
    o->setActive(false);
    MultiplayerMap& map = o->add<MultiplayerMap>();
    map.NpcPool = npc;
    map.companionPool = companion;
    map.npcIdentifiers = {enemyBot, nullptr};
    map.companionIdentifiers = {friendBot};
    engine::LogCapture log;
    o->setActive(true);
    EXPECT_EQ(MultiplayerMap::instance.get(), &map);
    EXPECT_TRUE(engine::test::hasLine(log, "Awake called for : MultiplayerMap- MiddleEast"));
    EXPECT_EQ(enemyBot->referencePool.get(), npc.get());
    EXPECT_EQ(friendBot->referencePool.get(), companion.get());
    EXPECT_EQ(looseBot->referencePool.get(), npc.get()) << "a bot the map does not list keeps its pool";
    // Wake runs within setActive, but start waits for the next frame, so its line is absent here
    // and present after world.frame().
    EXPECT_FALSE(engine::test::hasLine(log, "start called for : MultiplayerMap- MiddleEast"));
    world.frame();
    EXPECT_TRUE(engine::test::hasLine(log, "start called for : MultiplayerMap- MiddleEast"));

    map.ActivatePool();
    EXPECT_TRUE(npc->object().activeSelf());
    EXPECT_TRUE(companion->object().activeSelf());
}

// Runs the controller for two levels with three maps each, and expects just the matching map to be
// on, the level to be marked as played and the map instance to point at the active map.
TEST(MultiplayerMapController, KeepsOnlyTheSelectedEnvironmentsMapAndMarksTheLevelPlayed) {
    struct Case {
        const char* level;
        Enums::EnvironmenName active;
    };
    // Neither level uses ShipmentPort, the one map switched on beforehand, so each case must both
    // switch a map off and switch another on.
    for (const Case& c : {Case{"CampaignL1", Enums::EnvironmenName::MiddleEast},
                          Case{"ZombieL1", Enums::EnvironmenName::ZombieTown}}) {
        SCOPED_TRACE(c.level);
        engine::test::World world;
        engine::AssetRef<MenueSelectionStats> stats = MenueSelectionStats::Shared();
        stats->selectedLevel = engine::AssetRef<LevelDataFile>::load(c.level);
        ASSERT_TRUE(stats->selectedLevel);
        // The level must be unplayed beforehand, or the check after the controller wakes would
        // prove nothing.
        ASSERT_FALSE(stats->selectedLevel->HasAlreadyPlayed());
        std::vector<Ref<MultiplayerMap>> maps;
        for (Enums::EnvironmenName environment : {Enums::EnvironmenName::MiddleEast, Enums::EnvironmenName::ShipmentPort,
                                                  Enums::EnvironmenName::ZombieTown}) {
            Ref<SceneObject> o = world.spawnObject("MultiplayerMap- " + engine::enumName(environment));
            o->setActive(environment == Enums::EnvironmenName::ShipmentPort);  // authored state does not matter
            Ref<MultiplayerMap> map = o->add<MultiplayerMap>();
            map->mapName = environment;
            maps.push_back(map);
        }
        Ref<SceneObject> o = world.spawnObject("MultiplayerMapController");
        // Off until the stats and the maps are set, since the controller does all its work in its
        // wake.
        o->setActive(false);
        MultiplayerMapController& controller = o->add<MultiplayerMapController>();
        controller.menueStatsFile = stats;
        controller.multiplayerMaps = maps;
        o->setActive(true);
        for (const Ref<MultiplayerMap>& map : maps)
            EXPECT_EQ(map->object().activeSelf(), map->mapName == c.active) << map->object().name();
        EXPECT_TRUE(stats->selectedLevel->HasAlreadyPlayed());
        // The instance is the latest map that woke, so the map switched on by the controller must
        // have replaced any that woke before it.
        EXPECT_EQ(MultiplayerMap::instance->mapName, c.active);
    }
}

// The name label on the indicator of the bot's HUD marker (the one of its health bar).
struct MarkedBotRig : botmatch_test::BotMatchRig {
    // The label is added to the companion template before the bots are launched, so the companions
    // made from it carry their own copies. If the indicator is not found nothing is added, and the
    // test's check for a label fails.
    MarkedBotRig() {
        engine::Transform* indicator = companionTemplate->transform().find("HealthMarker/HealthIndicator");
        if (!indicator) return;
        PlayerNameTxt& label = indicator->object().add<PlayerNameTxt>();
        label.playerNameTxt = SceneObject::create("Name", indicator->object())->add<engine::Text>();
        label.playerRank = SceneObject::create("Rank", indicator->object())->add<engine::Text>();
    }
    // Null when the bot has not been launched or has no name label, so a caller must check before
    // it reads the text.
    const engine::Text* label(const std::string& bot) const {
        SceneObject* b = this->bot(*companions, bot);
        const PlayerNameTxt* name = b ? b->findInChildren<PlayerNameTxt>(true) : nullptr;
        return name ? name->playerNameTxt.get() : nullptr;
    }
};

TEST(MultiplayerPoolIdentifier, TheMarkersLabelShowsTheNameASecondAfterTheLaunch) {
    MarkedBotRig rig;
    rig.companions->object().setActive(true);
    while (!rig.bot(*rig.companions, "Alpha") && engine::time() < 5.0f) rig.world.frame();
    // Taken on the first frame that shows Alpha; the 5 s limit ends the wait if it never appears,
    // and the label check then fails.
    const float launched = engine::time();
    ASSERT_NE(rig.label("Alpha"), nullptr);
    // The name is due 1 s after the launch, so 0.95 s and 1.05 s bracket it with room for the
    // frame length.
    rig.world.runUntil(launched + 0.95);
    EXPECT_EQ(rig.label("Alpha")->text, "");
    rig.world.runUntil(launched + 1.05);
    EXPECT_EQ(rig.label("Alpha")->text, "Alpha");
    EXPECT_NE(rig.bot(*rig.companions, "Alpha")->find<MultiplayerPoolIdentifier>()->hudMarker, nullptr);
}

TEST(MultiplayerPoolIdentifier, DeathClearsTheKillersTargetAndReachesOnlyAnActivePool) {
    botmatch_test::BotMatchRig rig;
    rig.start();
    rig.release();
    SceneObject& alpha = *rig.bot(*rig.companions, "Alpha");
    SceneObject& bravo = *rig.bot(*rig.enemies, "Bravo");
    // Set by hand, so the null check after the kill shows that the death cleared the target and
    // not that Alpha never had one.
    alpha.find<AIMotorController>()->target = bravo.transform();
    rig.kill(bravo, &alpha);
    EXPECT_EQ(alpha.find<AIMotorController>()->target, nullptr) << "the killer looks for a new target";
    EXPECT_EQ(rig.enemies->totalDeaths, 1);

    // A pool switched off hears of no death.
    rig.enemies->setEnabled(false);
    rig.kill(*rig.bot(*rig.enemies, "Echo"), nullptr);
    // Echo's death would have made this 2 if the pool had heard of it.
    EXPECT_EQ(rig.enemies->totalDeaths, 1);
    // Neither death was the player's doing: one had Alpha as its killer, the other had none.
    EXPECT_EQ(rig.lobby->PlayerKills, 0);
}

}  // namespace multiplayer_map_test
