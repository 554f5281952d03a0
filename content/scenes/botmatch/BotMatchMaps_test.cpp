// The bot matches' mode scene as the menu starts a team deathmatch on the Middle East: the
// environment, then "MultiplayerMode", then the controller scene "MultiplayerTDM", whose director
// takes the map the mode scene's controller kept on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/feedback/HealthBar.h"
#include "hud/results/AvatarID.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerNameTxt.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "player/FPSPlayer.h"

namespace bot_match_maps_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The tests start a whole team deathmatch through the menu's route and then inspect the running
// match, with no input given to the player. `TeamMatchRun` does the shared work in its
// constructor: it sets the selection and the lobby, loads the environment, then steps frames until
// the director reports its sequence over. Each test first asserts that this succeeded, because the
// director and the map stay null if it did not. One test checks places, names and links at the
// release and movement shortly after; the other lets the teams fight and reads the pools' tallies.
const std::vector<std::string> teamA{"Hawk", "Lynx", "Mako", "Orca", "Puma"};
// All five of these become enemy bots, while the companion pool has only four bot rows, so "Puma"
// of the other list names no bot.
const std::vector<std::string> teamB{"Cobra", "Dingo", "Eagle", "Fox", "Gecko"};

// The menu's hand-over: the team deathmatch level chosen, the lobby's names drawn, the
// environment loaded alone; runs until the director's countdown released the bots (or 90 s).
struct TeamMatchRun {
    // Declared before the other members, so the world is up before the constructor body loads
    // anything into it.
    engine::test::World world;
    MultiplayerPoolManager* director = nullptr;
    MultiplayerMap* map = nullptr;
    bool released = false;

    TeamMatchRun() {
        // Must come before the load: the mode scene reads the selected level while it builds, and
        // picks its one map from that level's mode asset.
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("TDMMiddleEast");
        MultiplayerPlayersLobby& lobby = *MultiplayerPlayersLobby::Shared();
        // The lobby is shared by the tests of one process; without the clearing, a second run
        // would add its names behind the first run's.
        lobby.ClearLobby();
        for (const std::string& n : teamA) lobby.AddTeamAPlayer(n);
        for (const std::string& n : teamB) lobby.AddTeamBPlayer(n);
        engine::Scenes::load("MiddleEast");
        // gtest's ASSERT macros cannot be used in a constructor, so a time-out only leaves
        // `released` false for the test to assert. The limit is on the unscaled clock, which a
        // changed time scale does not stretch.
        const double giveUp = engine::unscaledTime() + 90.0;
        while (!released && engine::unscaledTime() < giveUp) {
            world.frame();
            // The director appears only some frames into the loading, so it is looked for after
            // each frame; the null check also keeps the listener from being added twice.
            if (!director && MultiplayerPoolManager::instance) {
                director = MultiplayerPoolManager::instance.get();
                // The listener holds this object's address, so a run has to stay where it was
                // constructed.
                director->onMultiplayerSequenceEnd.add([this] { released = true; });
            }
        }
        map = MultiplayerMap::instance.get();
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }
};

TEST(MultiplayerModeScene, MiddleEastTeamMatchStandsBothTeamsOnTheirIntroPlacesAndReleasesThem) {
    TeamMatchRun run;
    ASSERT_TRUE(run.released);
    ASSERT_TRUE(run.map);
    EXPECT_EQ(run.map->object().name(), "MultiplayerMap- MiddleEast");
    // The mode scene builds a single map for the selected kind of match, so the director must list
    // exactly that one.
    ASSERT_EQ(run.director->multiplayerMapPools.size(), 1u);
    EXPECT_EQ(run.director->multiplayerMapPools[0].get(), run.map);
    MultiplayerPool* enemies = run.map->NpcPool.get();
    MultiplayerPool* companions = run.map->companionPool.get();
    ASSERT_TRUE(enemies && companions);
    EXPECT_EQ(enemies->object().name(), "MultiplayerPool-NPC MiddleEast");
    EXPECT_EQ(companions->object().name(), "MultiplayerPool-Companion MiddleEast");
    EXPECT_EQ(enemies->crossPool.get(), companions);
    EXPECT_EQ(companions->crossPool.get(), enemies);
    EXPECT_EQ(companions->playerRef.get(), FPSPlayer::instance.get()) << "the player's pool hears his deaths";
    ASSERT_TRUE(PlayerPositinUpdater::instance);
    // The placer gets these links only if the player already exists when the map is built, so they
    // also show that the environment was loaded before the mode scene.
    EXPECT_EQ(PlayerPositinUpdater::instance->fpsPlayer.get(), &FPSPlayer::instance->transform());
    EXPECT_TRUE(PlayerPositinUpdater::instance->playeRotationControl);
    // The player's team's pool put him on his start place, at the gate.
    EXPECT_LT((FPSPlayer::instance->transform().position() - Vector3{0, 1, -38}).magnitude(), 1.0f);

    struct Side {
        MultiplayerPool* pool;
        std::vector<std::string> names;
        float introZ;
    };
    // Within a side all intro places share one z and differ in x alone (enemies at 4.5, x from -6
    // to 6), so z is enough to tell an intro place from a spawn point.
    for (const Side& side : {Side{enemies, teamB, 4.5f}, Side{companions, {teamA[0], teamA[1], teamA[2], teamA[3]}, -36.0f}}) {
        SCOPED_TRACE(side.pool->object().name());
        ASSERT_EQ(side.pool->activatedNPCs.size(), side.names.size());
        for (size_t i = 0; i < side.names.size(); ++i) {
            SceneObject& bot = *side.pool->activatedNPCs[i];
            EXPECT_EQ(bot.name(), side.names[i]);
            EXPECT_NEAR(bot.transform().position().z, side.introZ, 0.3f) << "launched on an intro place";
            EXPECT_TRUE(bot.find<AIAttackBrainController>());
            EXPECT_TRUE(bot.find<AIDamageComponent>());
            EXPECT_TRUE(bot.find<AvatarID>());
            EXPECT_TRUE(bot.find<HealthBar>());
            ASSERT_TRUE(bot.find<MultiplayerPoolIdentifier>());
            EXPECT_EQ(bot.find<MultiplayerPoolIdentifier>()->referencePool.get(), side.pool);
            const engine::Renderer* look = bot.findInChildren<engine::Renderer>();
            EXPECT_TRUE(look && look->material()) << bot.name() << " is visible";
            const PlayerNameTxt* label = bot.findInChildren<PlayerNameTxt>(true);
            ASSERT_TRUE(label && label->playerNameTxt);
            EXPECT_EQ(label->playerNameTxt->text, side.names[i]);
        }
    }

    // Released, every bot walks its path on the compound's navigation mesh.
    std::vector<Vector3> from;
    // Enemies fill entries 0 to 4 and companions 5 to 8, the order in which the pools are walked
    // again below.
    for (MultiplayerPool* pool : {enemies, companions})
        for (const Ref<SceneObject>& bot : pool->activatedNPCs) from.push_back(bot->transform().position());
    run.seconds(6.0);
    size_t i = 0;
    for (MultiplayerPool* pool : {enemies, companions})
        for (const Ref<SceneObject>& bot : pool->activatedNPCs) {
            if (!bot || i >= from.size()) continue;
            const AIMotorController& motor = *bot->find<AIMotorController>();
            EXPECT_TRUE(motor.enabled()) << bot->name();
            EXPECT_TRUE(motor.waypointGroup) << bot->name();
            const engine::NavAgent* agent = bot->find<engine::NavAgent>();
            EXPECT_TRUE(agent && agent->onMesh()) << bot->name();
            // Measured in a straight line from the place at release, so turning or jittering on
            // the spot does not pass.
            EXPECT_GT((bot->transform().position() - from[i]).magnitude(), 2.0f) << bot->name() << " walks";
            ++i;
        }
}

TEST(MultiplayerModeScene, MiddleEastTeamMatchFightsAndBringsItsDeadBack) {
    TeamMatchRun run;
    ASSERT_TRUE(run.released && run.map);
    MultiplayerPool& enemies = *run.map->NpcPool;
    MultiplayerPool& companions = *run.map->companionPool;
    run.seconds(60.0);
    const int deaths = enemies.totalDeaths + companions.totalDeaths;
    EXPECT_GT(deaths, 0) << "the teams meet and fight";
    int kills = 0;
    // Deaths are counted per pool but kills per row, so this sum shows that kills also reach the
    // row of the bot who made them.
    for (const MultiplayerPool* pool : {&enemies, &companions})
        for (const auto& row : *pool->playerBlocksFFA) kills += row->totalKills;
    EXPECT_GT(kills, 0);
    // Either side's death target can end the match within the minute, and the head count is then
    // not checked.
    if (!run.director->gameEnded) {
        // One bot a side may be missing at this moment: four of five enemies pass, and three of
        // four companions.
        EXPECT_GE(enemies.activatedNPCs.size() + 1, 5u) << "the dead come back";
        EXPECT_GE(companions.activatedNPCs.size() + 1, 4u);
    }
}

}  // namespace bot_match_maps_test
