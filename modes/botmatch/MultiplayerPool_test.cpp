// The two pools of a team match (and the free-for-all uses of one pool): the first stream on the
// intro places, relaunch delays, hit points by rank, death counts and the match end, kill credits
// to the record and the rows, the path counters and the spawn choice.
#include "modes/botmatch/MultiplayerPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/SpawnPoint.h"
#include "modes/botmatch/testing/BotMatchRig.h"

namespace multiplayer_pool_test {

using botmatch_test::BotMatchRig;
using botmatch_test::MatchOptions;
using engine::Ref;
using engine::SceneObject;

// The pool's first live bot (in launch order).
SceneObject& firstBot(const MultiplayerPool& pool) { return *pool.activatedNPCs.front(); }

// Seconds from now until a bot of that name is live in `pool` again (or -1 after `limit` s).
float secondsUntilBack(BotMatchRig& rig, const MultiplayerPool& pool, const std::string& name, float limit) {
    // The clock is read before the first frame runs, so a bot that comes back gives a result above
    // 0. The value -1 stays free to mean that nobody came, and callers test for a result greater
    // than 0.
    const float from = engine::time();
    while (engine::time() < from + limit) {
        // The frame runs before the look-up, so a return is noticed in the frame in which it
        // happens and the result is at most about one frame late.
        rig.world.frame();
        if (rig.bot(pool, name)) return engine::time() - from;
    }
    return -1.0f;
}

TEST(MultiplayerPool, FirstStreamStandsOnTheIntroPlacesUnderTheLobbyNames) {
    BotMatchRig rig;
    rig.start();
    for (const MultiplayerPool* pool : {rig.enemies.get(), rig.companions.get()}) {
        SCOPED_TRACE(engine::enumName(pool->groupName));
        // An assertion that stops the test, because the loop below indexes the live list from 0 to
        // 3.
        ASSERT_EQ(pool->activatedNPCs.size(), 4u);
        const bool enemy = pool->groupName == Group::Npc;
        const std::vector<std::string>& names = enemy ? rig.enemyNames : rig.companionNames;
        for (size_t i = 0; i < 4; ++i) {
            SceneObject& bot = *pool->activatedNPCs[i];
            // In the first stream, row i and live bot i belong together. That pairing lets one
            // index check the name, the row's bot reference and the identifier.
            const PlayerBlockFFA& row = *(*pool->playerBlocksFFA)[i];
            EXPECT_EQ(bot.name(), names[i]);
            EXPECT_EQ(row.playerName, names[i]);
            EXPECT_EQ(row.refNPC.get(), &bot);
            EXPECT_EQ(row.avatarID, enemy ? "22" : "11");
            EXPECT_TRUE(row.rigConfig.has_value());
            EXPECT_EQ(bot.find<MultiplayerPoolIdentifier>()->playerName, names[i]);
            EXPECT_EQ(bot.find<MultiplayerPoolIdentifier>()->referencePool.get(), pool);
            // The motor is off while the brain on the next line is on. Standing still through the
            // intro comes from the motor alone, and the release further down must switch it on.
            EXPECT_FALSE(bot.find<AIMotorController>()->enabled()) << "stands through the intro";
            EXPECT_TRUE(bot.find<AIAttackBrainController>()->enabled());
            EXPECT_TRUE(bot.find<AIDamageComponent>()->destroyOnDeath);
            // On one of the five intro places, which it took off the list.
            EXPECT_NEAR(bot.transform().position().z, enemy ? 5.0f : -5.0f, 0.05f);
        }
        // Four bots each took one of the five places, and 5 - 4 = 1 is left.
        EXPECT_EQ(pool->IntroPositions.size(), 1u);
    }
    // The companion side names four rows; the player's row keeps its name.
    EXPECT_EQ((*rig.companions->playerBlocksFFA)[4]->playerName, "you");
    // The pointers are compared, not the contents: lobby and pool must hold the very same list.
    // With a copy, kills and deaths written by the pool would not show up in the lobby's
    // standings.
    EXPECT_EQ(rig.lobby->TDMPlayerBlockTeamA.get(), rig.companions->playerBlocksFFA.get());
    EXPECT_EQ(rig.lobby->TDMPlayerBlockTeamB.get(), rig.enemies->playerBlocksFFA.get());

    // Capturing starts after the match start, so the count below covers the release and the frame
    // after it. Two lines are expected, one for each pool.
    engine::LogCapture log;
    rig.release();
    rig.world.frame();
    EXPECT_EQ(engine::test::linesExactly(log, "initial Stream Activated"), 2);
    for (const MultiplayerPool* pool : {rig.enemies.get(), rig.companions.get()})
        for (const Ref<SceneObject>& bot : pool->activatedNPCs) {
            const AIMotorController& motor = *bot->find<AIMotorController>();
            EXPECT_TRUE(motor.enabled());
            EXPECT_TRUE(motor.behaviorSpawned) << bot->name() << " was released into the fight";
        }
}

TEST(MultiplayerPool, WithoutIntroTheFirstStreamStartsOnSpawnPoints) {
    MatchOptions options;
    options.hasIntro = false;
    BotMatchRig rig(options);
    rig.start();
    // No bot took an intro place, so the list still has its five entries.
    EXPECT_EQ(rig.enemies->IntroPositions.size(), 5u);
    // The limit of 7 lies between the two possible rows of places, z 5 and z 10, and leaves room
    // for a bot that has moved a little since its launch.
    for (const Ref<SceneObject>& bot : rig.enemies->activatedNPCs)
        EXPECT_GT(bot->transform().position().z, 7.0f) << bot->name() << " stands at a spawn point (z 10), not an intro place (z 5)";
}

TEST(MultiplayerPool, HitPointsGrowFivePercentPerRank) {
    struct Case {
        int rank;
        int enemy, companion;
    };
    // Worked numbers: rank 10 adds 50 percent, so 250 becomes 375 and 230 becomes 345. Rank 49
    // adds 245 percent, giving 862.5 and 793.5. The fraction is dropped, not rounded, which is why
    // 862 and 793 are expected.
    for (const Case& c : {Case{0, 250, 230}, Case{10, 375, 345}, Case{49, 862, 793}}) {
        SCOPED_TRACE(c.rank);
        BotMatchRig rig;
        // The rank has to be stored before the start, since the bots checked first are launched
        // there.
        engine::Prefs::setInt("PLAYER_RANK", c.rank);
        rig.start();
        EXPECT_EQ(firstBot(*rig.enemies).find<AIDamageComponent>()->hitPoints, c.enemy);
        EXPECT_EQ(firstBot(*rig.companions).find<AIDamageComponent>()->hitPoints, c.companion);
        // A relaunched bot gets them too.
        rig.release();
        // The first enemy in launch order carries the name Bravo, so the wait below looks for that
        // name. The dead bot's own reference is of no use for this, as the relaunch makes another
        // object.
        rig.kill(firstBot(*rig.enemies), nullptr);
        ASSERT_GT(secondsUntilBack(rig, *rig.enemies, "Bravo", 3.0f), 0.0f);
        EXPECT_EQ(rig.bot(*rig.enemies, "Bravo")->find<AIDamageComponent>()->hitPoints, c.enemy);
    }
}

TEST(MultiplayerPool, DeadBotComesBackAfterTheRelaunchDelay) {
    struct Case {
        int launWaitOnDeath;
        std::set<int> delays;
    };
    // A setting of 1 leaves a single possible delay, while 3 allows 3, 4 or 5 seconds. Both cases
    // fit a whole number from n up to 2n - 1.
    for (const Case& c : {Case{1, {1}}, Case{3, {3, 4, 5}}}) {
        SCOPED_TRACE(c.launWaitOnDeath);
        MatchOptions options;
        options.launWaitOnDeath = c.launWaitOnDeath;
        BotMatchRig rig(options);
        rig.start();
        rig.release();
        std::set<int> seen;
        for (int death = 0; death < 8; ++death) {
            // Four bots are live at the top of each pass, because the pass before waited for its
            // victim's return. An index of 0 to 3 is therefore valid for all eight deaths.
            const Ref<SceneObject> victim = rig.enemies->activatedNPCs[static_cast<size_t>(death) % 4];
            // The name is copied while the victim is surely there. It is needed for the whole
            // wait, and by then the dead bot may have been destroyed.
            const std::string name = victim->name();
            rig.kill(*victim, nullptr);
            ASSERT_EQ(rig.bot(*rig.enemies, name), nullptr);
            // Seven seconds is longer than the longest delay in the table, 5, so running into the
            // limit means that the relaunch failed.
            const float back = secondsUntilBack(rig, *rig.enemies, name, 7.0f);
            ASSERT_GT(back, 0.0f) << name << " came back";
            rig.world.runFrames(2);  // its identifier starts and listens for its death
            // Time moves in frames, so a delay of 3 s is measured as slightly more or less than 3.
            // Rounding finds the whole delay, and the small tolerance then rejects a delay that
            // was not a whole number, such as 3.4.
            const int whole = static_cast<int>(std::lround(back));
            EXPECT_NEAR(back, static_cast<float>(whole), 0.04f);
            EXPECT_TRUE(c.delays.contains(whole)) << back;
            seen.insert(whole);
            SceneObject* again = rig.bot(*rig.enemies, name);
            EXPECT_TRUE(again->find<AIMotorController>()->enabled()) << "a relaunch fights at once";
            EXPECT_NE(again, victim.get()) << "a new copy: the pool does not reuse its bots";
        }
        // A delay of 1 cannot vary, so variety is asked for only where several delays exist. Eight
        // deaths with three possible delays should show at least two different ones.
        if (c.delays.size() > 1) {
            EXPECT_GT(seen.size(), 1u);
        }
    }
}

TEST(MultiplayerPool, PoolablePlayersReuseTheDeadBotsObject) {
    MatchOptions options;
    options.poolablePlayers = true;
    BotMatchRig rig(options);
    rig.start();
    rig.release();
    SceneObject& victim = firstBot(*rig.enemies);
    // The reference is held across the death so that the object found later can be compared with
    // the one that died.
    const Ref<SceneObject> kept = victim;
    // With this flag set, the dead object would be destroyed and there would be nothing left to
    // reuse.
    EXPECT_FALSE(victim.find<AIDamageComponent>()->destroyOnDeath);
    rig.kill(victim, nullptr);
    ASSERT_GT(secondsUntilBack(rig, *rig.enemies, "Bravo", 3.0f), 0.0f);
    EXPECT_EQ(rig.bot(*rig.enemies, "Bravo"), kept.get());
    // Its own removal of the dead body, due later, no longer switches it off.
    rig.runSeconds(5.0f);
    // Checked with an assertion first, because the next lines go through the reference.
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->activeSelf());
    // The death left the object without hit points, so a reused bot must have been given new ones.
    EXPECT_GT(kept->find<AIDamageComponent>()->hitPoints, 0);
}

TEST(MultiplayerPool, TeamMatchEndsOnTheDeathThatReachesTheTarget) {
    MatchOptions options;
    options.targetDeaths = 2;
    BotMatchRig rig(options);
    Ref<engine::Text> score = rig.world.spawn<engine::Text>("TeamBScore");
    // The text is hooked up before the start so that the pool's score updates have somewhere to
    // go.
    rig.director->teamBKills = score;
    rig.start();
    rig.release();
    // A copy of the live list, since the pool takes dead bots off its own. Indexing the pool's
    // list after the first death would pick bots by shifted positions.
    const std::vector<Ref<SceneObject>> bots = rig.enemies->activatedNPCs;
    rig.kill(*bots[0], nullptr);
    EXPECT_EQ(rig.enemies->totalDeaths, 1);
    EXPECT_FALSE(rig.director->gameEnded);
    rig.kill(*bots[1], nullptr);
    EXPECT_EQ(rig.enemies->totalDeaths, 2);
    EXPECT_TRUE(rig.director->gameEnded) << "ends on the death that reaches the target";
    EXPECT_EQ(score->text, "2");
    // A third death after the end: the count would reach 3, but it is held at the target of 2, and
    // the score text with it.
    rig.kill(*bots[2], nullptr);
    EXPECT_EQ(rig.enemies->totalDeaths, 2) << "clamped to the target";
    EXPECT_EQ(score->text, "2");
    // The relaunches due after the end never come (4 real seconds of slow motion, then normal time).
    rig.runSeconds(6.0f);
    // Four bots were launched and three killed, so one is left when no relaunch follows.
    EXPECT_EQ(rig.enemies->activatedNPCs.size(), 1u);
}

TEST(MultiplayerPool, PlayerDeathsCountWithoutEndingTheMatchUntilTheNextBotDeath) {
    MatchOptions options;
    options.targetDeaths = 2;
    BotMatchRig rig(options);
    rig.start();
    rig.release();
    SceneObject& bravo = firstBot(*rig.enemies);
    engine::LogCapture log;
    // A killer is named just once in the three deaths. The log must therefore hold one line naming
    // Bravo, but three lines for the deaths themselves.
    rig.killPlayer(&bravo);
    rig.killPlayer(nullptr);
    rig.killPlayer(nullptr);
    EXPECT_EQ(rig.companions->totalDeaths, 3) << "the player's deaths are not clamped";
    EXPECT_EQ(rig.lobby->PlayerDeaths, 3);
    // The player's row is in the companions' list, so these deaths count for that side.
    EXPECT_EQ(rig.row(*rig.companions, "you")->totalDeaths, 3);
    EXPECT_EQ(engine::test::linesExactly(log, "player killed by Bravo"), 1);
    EXPECT_EQ(engine::test::linesExactly(log, "Player Died"), 3);
    // Only the player's own pool is searched for the killer: the enemy row gets nothing.
    EXPECT_EQ(rig.row(*rig.enemies, "Bravo")->totalKills, 0);
    EXPECT_FALSE(rig.director->gameEnded);
    // This bot death would bring the side from 3 to 4. The bot path clamps the count to the
    // target, so it drops to 2, and the same step ends the match.
    rig.kill(firstBot(*rig.companions), &bravo);
    EXPECT_TRUE(rig.director->gameEnded);
    EXPECT_EQ(rig.companions->totalDeaths, 2);
}

TEST(MultiplayerPool, PlayersKillCountsInTheRecordAndTheYouRow) {
    struct Case {
        HitBodyType part;
        int headShots;
    };
    for (const Case& c : {Case{HitBodyType::Head, 1}, Case{HitBodyType::Body, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.part));
        BotMatchRig rig;
        rig.start();
        rig.release();
        engine::LogCapture log;
        // A null killer stands for the player in this rig, as the record and the log line checked
        // below show.
        rig.kill(firstBot(*rig.enemies), nullptr, c.part);
        EXPECT_EQ(rig.lobby->PlayerKills, 1);
        EXPECT_EQ(rig.lobby->PlayerHeadShots, c.headShots);
        // The expected line count equals the head shot count, so the body case also proves that
        // the line is absent.
        EXPECT_EQ(engine::test::linesExactly(log, "Killed By HeadShot"), c.headShots);
        EXPECT_EQ(engine::test::linesExactly(log, "Bravo killed by Player"), 1);
        EXPECT_EQ(rig.row(*rig.companions, "you")->totalKills, 1);
        EXPECT_EQ(rig.row(*rig.enemies, "Bravo")->totalDeaths, 1);
        // The victim's side is sorted after the death: the only row with a death comes last.
        EXPECT_EQ(rig.enemies->playerBlocksFFA->back()->playerName, "Bravo");
    }
}

TEST(MultiplayerPool, BotKillCreditsOnlyTheRowWhoseBotIsTheKiller) {
    BotMatchRig rig;
    rig.start();
    rig.release();
    SceneObject& alpha = *rig.bot(*rig.companions, "Alpha");
    rig.kill(*rig.bot(*rig.enemies, "Bravo"), &alpha);
    EXPECT_EQ(rig.lobby->PlayerKills, 0);
    EXPECT_EQ(rig.row(*rig.companions, "Alpha")->totalKills, 1);
    EXPECT_EQ(rig.row(*rig.companions, "you")->totalKills, 0);
    EXPECT_EQ(rig.row(*rig.enemies, "Bravo")->totalDeaths, 1);

    // A bot under the same name that is not the row's bot gets no kill.
    Ref<SceneObject> stranger = engine::create(*rig.companionTemplate, {30, 0, 0}, engine::Quaternion::identity());
    stranger->find<MultiplayerPoolIdentifier>()->playerName = "Alpha";
    stranger->setActive(true);
    rig.kill(*rig.bot(*rig.enemies, "Echo"), stranger.get());
    // Summing over the whole side shows that the kill went to no row at all: the 1 is Alpha's kill
    // from before. The victim's own death still counts, as the last two checks show.
    int kills = 0;
    for (const auto& row : *rig.companions->playerBlocksFFA) kills += row->totalKills;
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(rig.row(*rig.enemies, "Echo")->totalDeaths, 1);
    EXPECT_EQ(rig.enemies->totalDeaths, 2);
}

TEST(MultiplayerPool, EveryLaunchCountsInTheSidesPathCounter) {
    BotMatchRig rig;
    rig.start();
    // Four launches on each side during the start, counted under separate keys.
    EXPECT_EQ(engine::Prefs::getInt("NpcPath"), 4);
    EXPECT_EQ(engine::Prefs::getInt("CompanionPath"), 4);
    EXPECT_EQ(rig.enemies->AvailableWaypointGroups.size(), 2u);
    rig.release();
    SceneObject& victim = firstBot(*rig.companions);
    rig.kill(victim, nullptr);
    EXPECT_EQ(rig.companions->AvailableWaypointGroups.size(), 3u) << "the victim's path is free again";
    EXPECT_EQ(victim.find<AIMotorController>()->waypointGroup, nullptr);
    // The relaunch takes a path again, so the free ones go from 3 back to 2. The companions'
    // counter rises to 5 while the enemies' stays at 4.
    ASSERT_GT(secondsUntilBack(rig, *rig.companions, "Alpha", 3.0f), 0.0f);
    EXPECT_EQ(engine::Prefs::getInt("CompanionPath"), 5);
    EXPECT_EQ(engine::Prefs::getInt("NpcPath"), 4);
    EXPECT_EQ(rig.companions->AvailableWaypointGroups.size(), 2u);
}

TEST(MultiplayerPool, RelaunchTakesTheFreeSpawnPointFarthestFromTheEnemies) {
    MatchOptions options;
    options.launWaitOnDeath = 1;
    BotMatchRig rig(options);
    rig.start();
    rig.release();
    rig.runSeconds(5.5f);  // the enemies are in the registry; the first stream's points are free again
    // Enemy bots stand near x 90 to 96; the companion points lie at x -10, 0 and 10.
    std::vector<float> taken;
    // No frame runs between the calls, so the busy mark left by one call is what sends the next to
    // another point. Measured to an enemy at x 90, the points are 100, 90 and 80 away, which gives
    // the order -10, 0, 10.
    for (int i = 0; i < 3; ++i) {
        const Ref<engine::Transform> point = rig.companions->GetRandomSpawnPoint();
        ASSERT_TRUE(point);
        taken.push_back(point->position().x);
        EXPECT_TRUE(point->object().find<SpawnPoint>()->IsBusy);
    }
    EXPECT_EQ(taken, (std::vector<float>{-10.0f, 0.0f, 10.0f}));
    // Every point busy: a drawn point, not pinged again.
    EXPECT_TRUE(rig.companions->GetRandomSpawnPoint());
}

TEST(MultiplayerPool, FreeForAllModeCountsThePlayersKillsAndPlace) {
    MatchOptions options;
    options.mode = MultiplayerModeType::FreeForAll;
    options.targetDeaths = 2;
    BotMatchRig rig(options);
    rig.map->NpcPool = nullptr;  // one pool holds everyone and credits itself
    rig.companions->crossPool = rig.companions;
    // Both texts must be in place before the start, because the first values, 0 and 5, are already
    // expected right after it.
    Ref<engine::Text> kills = rig.world.spawn<engine::Text>("Kills");
    Ref<engine::Text> place = rig.world.spawn<engine::Text>("Place");
    rig.director->playerkillsTxt = kills;
    rig.director->playerRankTxt = place;
    rig.start();
    EXPECT_EQ(kills->text, "0");
    // Nobody has a kill or a death yet, so the rows tie. A stable sort keeps tied rows in list
    // order, which fits fifth place for a player row listed last.
    EXPECT_EQ(place->text, "5");
    // A set drops duplicates, so a size of 4 further down proves that no two bots share a side.
    std::set<int> sides;
    for (const Ref<SceneObject>& bot : rig.companions->activatedNPCs) {
        const int side = bot->find<AIMotorController>()->factionNum;
        EXPECT_GE(side, 520);
        EXPECT_LE(side, 6008);
        sides.insert(side);
    }
    EXPECT_EQ(sides.size(), 4u) << "every bot a side of its own";
    rig.release();
    // One kill lifts the player from fifth place to first, since kills are compared before the
    // ratio.
    rig.kill(*rig.bot(*rig.companions, "Alpha"), nullptr);
    EXPECT_EQ(kills->text, "1");
    EXPECT_EQ(place->text, "1");
    EXPECT_FALSE(rig.director->gameEnded);
    // The second kill reaches the target of 2. In this mode the player's kills are measured
    // against it, not a side's deaths.
    rig.kill(*rig.bot(*rig.companions, "Delta"), nullptr);
    EXPECT_TRUE(rig.director->gameEnded) << "the player reached the kill target";
    EXPECT_FALSE(rig.lobby->isMyTeamWinner);
}

}  // namespace multiplayer_pool_test
