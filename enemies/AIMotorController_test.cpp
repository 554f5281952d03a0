/*
 * Checks how the motor picks its next path point and its next wander region, with hand-placed
 * points and regions in a fresh world for each test. The path tests use Walker, which feeds the
 * same points to the waypoint group and to the motor's own vector list, so one table of results
 * holds for both overloads of PickNextWaypoint. The region tests fill WanderRegions, run a frame,
 * then follow how TempWanderRegion is used up and refilled as regions are chosen.
 */
#include "enemies/AIMotorController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/WanderRegion.h"

namespace {

using engine::Ref;
using engine::Vector3;

// A path of `count` points at x = 1, 2, ... (so no point is the zero vector), and the same points
// as the motor's wander points.
struct Walker {
    // The points are only made children of the path object; nothing here writes path->wayPoints,
    // which pathIndex searches. The frame at the end therefore has to run before a test asks for a
    // point.
    explicit Walker(engine::test::World& world, int count) {
        motor = world.spawn<AIMotorController>("Walker");
        path = world.spawn<MWaypointGroup>("Path");
        for (int i = 0; i < count; ++i) {
            Ref<engine::SceneObject> p = engine::SceneObject::create("P" + std::to_string(i), path->object());
            p->transform().setPosition(point(i));
            motor->WanderWayPointGroup.push_back(point(i));
        }
        motor->waypointGroup = path;
        world.frame();
    }
    static Vector3 point(int i) { return {static_cast<float>(i + 1), 0.0f, 0.0f}; }
    // Index of what the path version returned; -1 for none.
    int pathIndex(int from) {
        // Matches by reference, not by position. A transform that is not in wayPoints gives -2, so
        // a wrong object cannot pass for the -1 of a row that expects no point.
        Ref<engine::Transform> next = motor->PickNextWaypoint(nullptr, from);
        if (!next) return -1;
        for (size_t i = 0; i < path->wayPoints.size(); ++i)
            if (path->wayPoints[i] == next) return static_cast<int>(i);
        return -2;
    }
    int wanderIndex(int from) {
        const Vector3 next = motor->PickNextWaypoint(from);
        // The vector overload has no null to return, so a zero vector stands for "none". Point 0
        // lies at x = 1, which makes x - 1 the index: x = 3 gives 2.
        if (next.sqrMagnitude() < 1e-10f) return -1;
        return static_cast<int>(next.x) - 1;
    }
    Ref<AIMotorController> motor;
    Ref<MWaypointGroup> path;
};

TEST(AIMotorController, NextWaypointWalksBackAndForthOrRound) {
    struct Row {
        int count, index;
        bool loop, backwards;
        int next;  // -1: none
        bool backwardsAfter;
    };
    // On an open path the step turns at an end: from index 2 of 3 it goes to 1 and sets
    // countBackwards, and from 0 while backwards it goes to 1 and clears it. A single point
    // returns itself and leaves the flag alone. An index out of range acts like the nearest end: 7
    // behaves as 2, and -4 as 0.
    const Row rows[] = {
        {3, 0, false, false, 1, false}, {3, 1, false, false, 2, false}, {3, 2, false, false, 1, true},
        {3, 1, false, true, 0, true},   {3, 0, false, true, 1, false},  {3, 2, true, false, 0, false},
        {2, 1, false, false, 0, true},  {1, 0, false, false, 0, false}, {1, 0, false, true, 0, true},
        {0, 0, true, false, -1, false}, {0, 0, false, false, -1, false}, {3, 7, false, false, 1, true},
        {3, -4, false, false, 1, false},
    };
    for (bool wander : {false, true})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(wander ? "wander" : "path") + " count " + std::to_string(r.count) + " index " +
                         std::to_string(r.index) + (r.loop ? " looped" : "") + (r.backwards ? " backwards" : ""));
            // A new world for each row keeps a countBackwards turned by one row from leaking into
            // the next.
            engine::test::World world;
            Walker w(world, r.count);
            w.motor->closLoop = r.loop;
            w.motor->countBackwards = r.backwards;
            EXPECT_EQ(wander ? w.wanderIndex(r.index) : w.pathIndex(r.index), r.next);
            // Has to come after the pick, because the pick itself may turn the flag.
            EXPECT_EQ(w.motor->countBackwards, r.backwardsAfter);
        }
}

TEST(AIMotorController, PathsAreWalkedFromTheirFirstPoint) {
    struct Sequence {
        int count;
        bool loop;
        std::vector<int> visits;
    };
    const Sequence sequences[] = {
        {3, false, {0, 1, 2, 1, 0, 1, 2}},
        {3, true, {0, 1, 2, 0, 1, 2, 0}},
        {2, false, {0, 1, 0, 1, 0}},
    };
    for (bool wander : {false, true})
        for (const Sequence& s : sequences) {
            SCOPED_TRACE(std::to_string(s.count) + (s.loop ? " looped" : "") + (wander ? " wander" : " path"));
            engine::test::World world;
            Walker w(world, s.count);
            w.motor->closLoop = s.loop;
            // The first 0 is put in by hand, since PickNextWaypoint only gives the successor of an
            // index. Each result is fed back in while the motor keeps its direction between calls:
            // 0, 1, 2, turn, 1, 0, turn, 1, 2.
            std::vector<int> visits = {0};
            while (visits.size() < s.visits.size())
                visits.push_back(wander ? w.wanderIndex(visits.back()) : w.pathIndex(visits.back()));
            EXPECT_EQ(visits, s.visits);
        }
}

TEST(AIMotorController, NoPathMeansNoNextPoint) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    world.frame();
    // The two overloads report a missing path differently: a null reference here, the zero vector
    // below.
    EXPECT_FALSE(motor->PickNextWaypoint(nullptr, 0));
    EXPECT_EQ(motor->PickNextWaypoint(0), Vector3::zero());
}

TEST(AIMotorController, IndexOfFindsTheFirstEqualPoint) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    // {2, 0, 5} stands at 1 and at 3, so a search that kept the last match would give 3.
    motor->WanderWayPointGroup = {{1, 0, 1}, {2, 0, 5}, {3, 0, 3}, {2, 0, 5}};
    struct Row {
        const char* name;
        Vector3 point;
        int index;
    };
    // The match allows a small difference: 1e-6 still finds index 2, while 1e-4 counts as a miss.
    // A miss gives 0, the same number as a match on the first point.
    const Row rows[] = {
        {"exact", {3, 0, 3}, 2},
        {"off by 1e-6", {3.000001f, 0, 3}, 2},
        {"off by 1e-4", {3.0001f, 0, 3}, 0},
        {"duplicated", {2, 0, 5}, 1},
        {"absent", {9, 9, 9}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(motor->IndexOf(r.point), r.index);
    }
}

// ---------------------------------------------------------------- region choice

Ref<WanderRegion> regionAt(engine::test::World& world, const char* name, Vector3 at) {
    auto region = world.spawn<WanderRegion>(name);
    region->transform().setPosition(at);
    return region;
}

// A string for the empty reference too, so that a failed comparison prints which region was
// chosen.
std::string nameOf(const Ref<WanderRegion>& region) { return region ? region->name() : "none"; }

TEST(AIMotorController, RegionsAreVisitedNearestFirstOnceEachBeforeTheRefill) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    motor->transform().setPosition({0, 0, 0});
    // Both regions are 10 away, so the tie is settled by list order and East comes first.
    motor->WanderRegions = {regionAt(world, "East", {10, 0, 0}), regionAt(world, "West", {-10, 0, 0})};
    world.frame();
    engine::LogCapture log;
    std::vector<std::string> chosen;
    for (int i = 0; i < 3; ++i) {
        motor->UpdateRegion();
        chosen.push_back(nameOf(motor->currentWanderRegion));
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"East", "West", "East"}));
    // Two updates use up both regions; the third refills the list with two and takes East, which
    // leaves one.
    EXPECT_EQ(motor->TempWanderRegion.size(), 1u);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Region Updated"), 3);

    // GetClosestWanderRegion does not refill an empty list; that happens in UpdateRegion.
    motor->TempWanderRegion.clear();
    EXPECT_FALSE(motor->GetClosestWanderRegion());
}

TEST(AIMotorController, TheNearestRegionWinsAndDestroyedOnesAreSkipped) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    motor->transform().setPosition({0, 0, 0});
    auto gone = regionAt(world, "Gone", {1, 0, 0});
    motor->WanderRegions = {regionAt(world, "Far", {30, 0, 0}), gone, regionAt(world, "Near", {0, 0, -8})};
    world.frame();
    // The frame after the destroy lets it take effect before PopulateRegion builds the working
    // list.
    engine::destroy(gone->object());
    world.frame();
    motor->PopulateRegion();
    // Near is 8 away and Far 30. Each call removes the region it returns, so the same call gives
    // Far next and then nothing.
    EXPECT_EQ(nameOf(motor->GetClosestWanderRegion()), "Near");
    EXPECT_EQ(nameOf(motor->GetClosestWanderRegion()), "Far");
    EXPECT_FALSE(motor->GetClosestWanderRegion());
    // Only the destroyed entry is left: the next update refills the list.
    motor->UpdateRegion();
    EXPECT_EQ(nameOf(motor->currentWanderRegion), "Near");
}

TEST(AIMotorController, TheRegionHunterPicksOneOfTheTwoRegionsNearestThePlayer) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    Ref<engine::SceneObject> player = world.spawnObject("Player");
    player->transform().setPosition({100, 0, 100});
    motor->transform().setPosition({0, 0, 0});
    motor->HuntPlayerRegion = true;
    motor->playerTransform = player->transform();
    motor->WanderRegions = {regionAt(world, "Fifty", {150, 0, 100}), regionAt(world, "Five", {100, 0, 105}),
                            regionAt(world, "Ten", {90, 0, 100})};
    world.frame();
    motor->PopulateRegion();
    int five = 0, ten = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string chosen = nameOf(motor->GetClosestWanderRegion());
        five += chosen == "Five";
        ten += chosen == "Ten";
        // A hunter's choice is not removed from the list, so all 1000 draws are made from the same
        // three regions.
        ASSERT_EQ(motor->TempWanderRegion.size(), 3u);
    }
    EXPECT_EQ(five + ten, 1000);
    // For an even choice the standard deviation is about 16 in 1000 draws, so a margin of 60
    // rarely fails by chance.
    EXPECT_NEAR(five, 500, 60);
}

TEST(AIMotorController, TheRegionHunterWithoutAPlayerMeasuresFromItself) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    Ref<engine::SceneObject> player = world.spawnObject("Player");
    motor->transform().setPosition({200, 0, 0});
    motor->HuntPlayerRegion = true;
    // From the motor at x = 200, North is 3 away, South 5 and AtOrigin 200. Choosing AtOrigin
    // would mean that the distance was taken from somewhere other than the motor.
    motor->WanderRegions = {regionAt(world, "AtOrigin", {0, 0, 0}), regionAt(world, "North", {200, 0, 3}),
                            regionAt(world, "South", {200, 0, -5})};
    world.frame();
    struct Case {
        const char* name;
        bool destroyPlayer;
    };
    // The order of the cases matters: the first needs playerTransform still unset, and the second
    // sets it and then destroys the player for good.
    for (const Case c : {Case{"never known", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        if (c.destroyPlayer) {
            motor->playerTransform = player->transform();
            engine::destroy(*player);
            world.frame();
        }
        engine::LogCapture log;
        for (int i = 0; i < 50; ++i) {
            motor->UpdateRegion();
            ASSERT_NE(nameOf(motor->currentWanderRegion), "AtOrigin");
            ASSERT_NE(nameOf(motor->currentWanderRegion), "none");
        }
        EXPECT_EQ(motor->TempWanderRegion.size(), 3u);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Region Updated"), 50);
        // The total equals the number of "Region Updated" lines, so a missing player adds no
        // errors of its own.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 50);
    }
}

TEST(AIMotorController, WithoutRegionsNothingIsChosenOrLogged) {
    engine::test::World world;
    auto motor = world.spawn<AIMotorController>("Walker");
    motor->UseWanderRegions = true;
    world.frame();
    for (bool hunt : {false, true}) {
        SCOPED_TRACE(hunt ? "hunting" : "nearest");
        motor->HuntPlayerRegion = hunt;
        engine::LogCapture log;
        // Without regions the update must leave the current region and the wander points empty in
        // both modes, and log no line at any level.
        motor->UpdateRegion();
        EXPECT_FALSE(motor->currentWanderRegion);
        EXPECT_TRUE(motor->WanderWayPointGroup.empty());
        EXPECT_EQ(engine::test::linesWith(log, "Region Updated"), 0);
    }
}

}  // namespace
