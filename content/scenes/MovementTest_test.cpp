#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace {

// The course scene driven by its autopilot.
struct Course {
    engine::test::World world;
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("MovementTest");

    explicit Course(const char* scene = "MovementTest") {
        EXPECT_TRUE(engine::Scenes::load(scene));
        engine::Engine::setAutopilot(pilot.get());
    }
    ~Course() { engine::Engine::setAutopilot(nullptr); }
    FPSRigidBodyWalker& walker() const { return *FPSPlayer::instance->FPSWalkerComponent; }
};

// Stands in for a water volume: the fields it sets on entering and leaving deep water.
void setUnderWater(FPSRigidBodyWalker& walker, bool under) {
    walker.inWater = walker.swimming = walker.belowWater = walker.holdingBreath = under;
    if (under) walker.swimStartTime = walker.diveStartTime = engine::time();
}

using engine::test::linesWith;

TEST(MovementTest, TheCourseRunsEveryMove) {
    engine::LogCapture log;
    Course course;
    course.world.runFrames(1800);
    for (const char* move : {"[MovementTest] sprinting", "[MovementTest] crouched", "[MovementTest] prone",
                             "[MovementTest] lean -0.75", "[MovementTest] on the platform"})
        EXPECT_GE(linesWith(log, move), 1) << move;
    EXPECT_EQ(linesWith(log, "[MovementTest] climbing"), 2);  // both towers
    EXPECT_EQ(linesWith(log, "[MovementTest] lean 0.75"), 0);  // the wall by the lean spot
    // The 6 m ledge hurts, the 5 m one does not.
    EXPECT_EQ(linesWith(log, "[MovementTest] health"), 1);
    EXPECT_NEAR(FPSPlayer::instance->hitPoints, 88.0f, 0.4f);
    EXPECT_FALSE(course.walker().playerParented);
    EXPECT_EQ(course.walker().transform().parent(), nullptr);
    // Besides the camera's per-frame diagnostics: the first draw (no level selected is information).
    int errors = 0;
    for (const engine::LogLine& l : log.lines())
        errors += l.level == engine::LogLevel::Error && l.text.find("user defined") == std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST(MovementTest, SteadyFramesOfTheCourseAllocateNothing) {
    Course course;
    course.world.runFrames(60);
    engine::Log::setEnabled(false);  // the autopilot's own lines are not the game's frames
    engine::test::AllocationScope allocations;
    course.world.runFrames(600);  // walk, sprint, crouch, prone, lean, jump
    EXPECT_EQ(allocations.count(), 0u);
    engine::Log::setEnabled(true);
    EXPECT_GT(course.walker().transform().position().z, 3.0f);
}

TEST(MovementTest, UnderWaterTheWeaponIsLoweredAndThePlayerSwimsUp) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("MovementTest"));
    world.runFrames(60);
    FPSRigidBodyWalker& walker = *FPSPlayer::instance->FPSWalkerComponent;
    setUnderWater(walker, true);
    world.runFrames(20);
    EXPECT_TRUE(walker.hideWeapon);
    EXPECT_FALSE(walker.RigidbodyComponent->useGravity());
    setUnderWater(walker, false);
    world.runFrames(20);
    EXPECT_FALSE(walker.hideWeapon);
    EXPECT_TRUE(walker.RigidbodyComponent->useGravity());
}

// The benchmark's scene: the course with 40 character bodies standing on the floor.
TEST(MovementTest, TheCrowdVariantStandsItsCharacters) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("MovementTestCrowd"));
    world.runFrames(120);
    std::vector<engine::CapsuleCollider*> capsules, characters;
    engine::findAllOfType(capsules);
    for (engine::CapsuleCollider* c : capsules)
        if (c->object().layer() == 13) characters.push_back(c);
    ASSERT_EQ(characters.size(), 40u);
    for (engine::CapsuleCollider* c : characters) EXPECT_NEAR(c->transform().position().y, 0.9f, 0.05f);
}

}  // namespace
