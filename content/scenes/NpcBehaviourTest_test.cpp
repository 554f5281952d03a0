/*
 * Loads the NPC scene headlessly and checks it in two ways. One test lets the autopilot move the
 * player and compares the characters' state at two moments between its scripted steps; the other
 * runs without an autopilot and counts heap allocations over settled frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
#include "enemies/AIMotorController.h"

namespace {

// Yields null when the object or its motor is absent, so callers check before dereferencing.
AIMotorController* motor(const char* name) {
    engine::SceneObject* o = engine::findObject(name);
    return o ? o->find<AIMotorController>() : nullptr;
}

TEST(NpcBehaviourTest, TheCharactersWatchPatrolHuntAndFollow) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("NpcBehaviourTest"));
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("NpcBehaviour");
    ASSERT_TRUE(pilot);
    engine::Engine::setAutopilot(pilot.get());
    world.runUntil(12.0);
    AIMotorController* hunter = motor("Hunter");
    AIMotorController* patroller = motor("Patroller");
    AIMotorController* companion = motor("Companion");
    AIMotorController* offMesh = motor("OffMesh");
    ASSERT_TRUE(hunter && patroller && companion && offMesh);
    EXPECT_EQ(hunter->attackRange, 2048.0f);
    EXPECT_TRUE(hunter->isRoutineRunning("AttackTarget"));
    // The patroller heard the plain shot only.
    EXPECT_TRUE(patroller->heardPlayer || patroller->isRoutineRunning("AttackTarget"));
    EXPECT_EQ(engine::test::linesWith(log, "OffMesh  <color=red>NPC can't find Navmesh:</color>"), 1);
    EXPECT_FALSE(offMesh->isRoutineRunning("StandWatch"));
    // It starts at x = 100 and jogs at 3 m/s, so covering 20 m takes about 7 of the 12 s.
    EXPECT_LT(hunter->transform().position().x, 80.0f);
    EXPECT_FALSE(companion->followPlayer);
    // The pilot's first follow command comes at 13 s and the stay command 5 s later, so 16 s falls
    // between them.
    world.runUntil(16.0);
    EXPECT_TRUE(companion->followPlayer);
    // The engine was given a raw pointer, so it is cleared before the pilot is destroyed.
    engine::Engine::setAutopilot(nullptr);
}

TEST(NpcBehaviourTest, SteadyFramesAllocateNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("NpcBehaviourTest"));
    // Past the first activations, the zombie's release and the first region changes.
    world.runUntil(3.0);
    engine::test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
