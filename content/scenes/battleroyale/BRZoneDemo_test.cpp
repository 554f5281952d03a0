/*
 * Both tests load the demo scene into a fresh world, give its player to the registered autopilot
 * and step the frames by hand. The first checks the zone's geometry and the bot cap on each frame
 * until 55 unscaled seconds, then the totals at the level's end. The second runs on into sudden
 * death and counts heap allocations over 300 frames. The engine is handed a plain pointer to a
 * pilot the test owns, so each test clears it as its last step, before the pilot is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "player/FPSPlayer.h"

namespace {

// The distance between the two circles' centres on the ground plane; height is left out. A next
// centre 3 m east and 4 m north gives 5.
float brDemoOffset(const BRZoneManager& zone) {
    return std::hypot(zone.nextCenter.x - zone.currentCenter.x, zone.nextCenter.z - zone.currentCenter.z);
}

}  // namespace

TEST(BRZoneDemo, TheZoneShrinksThroughItsPhasesWhileTheWavesKeepToTheirCapUntilTheLevelEnd) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("BRZoneDemo"));
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("BRZoneDemo");
    ASSERT_TRUE(pilot);
    engine::Engine::setAutopilot(pilot.get());
    world.frame();
    BRZoneManager* zone = BRZoneManager::Instance.get();
    EnemyWaveController* director = EnemyWaveController::Instance.get();
    ASSERT_TRUE(zone && director && FPSPlayer::instance);
    int phasesSeen = 0, lastPhase = -1, most = 0;
    float radius = 1e9f;
    bool slowMotionSeen = false;
    // Unscaled time bounds the loop because the level end slows scaled time, which would stretch
    // the run.
    while (engine::unscaledTime() < 55.0f) {
        world.frame();
        int existing = 0;
        for (const auto& bot : director->AllEnemies) existing += bot ? 1 : 0;
        most = std::max(most, existing + director->pendingSpawns);
        ASSERT_LE(existing + director->pendingSpawns, director->maxActiveEnemies);
        if (zone->currentState == ZoneState::Idle) continue;
        EXPECT_LE(zone->currentRadius, radius + 1e-4f);  // the blue circle only ever shrinks
        radius = zone->currentRadius;
        if (zone->currentState == ZoneState::ShowingNextZone) {
            // One circle lies inside another when the offset plus the inner radius is at most the
            // outer radius: with 40 m now and 25 m next, the centre may move up to 15 m.
            EXPECT_LE(brDemoOffset(*zone) + zone->nextRadius, zone->currentRadius + 1e-3f);
            if (zone->currentPhaseIndex != lastPhase) ++phasesSeen;
            lastPhase = zone->currentPhaseIndex;
        }
        slowMotionSeen = slowMotionSeen || engine::timeScale() < 0.2f;
    }
    EXPECT_EQ(phasesSeen, 4);
    EXPECT_EQ(zone->currentState, ZoneState::SuddenDeath);
    // The peak must reach the cap, so the check in the loop can't pass merely because too few bots
    // came.
    EXPECT_EQ(most, director->maxActiveEnemies);
    EXPECT_EQ(director->EnemiesDied, 8);
    EXPECT_EQ(engine::test::linesExactly(log, "Level Ended"), 1);
    EXPECT_TRUE(slowMotionSeen);
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_TRUE(director->WinPanel->activeSelf());
    EXPECT_TRUE(FPSPlayer::instance->invulnerable);
    EXPECT_GE(engine::test::linesWith(log, "Player entered new region: RegionNorthWest"), 1);
    // The walk out of the circle cost the player zone ticks: the status line reads the next circle.
    EXPECT_TRUE(FPSPlayer::instance->hitPoints < FPSPlayer::instance->maximumHitPoints);
    engine::Engine::setAutopilot(nullptr);
}

TEST(BRZoneDemo, SteadyFramesInSuddenDeathAllocateNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("BRZoneDemo"));
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("BRZoneDemo");
    engine::Engine::setAutopilot(pilot.get());
    world.runUntil(56.0);
    ASSERT_EQ(BRZoneManager::Instance->currentState, ZoneState::SuddenDeath);
    // The demo's driver writes its report lines; the game's own frames are measured.
    if (engine::SceneObject* driver = engine::findObject("BRZoneDemoDriver")) engine::destroy(*driver);
    // One frame runs between the destroy and the scope, so removing the driver isn't counted.
    world.frame();
    engine::test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
    engine::Engine::setAutopilot(nullptr);
}
