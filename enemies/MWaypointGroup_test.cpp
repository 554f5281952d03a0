/*
 * Checks when a path collects its points and what a shuffle does to them. Children get one-letter
 * names and order() joins them, so a whole path compares as a short string such as "CAB". Cases
 * that spawn a path run one frame before they shuffle, because the group starts, and collects, in
 * that frame; the scene case instead reads the path from another object's enable, before the
 * start.
 */
#include "enemies/MWaypointGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "enemies/AIMotorController.h"

namespace {

using engine::Ref;

// A missing point shows as a dash instead of being dereferenced.
std::string order(const std::vector<Ref<engine::Transform>>& points) {
    std::string names;
    for (const auto& p : points) names += p ? p->object().name() : "-";
    return names;
}

Ref<MWaypointGroup> pathOf(engine::test::World& world, const char* names) {
    auto group = world.spawn<MWaypointGroup>("Path");
    for (const char* n = names; *n; ++n) engine::SceneObject::create(std::string(1, *n), group->object());
    return group;
}

// Reads its path while it is being enabled, as a behaviour start does.
class EnableTimeReader : public engine::Behaviour {
    ENGINE_COMPONENT(EnableTimeReader, engine::Behaviour)

public:
    Ref<MWaypointGroup> path;
    // This and pathStarted begin with values the checks reject, so the test passes only if
    // onEnable really ran.
    std::string seen = "not enabled";
    bool pathStarted = true;

protected:
    void onEnable() override {
        pathStarted = path->hasStarted();
        seen = order(path->Points());
    }
};

Ref<EnableTimeReader> sceneReader;

}  // namespace

// The reader comes before its path in the hierarchy, so it is enabled before the path starts.
ENGINE_SCENE(WaypointReaderBeforePath) {
    auto& reader = engine::SceneObject::create("Reader")->add<EnableTimeReader>();
    Ref<engine::SceneObject> path = engine::SceneObject::create("Path");
    for (const char* name : {"A", "B", "C"}) engine::SceneObject::create(name, *path);
    // The path is linked after the reader was added, so the case relies on onEnable running once
    // the scene has been built.
    reader.path = path->add<MWaypointGroup>();
    sceneReader = reader;
}

TEST(MWaypointGroup, CollectsItsChildrenInChildOrderAtStartAndNoLaterOnes) {
    engine::test::World world;
    auto group = pathOf(world, "CAB");
    EXPECT_TRUE(group->wayPoints.empty());
    world.frame();
    EXPECT_EQ(order(group->wayPoints), "CAB");
    EXPECT_EQ(group->myTransform.get(), &group->transform());
    engine::SceneObject::create("D", group->object());
    world.frame();
    EXPECT_EQ(order(group->Points()), "CAB");
}

TEST(MWaypointGroup, ACharacterReadingItsPathDuringItsEnableGetsThePoints) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("WaypointReaderBeforePath"));
    world.frame();
    ASSERT_TRUE(sceneReader);
    EXPECT_FALSE(sceneReader->pathStarted);
    EXPECT_EQ(sceneReader->seen, "ABC");
    // The start collects the same children into the same list.
    world.frame();
    EXPECT_TRUE(sceneReader->path->hasStarted());
    EXPECT_EQ(order(sceneReader->path->wayPoints), "ABC");
    // The reference is global and would otherwise outlast this world.
    sceneReader = nullptr;
}

TEST(MWaypointGroup, ShuffleOfOnePointChangesNothingAndFivePointsReplayFromTheSeed) {
    engine::test::World world;
    auto one = pathOf(world, "A");
    auto five = pathOf(world, "ABCDE");
    world.frame();
    engine::Random::seed(1);
    // With one point the loop body never runs, so nothing is drawn.
    one->Shuffle();
    EXPECT_EQ(order(one->wayPoints), "A");
    engine::Random::seed(1);
    five->Shuffle();
    // Draws of 4, 2, 0 and 1 give this order: E stays last, C and D swap to ABDCE, A and D swap to
    // DBACE, and B stays.
    EXPECT_EQ(order(five->wayPoints), "DBACE");
}

TEST(MWaypointGroup, ShuffleDrawsEveryOrderOfThreePointsEvenly) {
    engine::test::World world;
    auto group = pathOf(world, "ABC");
    world.frame();
    std::map<std::string, int> seen;
    for (int i = 0; i < 6000; ++i) {
        group->Shuffle();
        ++seen[order(group->wayPoints)];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [permutation, count] : seen) {
        SCOPED_TRACE(permutation);
        // 6000 shuffles over 6 orders average 1000 each; the standard deviation is about 29, so
        // 120 allows roughly four of them.
        EXPECT_NEAR(count, 1000, 120);
    }
}

TEST(MWaypointGroup, EveryCharacterOnAShuffledPathWalksTheNewOrder) {
    engine::test::World world;
    auto group = pathOf(world, "ABCDE");
    auto first = world.spawn<AIMotorController>("First");
    auto second = world.spawn<AIMotorController>("Second");
    first->waypointGroup = second->waypointGroup = group;
    world.frame();
    group->Shuffle();
    const std::string shuffled = order(group->wayPoints);
    // An unchanged order would let the walk below pass without showing anything.
    ASSERT_NE(shuffled, "ABCDE");
    for (int i = 0; i + 1 < 5; ++i) {
        // Index i asks for the point after it, so i runs from 0 to 3 and the expected letter is
        // the one at i + 1.
        Ref<engine::Transform> next = second->PickNextWaypoint(nullptr, i);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->object().name(), shuffled.substr(static_cast<size_t>(i) + 1, 1));
    }
}
