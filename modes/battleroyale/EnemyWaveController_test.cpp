/*
 * Runs the director and its waves in a simulated level and checks the bot accounting, the spawn
 * ring, the relocation of stragglers and the level end. WaveRig builds the scene with the director
 * switched off, so a test can adjust fields first and then call start(), or call single methods
 * without starting the match. Most timings follow from the wave's own schedule: set-up 0.5 s after
 * the enable, then each bot 1.5 to 2 s later, so a wave is complete by 2.5 s. Log lines serve as
 * evidence where an event leaves no other trace. Two further tests cover the mission asset's saved
 * flags and the falling figures of DropEnemySetUp.
 */
#include "modes/battleroyale/EnemyWaveController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/WanderRegion.h"
#include "enemies/testing/NpcRig.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/battleroyale/BRZoneNPCDamage.h"
#include "modes/battleroyale/EnemyLanding.h"
#include "modes/battleroyale/EnemyWave.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The director on the NPC test level: the player at the origin, a standing bot template (it
// destroys its object 4 s after its death), a wave template with spawn points at `pointXs` m east
// of the player, and the shipped first island mission rewritten to `total` bots in waves of `wave`.
struct WaveRig {
    // The default points from 25 to 95 m lie within the first wave's ring of 20 to 100 m, so a
    // wave of six has more than enough points to take distinct ones.
    explicit WaveRig(int total = 30, int wave = 6, std::vector<float> pointXs = {25, 30, 35, 40, 45, 50, 55, 60, 65,
                                                                                     70, 75, 80, 85, 90, 95, 100}) {
        player = rig.playerObj->add<FPSPlayer>();
        botTemplate = rig.world.spawnObject("BotTemplate");
        // Switched off before the components are added, so the template does not act as a bot of
        // its own.
        botTemplate->setActive(false);
        botTemplate->add<engine::NavAgent>();
        botTemplate->add<engine::Animator>().setController("NpcBasic");
        auto& health = botTemplate->add<AIDamageComponent>();
        health.hitPoints = 100;
        health.destroyOnDeath = true;
        botTemplate->add<AIAttackBrainController>();
        Ref<SceneObject> body = SceneObject::create("Body", *botTemplate);
        body->setLayer(13);
        body->add<engine::CapsuleCollider>().setCenter({0, 0.9f, 0});
        botTemplate->add<AIMotorController>().activateOnStart = false;
        botTemplate->add<BRZoneNPCDamage>();

        Ref<SceneObject> presetObj = rig.world.spawnObject("WaveTemplate");
        presetObj->setActive(false);
        preset = presetObj->add<EnemyWave>();
        preset->fpsPlayer = rig.playerObj;
        preset->enemyPrefabs = {botTemplate};
        int i = 0;
        for (float x : pointXs) {
            Ref<SceneObject> p = rig.world.spawnObject("Point " + std::to_string(i++));
            // i was already raised by the line that names the point, so the first point has i = 1
            // and z = -2. The offsets then run through 0, 2, 4 and -4 and repeat.
            p->transform().setPosition({x, 0, static_cast<float>(i % 5) * 2.0f - 4.0f});
            preset->enemySpawnPoints.push_back(p->transform());
        }

        mission = engine::AssetRef<SideKillMissionsAssetFile>::load("IslandMission1");
        mission->totalKills = total;
        mission->maxWaveAmount = wave;
        Ref<SceneObject> o = rig.world.spawnObject("Director");
        // Stays off until start(), because the director picks its mission on waking and AllLevels
        // has to be filled by then.
        o->setActive(false);
        director = o->add<EnemyWaveController>();
        director->Player = player;
        director->enemyWavePreset = preset;
        director->AllLevels = {mission};
        director->WinPanel = rig.world.spawnObject("WinPanel");
        director->WinPanel->setActive(false);
        director->EnemiesRemain = rig.world.spawn<engine::Text>("Remaining");
        director->EliminatedEnemies = rig.world.spawn<engine::Text>("Elimination");
    }
    void start() {
        director->object().setActive(true);
        // One frame lets onStart run, so the first wave is already ordered when this returns,
        // though none of its bots exists yet.
        rig.frames(1);
    }
    // OrderWave creates the copies under the director's transform, so its children are the waves
    // launched so far.
    std::vector<EnemyWave*> waves() const {
        std::vector<EnemyWave*> out;
        director->object().findAllInChildren(out, true);
        return out;
    }
    // Bots born and not yet dead.
    std::vector<AIDamageComponent*> living() const {
        // A dead bot stays in AllEnemies until its object is destroyed, so the hit points have to
        // be checked as well as the reference.
        std::vector<AIDamageComponent*> out;
        for (const auto& bot : director->AllEnemies)
            if (AIDamageComponent* h = bot ? bot->find<AIDamageComponent>() : nullptr; h && h->hitPoints > 0) out.push_back(h);
        return out;
    }
    static void kill(AIDamageComponent& bot) {
        // 1000 damage against the template's 100 hit points makes a single call enough.
        bot.ApplyDamage(1000.0f, {}, bot.transform().position(), {}, false, false, {}, 0.0f, HitBodyType::Body, false, 0);
    }

    // Declared first and therefore destroyed last, after the references into its world.
    npc_test::NpcRig rig;
    Ref<FPSPlayer> player;
    Ref<SceneObject> botTemplate;
    Ref<EnemyWave> preset;
    engine::AssetRef<SideKillMissionsAssetFile> mission;
    Ref<EnemyWaveController> director;
};

}  // namespace

// Played and unlocked are separate flags: marking the mission played leaves it locked. The literal
// keys pin the names under which progress is stored, since a changed key would no longer find what
// was saved. A free mission counts as unlocked without any stored flag.
TEST(SideKillMissionsAssetFile, FlagsUnderTheirKeys) {
    engine::test::World world;
    SideKillMissionsAssetFile m;
    m.regionName = "Island";
    m.missionNo = 12;
    EXPECT_FALSE(m.IsMissionPlayed());
    m.SetMissionPlayed();
    EXPECT_EQ(engine::Prefs::getInt("IslandMissionLevel12"), 1);
    EXPECT_TRUE(m.IsMissionPlayed());
    EXPECT_FALSE(m.IsUnlocked());
    m.UnlockLevel();
    EXPECT_EQ(engine::Prefs::getInt("121212MissionLevel"), 1);
    EXPECT_TRUE(m.IsUnlocked());
    SideKillMissionsAssetFile free;
    free.isFree = true;
    EXPECT_TRUE(free.IsUnlocked());
}

TEST(EnemyWaveController, PicksTheFirstUnplayedMissionOrKeepsTheScenesChoice) {
    struct Case {
        const char* name;
        std::vector<int> played;  // mission numbers of the island missions already played
        const char* expected;
    };
    for (const Case& c : {Case{"none played", {}, "IslandMission1"}, Case{"the first played", {1}, "IslandMission2"},
                          Case{"all played: the scene's mission", {1, 2, 3}, "ArenaMission"}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        // Written before the director wakes, because the mission is chosen at that moment and not
        // looked up again.
        for (int n : c.played) engine::Prefs::setInt("IslandMissionLevel" + std::to_string(n), 1);
        auto stats = engine::AssetRef<MenueSelectionStats>::load("MenueSelectionStats");
        Ref<SceneObject> o = world.spawnObject("Director");
        o->setActive(false);
        auto& director = o->add<EnemyWaveController>();
        for (const char* name : {"IslandMission1", "IslandMission2", "IslandMission3"})
            director.AllLevels.push_back(engine::AssetRef<SideKillMissionsAssetFile>::load(name));
        // This mission is not in AllLevels, so finding it afterwards proves the fallback. In the
        // other two cases it has to be replaced by the mission found.
        director.selectedLevel = engine::AssetRef<SideKillMissionsAssetFile>::load("ArenaMission");
        director.MenuStatsController = stats;
        o->setActive(true);
        EXPECT_EQ(director.selectedLevel.name(), c.expected);
        EXPECT_EQ(stats->BattleRoyaleLevel.name(), c.expected);
        EXPECT_EQ(EnemyWaveController::Instance.get(), &director);
    }
}

// Calls ComputeSpawnCount directly on a director that was never started, so each limit can be set
// on its own.
TEST(EnemyWaveController, SpawnCountKeepsToTheCapTheRemainderAndTheWaveSize) {
    struct Case {
        const char* name;
        int alive, pending, remaining, bonus;
        int expected;
    };
    // The smallest limit decides. With 7 alive the cap leaves 3 places, fewer than the wave of 6
    // or the 20 left; with 9 alive and 4 pending the sum of 13 is past the cap and gives 0, not
    // -3. A bonus of 2 turns the wave of 6 into 8, still under the cap.
    for (const Case& c : {Case{"the first wave of 30 in sixes", 0, 0, 30, 0, 6},
                          Case{"fills up to the cap", 7, 0, 20, 0, 3}, Case{"orders count as alive", 4, 5, 20, 0, 1},
                          Case{"full", 6, 4, 20, 0, 0}, Case{"past full", 9, 4, 20, 0, 0},
                          Case{"the last bots", 0, 0, 2, 0, 2}, Case{"the difficulty bonus", 0, 0, 30, 2, 8},
                          Case{"a negative bonus counts as none", 0, 0, 30, -3, 6}}) {
        SCOPED_TRACE(c.name);
        WaveRig w;
        auto scaler = w.rig.world.spawn<DifficultyScaler>("Difficulty");
        scaler->config = engine::AssetRef<DifficultyConfig>::load("Default");
        // The bonus goes into all tiers, so the result does not depend on which one is current.
        for (auto& tier : scaler->config->tiers) tier.npcCountBonus = c.bonus;
        // Set by hand because the director does not wake here and picks no mission.
        w.director->selectedLevel = w.mission;
        w.director->pendingSpawns = c.pending;
        w.director->remainingEnemies = c.remaining;
        EXPECT_EQ(w.director->ComputeSpawnCount(c.alive), c.expected);
    }
}

// Plays a whole match by killing one living bot about every game second, and checks the cap after
// each frame. Later waves come from the deaths alone, as this rig has no wander regions.
TEST(EnemyWaveController, AMatchOf30NeverExceedsTheCapAndEndsOnce) {
    WaveRig w(30, 6);
    engine::test::LogCapture log;
    // Only the difference is checked, so progress left from before does not matter.
    const int winsBefore = AchievementTracker::GetProgress(AchievementTracker::BR_WINS);
    w.start();
    EXPECT_EQ(w.director->pendingSpawns, 6);  // the first wave
    EXPECT_EQ(w.director->remainingEnemies, 24);
    EXPECT_EQ(w.director->EnemiesRemain->text, "Remaining: <color=yellow>30");
    int most = 0;
    // The first kill waits 3 s, by which time the first wave has been born.
    float nextKill = engine::time() + 3.0f;
    // Runs the match at triple speed; the limit of 900 game seconds keeps the loop from running
    // forever if the level does not end.
    engine::setTimeScale(3.0f);
    while (!w.director->WinPanel->activeSelf() && engine::time() < 900.0f) {
        w.rig.frames(1);
        // What exists or is ordered stays within the cap.
        int existing = 0;
        // Bodies of dead bots count here too, just as they do in CountAliveEnemies.
        for (const auto& bot : w.director->AllEnemies) existing += bot ? 1 : 0;
        most = std::max(most, existing + w.director->pendingSpawns);
        ASSERT_LE(existing + w.director->pendingSpawns, 10);
        if (engine::time() >= nextKill && !w.director->levelEnded) {
            if (auto alive = w.living(); !alive.empty()) WaveRig::kill(*alive.front());
            nextKill = engine::time() + 1.0f;
        }
    }
    // Shows that the cap was really reached; otherwise the check in the loop could pass merely
    // because few bots ever came.
    EXPECT_EQ(most, 10);
    EXPECT_TRUE(w.director->WinPanel->activeSelf());
    EXPECT_EQ(w.director->EnemiesDied, 30);
    EXPECT_EQ(w.director->currentEnemies, 0);
    EXPECT_EQ(w.director->remainingEnemies, 0);
    EXPECT_EQ(w.director->ActiveNPCs.size(), 30u);
    EXPECT_EQ(w.director->EnemiesRemain->text, "Remaining :   <color=yellow>0");
    // The last wave reports its end more than once, yet levelEnded lets the level end run a single
    // time.
    EXPECT_EQ(engine::test::linesExactly(log, "Level Ended"), 1);
    EXPECT_EQ(AchievementTracker::GetProgress(AchievementTracker::BR_WINS), winsBefore + 1);
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.022f);
    EXPECT_TRUE(w.player->invulnerable);
    for (const EnemyWave* wave : w.waves())
        if (wave != w.preset.get()) {
            // Each copy keeps its own list of used points, so the list cannot grow past one wave's
            // size of 6.
            EXPECT_LE(wave->usedSpawnPoints.size(), 6u);
        }
}

TEST(EnemyWaveController, TheLevelEndHoldsSlowMotionForTwoRealSecondsThenRampsBack) {
    WaveRig w(1, 1);
    w.player->allowBulletTime = false;  // the player's own pull of any slow motion back towards 1
    w.start();
    // Covers the 0.5 s before the set-up and the longest birth delay of 2 s, so the only bot
    // exists.
    w.rig.seconds(2.5);
    ASSERT_EQ(w.living().size(), 1u);
    int raised = 0;
    w.director->onLevelEnd.add([&] { ++raised; });
    WaveRig::kill(*w.living().front());
    // No frame has passed since the kill: LevelEnd runs up to its first wait within the call that
    // reports the death.
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    EXPECT_NEAR(engine::fixedStep(), 0.0022f, 1e-6f);
    EXPECT_FALSE(w.player->invulnerable);
    // 1.9 s and then 2.1 s bracket the two-second hold: the event must still be missing at the
    // first reading and have come at the second.
    w.rig.seconds(1.9);
    EXPECT_EQ(raised, 0);
    w.rig.seconds(0.2);
    EXPECT_EQ(raised, 1);
    // The panel waits for the end of the ramp, so the event comes before it.
    EXPECT_FALSE(w.director->WinPanel->activeSelf());
    EXPECT_GT(engine::timeScale(), 0.1f);
    w.rig.seconds(1.0);  // about 0.9 s of ramp
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_TRUE(w.player->invulnerable);
    EXPECT_TRUE(w.director->WinPanel->activeSelf());
    EXPECT_EQ(raised, 1);
}

// The report depends on how many bots of the wave are left. A wave of 5 has 4, 3, 2, 1 and 0 left
// after its deaths and reports from 2 downwards; a wave of 2 has 1 and 0 left, so both deaths
// report.
TEST(EnemyWave, EachOfTheLastThreeDeathsOfAWaveReportsItsEnd) {
    for (int size : {5, 2}) {
        SCOPED_TRACE(size);
        // A total of 40 keeps the level from ending, and the new waves that the reports ask for
        // come 10 s later at the earliest, too late to disturb the counts.
        WaveRig w(40, size);
        engine::test::LogCapture log;
        w.start();
        w.rig.seconds(2.6);
        auto bots = w.living();
        ASSERT_EQ(static_cast<int>(bots.size()), size);
        std::vector<int> reports;
        for (AIDamageComponent* bot : bots) {
            // Counted around every kill, so each report is tied to the death that caused it.
            const int before = engine::test::linesExactly(log, "Patch died");
            WaveRig::kill(*bot);
            reports.push_back(engine::test::linesExactly(log, "Patch died") - before);
        }
        const std::vector<int> expected = size == 5 ? std::vector<int>{0, 0, 1, 1, 1} : std::vector<int>{1, 1};
        EXPECT_EQ(reports, expected);
        EXPECT_EQ(w.director->EnemiesDied, size);
        EXPECT_EQ(w.director->currentEnemies, 40 - size);
    }
}

TEST(EnemyWave, BotsComeOnTheRingEachASideOfItsOwnWithTheWavesShootRange) {
    WaveRig w(30, 6);
    // Equal bounds leave the random draw a single value, so the shoot range can be compared
    // exactly.
    w.preset->minShootRange = w.preset->maxShootRaange = 10;
    w.start();
    w.rig.seconds(0.4);
    EXPECT_TRUE(w.director->AllEnemies.empty());  // the wave sets itself up after 0.5 s
    // 2.7 s after the start, past the latest birth at 2.5 s.
    w.rig.seconds(2.3);
    ASSERT_EQ(w.director->AllEnemies.size(), 6u);
    EXPECT_EQ(w.director->pendingSpawns, 0);
    std::vector<int> sides;
    for (const auto& bot : w.director->AllEnemies) {
        const float d = Vector3::distance(bot->transform().position(), w.rig.playerObj->transform().position());
        // The half metre on both bounds allows for a bot standing slightly off its spawn point.
        EXPECT_GE(d, 20.0f - 0.5f);  // the first wave's ring: 20 to 100 m
        EXPECT_LE(d, 100.0f + 0.5f);
        const AIMotorController* motor = bot->find<AIMotorController>();
        EXPECT_GE(motor->factionNum, 3);
        EXPECT_LE(motor->factionNum, 9999);
        EXPECT_FLOAT_EQ(motor->shootRange, 10.0f);
        sides.push_back(motor->factionNum);
        // The bots are children of their wave and the wave is a child of the director, which is
        // the parent chain the wave's message climbs.
        EXPECT_EQ(bot->transform().parent()->object().find<EnemyWave>()->respondController.get(), w.director.get());
    }
    std::sort(sides.begin(), sides.end());
    // Sorting brings equal numbers together, and unique then returns the end only if no two are
    // alike.
    EXPECT_EQ(std::unique(sides.begin(), sides.end()), sides.end());
    // The bots took distinct points.
    std::vector<EnemyWave*> launched = w.waves();
    launched.erase(std::remove(launched.begin(), launched.end(), w.preset.get()), launched.end());
    ASSERT_EQ(launched.size(), 1u);
    auto used = launched.front()->usedSpawnPoints;
    // The order by address has no meaning of its own; it only puts equal references side by side
    // for unique.
    std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
    EXPECT_EQ(std::unique(used.begin(), used.end()), used.end());
}

TEST(EnemyWave, TheRingWidensWithTheWaveNumberFromTheTemplatesValues) {
    WaveRig w(30, 2);
    w.start();
    w.director->pendingSpawns = 0;  // as if the first wave's bots were born
    w.director->LaunchNewWave();
    w.director->pendingSpawns = 0;
    w.director->LaunchNewWave();
    std::vector<std::pair<float, float>> rings;
    for (const EnemyWave* wave : w.waves())
        if (wave != w.preset.get()) rings.emplace_back(wave->minSpawnDistance, wave->maxSpawnDistance);
    ASSERT_EQ(rings.size(), 3u);
    // The factor is 2 + wave number x 0.2. The number is 0 for the first wave, so 10 and 50 become
    // 20 and 100; then 2.2 gives 22 and 110, and 2.4 gives 24 and 120.
    EXPECT_EQ(rings[0], std::make_pair(20.0f, 100.0f));
    EXPECT_FLOAT_EQ(rings[1].first, 22.0f);
    EXPECT_FLOAT_EQ(rings[1].second, 110.0f);
    EXPECT_FLOAT_EQ(rings[2].first, 24.0f);
    EXPECT_FLOAT_EQ(rings[2].second, 120.0f);
    // Only the copies are widened. If the template changed as well, the factors would multiply
    // from wave to wave.
    EXPECT_FLOAT_EQ(w.preset->minSpawnDistance, 10.0f);
    EXPECT_EQ(w.director->CurrentWaveNo, 3);
}

TEST(EnemyWave, WithoutPointsOnTheRingBotsStillGetAPointAndWithoutPointsNone) {
    struct Case {
        const char* name;
        std::vector<float> points;
        int born;
        int warnings;
    };
    // The first ring begins at 20 m, so points at 5, 8 and 11 m are all too near, and still three
    // bots are born. A single point serves all three. Without points each bot logs a warning,
    // hence 3, and gives its order back.
    for (const Case& c : {Case{"every point too near: the free ones first", {5, 8, 11}, 3, 0},
                          Case{"fewer points than bots: they share", {5}, 3, 0},
                          Case{"no points at all", {}, 0, 3}}) {
        SCOPED_TRACE(c.name);
        WaveRig w(30, 3, c.points);
        engine::test::LogCapture log;
        w.start();
        w.rig.seconds(2.7);
        EXPECT_EQ(static_cast<int>(w.director->AllEnemies.size()), c.born);
        EXPECT_EQ(w.director->pendingSpawns, 0);  // every order came in or was given back
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "No valid spawn points found!"), c.warnings);
        // One set-up, one line: no bot dies here, so no second wave follows.
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Starting new wave... Resetting used spawn points."), 1);
    }
}

TEST(EnemyWave, AWaveDestroyedWithBotsUnbornGivesTheirOrdersBack) {
    WaveRig w(30, 4);
    w.start();
    // 0.6 s lies between the set-up at 0.5 s and the earliest possible birth at 2 s.
    w.rig.seconds(0.6);  // set up, no bot born yet
    ASSERT_EQ(w.director->pendingSpawns, 4);
    for (EnemyWave* wave : w.waves())
        if (wave != w.preset.get()) engine::destroy(wave->object());
    // Gives the destruction a frame to take effect before the count is read.
    w.rig.frames(1);
    EXPECT_EQ(w.director->pendingSpawns, 0);
    // Goes past the latest birth time, 2.5 s, to show that no bot routine outlives its wave.
    w.rig.seconds(2.0);
    EXPECT_TRUE(w.director->AllEnemies.empty());
}

TEST(EnemyWave, AWaveDestroyedBeforeItsSetUpGivesItsOrdersBack) {
    // The copy is destroyed before its half-second set-up: none of its bots will ever be born.
    WaveRig w(30, 4);
    w.start();
    // Still before the set-up at 0.5 s, so the orders can only come back because OrderWave filled
    // spawnsRemaining beforehand.
    w.rig.seconds(0.2);
    ASSERT_EQ(w.director->pendingSpawns, 4);
    for (EnemyWave* wave : w.waves())
        if (wave != w.preset.get()) engine::destroy(wave->object());
    w.rig.frames(1);
    EXPECT_EQ(w.director->pendingSpawns, 0);
    // With nothing alive or pending all 10 places are open, so the wave size of 4 is the limit
    // again.
    EXPECT_EQ(w.director->ComputeSpawnCount(0), 4);  // the cap is free again
}

TEST(EnemyWaveController, FewBotsLeftPullsFarStragglersToTheNearestPointPastTheMinimum) {
    WaveRig w(3, 3, {30, 60, 70, 100});
    engine::test::LogCapture log;
    // From x = -10 the points are about 40, 70, 80 and 110 m away, so distances from the player
    // differ from the plain x values.
    w.rig.placePlayer({-10, 0, 0});
    w.start();
    w.rig.seconds(2.7);
    ASSERT_EQ(w.director->AllEnemies.size(), 3u);
    // far is exactly 120 m from the player, which already counts as far away since only smaller
    // distances are skipped; near is about 105 m away.
    const Vector3 far{110, 0, 0}, near{95, 0, 2};
    w.director->AllEnemies[0]->find<engine::NavAgent>()->warp(far);
    w.director->AllEnemies[1]->find<engine::NavAgent>()->warp(near);
    w.rig.frames(1);
    w.director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);
    // The point at x = 30 is only 40 m from the player, under the minimum of 60, so the one at x =
    // 60, about 70 m away, is the nearest allowed.
    EXPECT_NEAR(w.director->AllEnemies[0]->transform().position().x, 60.0f, 0.01f);  // 120 m out: pulled in
    EXPECT_NEAR(w.director->AllEnemies[1]->transform().position().x, 95.0f, 0.01f);  // 105 m: stays
    EXPECT_EQ(engine::test::linesWith(log, "Relocated enemy"), 1);
    EXPECT_TRUE(w.director->audiPlayed);

    // With the points gone the call stops at its warning, before it looks at any bot.
    w.preset->enemySpawnPoints.clear();
    w.director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "No spawn points available in enemyWavePreset."), 1);
}

TEST(EnemyWaveController, AFarBodyWhoseAgentIsOffIsMovedWithoutAWarp) {
    WaveRig w(3, 3, {30, 60, 70, 100});
    engine::test::LogCapture log;
    w.rig.placePlayer({-10, 0, 0});
    w.start();
    w.rig.seconds(2.7);
    ASSERT_EQ(w.director->AllEnemies.size(), 3u);
    engine::NavAgent* agent = w.director->AllEnemies[0]->find<engine::NavAgent>();
    agent->warp({110, 0, 0});
    w.rig.frames(1);
    agent->setEnabled(false);  // as a death leaves it until the body goes
    w.director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);
    EXPECT_NEAR(w.director->AllEnemies[0]->transform().position().x, 60.0f, 0.01f);
    // A disabled agent must not be asked to warp at all. The move has to come from setting the
    // position, and the missing error line shows that it did.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "warp"), 0);
}

TEST(EnemyWaveController, EnteringANewRegionAsksForAWaveAndOverlapsAlternate) {
    WaveRig w(30, 6);
    auto region = [&](const char* name, Vector3 at) {
        Ref<WanderRegion> r = w.rig.world.spawn<WanderRegion>(name);
        r->transform().setPosition(at);
        r->radius = 10.0f;
        return r;
    };
    // Both centres are 5 m from (40, 0, 0) and the radius is 10 m, so the player will stand in
    // both at once. From the origin they are about 40 m away, out of reach.
    Ref<WanderRegion> north = region("North", {40, 0, 5}), south = region("South", {40, 0, -5});
    w.director->AllWanderRegions = {north, south};
    engine::test::LogCapture log;
    w.start();
    w.rig.frames(5);
    EXPECT_EQ(engine::test::linesWith(log, "Player entered new region"), 0);
    w.rig.placePlayer({40, 0, 0});
    w.rig.frames(1);
    EXPECT_EQ(engine::test::linesExactly(log, "Player entered new region: North"), 1);
    // The first wave's 6 orders are still pending, which leaves 4 of the 10 places although the
    // wave size is 6.
    EXPECT_EQ(engine::test::linesExactly(log, "New Wave in Region North: spawning 4 (alive: 0, pending: 6)"), 1);
    EXPECT_EQ(w.director->pendingSpawns, 10);
    w.rig.frames(3);
    // Four frames inside both regions give North, South, North, South. The first request launched
    // a wave; the other three found the cap full, with 30 - 6 - 4 = 20 bots left to order.
    EXPECT_EQ(engine::test::linesExactly(log, "Player entered new region: South"), 2);
    EXPECT_EQ(w.director->lastRegion.get(), south.get());
    EXPECT_EQ(engine::test::linesWith(log, "pool full or no remaining (alive: 0, pending: 10, remaining: 20). Skipping."), 3);
    EXPECT_EQ(w.director->CurrentWaveNo, 1);  // region waves are not counted
}

TEST(DropEnemySetUp, OneToThreeFallingFiguresBetweenTwoAndSevenSeconds) {
    engine::test::World world;
    Ref<SceneObject> figure = world.spawnObject("Figure");
    figure->setActive(false);
    auto& landing = figure->add<EnemyLanding>();
    landing.LandingSpeed = 10.0f;
    landing.forwardSpeed = 10.0f;
    Ref<SceneObject> sky = world.spawnObject("Sky");
    sky->transform().setPosition({0, 200, 0});
    // Off while the component is added and given its template, so it does not begin before it has
    // a figure to copy.
    sky->setActive(false);
    sky->add<DropEnemySetUp>().enemyTemplate = figure;
    sky->setActive(true);
    // The readings at 1.9 s and 7.1 s enclose the whole span from 2 to 7 s in which figures may
    // appear.
    world.runUntil(1.9);
    EXPECT_EQ(sky->transform().childCount(), 0u);
    world.runUntil(7.1);
    const size_t figures = sky->transform().childCount();
    EXPECT_GE(figures, 1u);
    EXPECT_LE(figures, 3u);
    const engine::Transform& first = sky->transform().child(0);
    // A copy of the position, whereas first refers to the moving figure, so the two can be
    // compared later.
    const Vector3 at = first.position();
    const float forward = first.object().find<EnemyLanding>()->forwardSpeed;
    EXPECT_GE(forward, 4.0f);
    EXPECT_LE(forward, 12.5f);
    // Exactly one second after the last reading, so the distance covered equals the speed. Falling
    // 10 m/s from 2 s at the earliest, a figure has dropped about 61 m of its 200 by now and is
    // still in the air.
    world.runUntil(8.1);
    EXPECT_NEAR(at.y - first.position().y, 10.0f, 0.2f);  // down at its landing speed
    EXPECT_NEAR(first.position().z - at.z, forward, 0.2f);  // along its facing, unrotated: +z
}
