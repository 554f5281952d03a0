#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIMotorController.h"

namespace {

using engine::test::textsWith;

// The point names a walker reached, in order, from its "[Patrol] <walker> at <point>" lines.
std::vector<std::string> visits(const engine::LogCapture& log, const std::string& walker, size_t fromLine) {
    const std::string prefix = "[Patrol] " + walker + " at ";
    std::vector<std::string> names;
    const std::vector<engine::LogLine> lines = log.lines();
    for (size_t i = fromLine; i < lines.size(); ++i)
        if (lines[i].text.rfind(prefix, 0) == 0) names.push_back(lines[i].text.substr(prefix.size()));
    return names;
}

size_t lineIndex(const engine::LogCapture& log, const std::string& fragment) {
    const std::vector<engine::LogLine> lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) return i;
    return lines.size();
}

int indexIn(const std::vector<std::string>& order, const std::string& name) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == name) return static_cast<int>(i);
    return -1;
}

TEST(PatrolTest, WalkersFollowTheirPathsInTheOrderOfTheMoment) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("PatrolTest"));
    world.runFrames(1800);

    // Before the shuffle at frame 300 both walkers start along A, B, C.
    const size_t shuffled = lineIndex(log, "[Patrol] PathABC shuffled: ");
    ASSERT_LT(shuffled, log.lines().size());
    const std::vector<std::string> before = visits(log, "PathWalker", 0);
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before[0], "A");
    EXPECT_EQ(before[1], "B");
    EXPECT_EQ(visits(log, "LoopWalker", 0).front(), "A");

    // The new order, e.g. "B, A, C".
    const std::string text = log.lines()[shuffled].text;
    std::vector<std::string> order;
    for (size_t at = text.find(": ") + 2; at < text.size(); at += 3) order.push_back(text.substr(at, 1));
    ASSERT_EQ(order.size(), 3u);

    // After it: the loop goes round the new order, the other walker back and forth along it.
    const std::vector<std::string> looped = visits(log, "LoopWalker", shuffled);
    ASSERT_GE(looped.size(), 5u);
    for (size_t i = 1; i < looped.size(); ++i)
        EXPECT_EQ(indexIn(order, looped[i]), (indexIn(order, looped[i - 1]) + 1) % 3) << "visit " << i;
    std::vector<std::string> walked = visits(log, "PathWalker", shuffled);
    ASSERT_GE(walked.size(), 5u);
    for (size_t i = 1; i < walked.size(); ++i) {
        const int step = indexIn(order, walked[i]) - indexIn(order, walked[i - 1]);
        EXPECT_TRUE(step == 1 || step == -1) << "visit " << i;
        // It turns only at either end.
        if (i >= 2 && step != indexIn(order, walked[i - 1]) - indexIn(order, walked[i - 2])) {
            EXPECT_TRUE(indexIn(order, walked[i - 1]) == 0 || indexIn(order, walked[i - 1]) == 2) << "turned at " << i;
        }
    }

    // Read during its enable, before its path started.
    const std::vector<std::string> early = visits(log, "EarlyWalker", 0);
    ASSERT_GE(early.size(), 3u);
    EXPECT_EQ(early[0], "Two 1");
    EXPECT_EQ(early[1], "Two 2");
    // A one-point path is reached once, then held.
    EXPECT_EQ(visits(log, "OneWalker", 0), std::vector<std::string>{"One 1"});
    EXPECT_EQ(engine::test::linesWith(log, "[Patrol] OneWalker holds at One 1"), 1);

    // Every region change of a wanderer is reported, and the bad region once at its start.
    EXPECT_GE(textsWith(log, "[Patrol] Wanderer enters ").size(), 2u);
    EXPECT_GE(textsWith(log, "[Patrol] RegionHunter enters ").size(), 2u);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Region Updated"),
              static_cast<int>(textsWith(log, " enters Region").size()));
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "RegionBad"), 1);
}

TEST(PatrolTest, SteadyPatrolFramesAllocateNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PatrolTest"));
    // Past the start-up: the first regions (frame 2) and the motors' registration calls (0.25 s).
    world.runUntil(0.5);
    std::vector<AIMotorController*> wanderers;
    for (const char* name : {"Wanderer", "RegionHunter"}) {
        engine::SceneObject* o = engine::findObject(name);
        ASSERT_TRUE(o);
        wanderers.push_back(o->find<AIMotorController>());
        ASSERT_TRUE(wanderers.back()->currentWanderRegion) << name;
    }
    engine::SceneObject* standIn = engine::findObject("PlayerStandIn");
    ASSERT_TRUE(standIn);
    // The first point of each wanderer's region, to count region changes without allocating.
    engine::Vector3 firsts[2] = {wanderers[0]->WanderWayPointGroup.front(), wanderers[1]->WanderWayPointGroup.front()};
    int regionChanges = 0;
    engine::test::AllocationScope scope;
    // Long enough for both wanderers to change region at least once.
    for (int frame = 0; frame < 1200; ++frame) {
        // The hunter's regions follow the player stand-in.
        if (frame % 100 == 0)
            standIn->transform().setPosition(frame % 200 ? engine::Vector3{20, 0, 20} : engine::Vector3{-20, 0, -20});
        world.frame();
        for (int i = 0; i < 2; ++i)
            if (!wanderers[i]->WanderWayPointGroup.empty() && !(wanderers[i]->WanderWayPointGroup.front() == firsts[i])) {
                firsts[i] = wanderers[i]->WanderWayPointGroup.front();
                ++regionChanges;
            }
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GE(regionChanges, 2);
}

}  // namespace
