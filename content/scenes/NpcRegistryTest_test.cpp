/*
 * Loads the same scene into a fresh World in each test and lets frames pass before checking
 * anything. The first test judges the characters by the driver's log lines alone, so its
 * LogCapture has to exist before the scene loads. The other two fetch the scaler or the registry
 * from its static instance once frames have run, and check tiers, list size and allocations there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIMotorController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/NPCRegistry.h"

namespace {

using engine::test::textsWith;

// The targets a character was given, in order, from the driver's "[RegistryTest] <npc> -> <target>".
std::vector<std::string> targetsOf(const engine::LogCapture& log, const std::string& npc) {
    const std::string prefix = "[RegistryTest] " + npc + " -> ";
    std::vector<std::string> targets;
    // Cuts at the end of the prefix wherever it sits in the line: "[RegistryTest] Hunter ->
    // Player" gives "Player".
    for (const std::string& line : textsWith(log, prefix)) targets.push_back(line.substr(line.find(prefix) + prefix.size()));
    return targets;
}

TEST(NpcRegistryTest, TheAutopilotRunShowsEachSideOnItsTargets) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("NpcRegistryTest"));
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("NpcRegistry");
    ASSERT_TRUE(pilot);
    // The test makes the pilot itself, so it has to call it on both sides of each frame.
    for (int frame = 0; frame < 1200; ++frame) {
        pilot->frameStart();
        world.frame();
        pilot->frameEnd();
    }
    // Compares the whole list, so a second target line fails even if it names the player again.
    EXPECT_EQ(targetsOf(log, "Hunter"), std::vector<std::string>{"Player"});
    for (const char* companion : {"Companion 1", "Companion 2"}) {
        SCOPED_TRACE(companion);
        const std::vector<std::string> targets = targetsOf(log, companion);
        // Without this, a companion that logged no target would pass the loop below unchecked.
        EXPECT_FALSE(targets.empty());
        for (const std::string& t : targets) EXPECT_NE(t, "Player");
    }
    EXPECT_EQ(targetsOf(log, "Side 5").front(), "Side 6");
    EXPECT_EQ(targetsOf(log, "Side 6").front(), "Side 5");
    // The character placed before the registry is listed and queried like the others; it notices
    // the standing player, and loses him while he lies prone.
    const std::vector<std::string> early = targetsOf(log, "Early");
    EXPECT_GE(std::count(early.begin(), early.end(), "Player"), 2);
    EXPECT_EQ(engine::test::linesWith(log, "[RegistryTest] the player is prone"), 1);
    EXPECT_EQ(engine::test::linesWith(log, "[RegistryTest] the player is crouched"), 1);
}

TEST(NpcRegistryTest, TheSceneReadsTheShippedTiers) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("NpcRegistryTest"));
    world.runFrames(20);
    DifficultyScaler* scaler = DifficultyScaler::Instance.get();
    ASSERT_TRUE(scaler && scaler->config);
    struct Row {
        int level, minLevel, maxLevel;
    };
    // Each level is the lowest of its tier, so a lower bound taken as exclusive would show: level
    // 6 has to give 6 to 10, not 1 to 5.
    for (const Row r : {Row{1, 1, 5}, Row{6, 6, 10}, Row{26, 26, 99}}) {
        SCOPED_TRACE(r.level);
        scaler->currentLevel = r.level;
        const DifficultyTier tier = scaler->GetCurrentTier();
        EXPECT_EQ(tier.minLevel, r.minLevel);
        EXPECT_EQ(tier.maxLevel, r.maxLevel);
    }
}

TEST(NpcRegistryTest, SteadyQueriesAndReactivationsAllocateNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("NpcRegistryTest"));
    // Past the pooled character's first reactivation at 2 s.
    world.runUntil(2.5);
    NPCRegistry* registry = NPCRegistry::instance.get();
    ASSERT_TRUE(registry);
    engine::SceneObject* pooled = engine::findObject("Pooled");
    ASSERT_TRUE(pooled);
    const size_t listed = registry->Npcs.size();
    EXPECT_EQ(listed, 7u);
    engine::test::AllocationScope scope;
    world.runFrames(300);  // queries every 0.3 s, reactivations at 4 s and 6 s
    EXPECT_EQ(scope.count(), 0u);
    // Still 7 after the pooled character's reactivations: a repeated registration would give 8.
    EXPECT_EQ(registry->Npcs.size(), listed);
    EXPECT_TRUE(pooled->activeInHierarchy());
}

}  // namespace
