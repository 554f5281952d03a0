/*
 * Checks where the placement service puts the player, which way the view turns, and which spawn
 * points become busy. Most cases build a Placement scene, run a frame so the components have
 * started, set busy flags or break a reference, and then call one of the two UpdatePosition
 * overloads. The drawn index is random, so tests that depend on it peek at the next draw
 * beforehand. Others cover the angle wrapping, the hold time of a spawn point and the delayed
 * placement at start.
 */
#include "modes/botmatch/PlayerPositinUpdater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/SmoothMouseLook.h"

namespace player_placement_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;


// A player body (kinematic, as a death leaves it) at (0, 1, 0) facing yaw 30, his look, and four
// spawn points along x with the yaws 0, 90, 270 and 300.
struct Placement {
    engine::test::World world;
    Ref<SceneObject> player;
    Ref<SmoothMouseLook> look;
    std::vector<Ref<SpawnPoint>> points;
    Ref<PlayerPositinUpdater> updater;

    // By default the placement at start is off, so the player stays at his starting place until a
    // test calls UpdatePosition.
    explicit Placement(bool startPlacement = false) {
        player = world.spawnObject("Player");
        player->transform().setPosition({0.0f, 1.0f, 0.0f});
        player->transform().setEuler({0.0f, 30.0f, 0.0f});
        auto& body = player->add<engine::RigidBody>();
        body.setKinematic(true);
        body.setUseGravity(false);  // no floor here: a placed player stays where he is put
        look = world.spawn<SmoothMouseLook>("Look");
        look->setEnabled(false);  // only its yaw is of interest here
        updater = world.spawn<PlayerPositinUpdater>("Updater");
        updater->updateOnStart = startPlacement;
        updater->useYTransform = true;
        updater->fpsPlayer = player->transform();
        updater->playeRotationControl = look;
        const float yaws[] = {0.0f, 90.0f, 270.0f, 300.0f};
        for (int i = 0; i < 4; ++i) {
            Ref<SceneObject> o = world.spawnObject("Spawn" + std::to_string(i));
            // The points stand at x 10, 20, 30 and 40, clear of the player's x of 0, so a position
            // identifies one point without doubt.
            o->transform().setPosition({10.0f * static_cast<float>(i + 1), 1.0f, 5.0f});
            o->transform().setEuler({0.0f, yaws[i], 0.0f});
            points.push_back(o->add<SpawnPoint>().self());
            updater->randomSpawnPoints.push_back(o->transform());
        }
    }
    Vector3 at() const { return player->transform().position(); }
    // Finds the point by position, with a small tolerance for float error. It gives -1 when the
    // player stands on none of them, as he does before a placement; unset or destroyed entries are
    // skipped.
    int pointAt() const {
        for (size_t i = 0; i < updater->randomSpawnPoints.size(); ++i) {
            const engine::Transform* point = updater->randomSpawnPoints[i].get();
            if (point && (point->position() - at()).magnitude() < 1e-4f) return static_cast<int>(i);
        }
        return -1;
    }
    // The index the next placement draws, without using it up.
    static int nextDraw(int count) {
        // Restoring the state makes the next UpdatePosition repeat this draw, provided count
        // equals the size of its list.
        const auto state = engine::Random::state();
        const int a = engine::Random::range(0, count);
        engine::Random::setState(state);
        return a;
    }
    // The simulation is counted at 60 frames a second, and the added half rounds to the nearest
    // frame: 3.5 s gives 210.
    void seconds(float s) { world.runFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST(PlayerPositinUpdater, WrapAngleTable) {
    struct Case {
        float angle, wrapped;
    };
    // The rows cover the edges: exactly 180 is kept, 540 leaves a remainder of 180, and -270 is
    // not folded because just values above 180 are.
    for (const Case& c : {Case{270, -90}, Case{180, 180}, Case{540, 180}, Case{-90, -90}, Case{0, 0},
                          Case{-270, -270}, Case{359.5f, -0.5f}})
        EXPECT_FLOAT_EQ(PlayerPositinUpdater::WrapAngle(c.angle), c.wrapped) << c.angle;
}

TEST(SpawnPoint, APingHoldsThePointFiveSecondsFromTheFirstPing) {
    engine::test::World world;
    auto point = world.spawn<SpawnPoint>("Spawn");
    world.frame();
    point->PingSpawnPoint();
    EXPECT_TRUE(point->IsBusy);
    world.runFrames(120);
    // This ping comes at frame 120, while the point is still held. It must not lengthen the first
    // hold, which ends at frame 300.
    point->PingSpawnPoint();  // its own release, 5 s after this one
    world.runFrames(178);
    // 120 + 178 = 298 frames have passed since the first ping, just short of 300; the 4 frames
    // that follow lead past it.
    EXPECT_TRUE(point->IsBusy);
    world.runFrames(4);  // 5 s after the first ping
    EXPECT_FALSE(point->IsBusy);
    // Set by hand, so that the second ping's release at frame 420 has something to clear; 302 +
    // 121 = 423 lies just after it.
    point->IsBusy = true;
    world.runFrames(121);  // the second ping's release comes due
    EXPECT_FALSE(point->IsBusy);
}

TEST(PlayerPositinUpdater, FreePointTable) {
    struct Case {
        const char* name;
        std::vector<bool> busy;
        int expected;  // -1: the drawn point
    };
    for (const Case& c : {Case{"none busy", {false, false, false, false}, 0},
                          Case{"the first busy", {true, false, false, false}, 1},
                          Case{"all but the last busy", {true, true, true, false}, 3},
                          Case{"all busy", {true, true, true, true}, -1}}) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.world.frame();
        for (size_t i = 0; i < c.busy.size(); ++i) p.points[i]->IsBusy = c.busy[i];
        // The peek comes right before the placement, as any draw in between would make it wrong.
        // The result matters in the row where all points are busy.
        const int a = Placement::nextDraw(4);
        engine::LogCapture log;
        p.updater->UpdatePosition(nullptr);
        const int want = c.expected >= 0 ? c.expected : a;
        EXPECT_EQ(p.pointAt(), want);
        // Flags set beforehand must survive, and just the chosen point may be added. An expected
        // -1 matches no index, so a fallback to the drawn point changes no flag.
        for (size_t i = 0; i < c.busy.size(); ++i)
            EXPECT_EQ(p.points[i]->IsBusy, c.busy[i] || static_cast<int>(i) == c.expected) << i;
        EXPECT_EQ(engine::test::linesExactly(log, "Player Spawned At here"), c.expected >= 0 ? 1 : 0);
    }
    {
        // The first placement takes point 0 and the one at 2 s takes point 1. At 5.5 s point 0 has
        // been released, while point 1 is held until 7 s, so the third placement returns to point
        // 0.
        SCOPED_TRACE("two placements within 5 s");
        Placement p;
        p.world.frame();
        p.updater->UpdatePosition();
        const int first = p.pointAt();
        p.seconds(2.0f);
        p.updater->UpdatePosition();
        EXPECT_NE(p.pointAt(), first);
        p.seconds(3.5f);  // the first point is free again
        p.updater->UpdatePosition();
        EXPECT_EQ(p.pointAt(), first);
    }
}

TEST(PlayerPositinUpdater, PlacementOnAGivenPlaceTable) {
    {
        SCOPED_TRACE("on a given place: exactly there, facing its yaw less the player's");
        Placement p;
        p.world.frame();
        Ref<SceneObject> place = p.world.spawnObject("Landing");
        place->transform().setPosition({-7.0f, 40.0f, 3.0f});
        place->transform().setEuler({0.0f, 200.0f, 0.0f});
        p.updater->UpdatePosition(place->transform());
        EXPECT_EQ(p.at(), (Vector3{-7.0f, 40.0f, 3.0f}));
        // The place has yaw 200 and the player 30, so the look gets 200 - 30 = 170.
        EXPECT_NEAR(p.look->rotationX, 170.0f, 1e-3f);
        EXPECT_FALSE(p.player->find<engine::RigidBody>()->isKinematic());
        // A given place must not use up a spawn point.
        for (const auto& point : p.points) EXPECT_FALSE(point->IsBusy);
    }
    {
        SCOPED_TRACE("without a place: the free point, facing the drawn point");
        Placement p;
        p.world.frame();
        p.points[0]->IsBusy = true;
        const int a = Placement::nextDraw(4);
        p.updater->UpdatePosition(nullptr);
        EXPECT_EQ(p.pointAt(), 1);
        // Position and facing come from different points: the player stands on point 1, but a
        // drawn point with yaw 90 turns the look to 60.
        EXPECT_NEAR(p.look->rotationX, p.points[static_cast<size_t>(a)]->transform().euler().y - 30.0f, 1e-3f);
    }
    {
        SCOPED_TRACE("off: the target's x and z at the player's own height");
        Placement p;
        p.world.frame();
        p.updater->useYTransform = false;
        Ref<SceneObject> target = p.world.spawnObject("Target");
        target->transform().setPosition({4.0f, 9.0f, -6.0f});
        p.updater->targetTransform = target->transform();
        p.updater->UpdatePosition(nullptr);
        // The height stays at the player's 1 and does not become the target's 9.
        EXPECT_EQ(p.at(), (Vector3{4.0f, 1.0f, -6.0f}));
        for (const auto& point : p.points) EXPECT_FALSE(point->IsBusy);  // points give the facing only
        EXPECT_FALSE(p.player->find<engine::RigidBody>()->isKinematic());
    }
}

TEST(PlayerPositinUpdater, PlacementOnAFreePointFacesTheDrawnPoint) {
    Placement p;
    p.world.frame();
    p.points[0]->IsBusy = true;
    // Draws until the drawn point is not the free one, so the facing shows where it comes from.
    int a = Placement::nextDraw(4);
    // Each pass uses up one draw to move the sequence on, then peeks again. Point 1 is the free
    // one here, since point 0 was marked busy.
    while (a == 1) {
        engine::Random::range(0, 4);
        a = Placement::nextDraw(4);
    }
    engine::LogCapture log;
    p.updater->UpdatePosition();
    EXPECT_EQ(p.pointAt(), 1);
    EXPECT_TRUE(p.points[1]->IsBusy);
    const float yaw = p.points[static_cast<size_t>(a)]->transform().euler().y;
    // This overload wraps the yaw and does not subtract the player's own 30: a drawn yaw of 270
    // gives -90.
    EXPECT_NEAR(p.look->rotationX, PlayerPositinUpdater::WrapAngle(yaw), 1e-3f);
    const std::vector<engine::LogLine> lines = log.lines();
    // Two lines exactly: this overload does not write the "Player Spawned At here" line that the
    // other one logs for a free point.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "randomPositionInx==" + std::to_string(a));
    EXPECT_EQ(lines[1].text, "Player position Updated");
    EXPECT_FALSE(p.player->find<engine::RigidBody>()->isKinematic());
}

TEST(PlayerPositinUpdater, StartPlacementWaitsItsDelayAndTheLatestUpdaterServes) {
    Placement p(true);
    p.updater->updateDelay = 0.5f;
    auto second = p.world.spawn<PlayerPositinUpdater>("Second");
    second->updateOnStart = false;
    // The updater that woke last holds the instance, yet the first one still carries out its own
    // placement at start.
    EXPECT_EQ(PlayerPositinUpdater::instance.get(), second.get());
    // The delay of 0.5 s is 30 frames. After 25 the player has not moved, and after 35 he stands
    // on point 0, the first free one.
    p.world.runFrames(25);
    EXPECT_EQ(p.pointAt(), -1);
    p.world.runFrames(10);
    EXPECT_EQ(p.pointAt(), 0);
}

// Scene data a placement needs and cannot find: one error line, and nobody moves, or the player
// is placed without turning when only the look is missing.
TEST(PlayerPositinUpdater, BadSceneDataTable) {
    struct Case {
        const char* name;
        void (*spoil)(Placement&);
        bool moves;
    };
    const Case cases[] = {
        {"no points", [](Placement& p) { p.updater->randomSpawnPoints.clear(); }, false},
        {"no player", [](Placement& p) { p.updater->fpsPlayer = nullptr; }, false},
        {"no target", [](Placement& p) { p.updater->useYTransform = false; }, false},
        {"no look", [](Placement& p) { p.updater->playeRotationControl = nullptr; }, true},
        {"every point unusable",
         [](Placement& p) {
             // The points fail in different ways: here the object lives on without its SpawnPoint,
             // the next entry is unset, and the last two objects are destroyed entirely.
             engine::destroyNow(*p.points[0]);  // no SpawnPoint left on it
             p.updater->randomSpawnPoints[1] = nullptr;
             engine::destroyNow(p.points[2]->object());
             engine::destroyNow(p.points[3]->object());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.world.frame();
        c.spoil(p);
        // given selects the overload; the place passed is still null, so both have to work from
        // the same spoilt scene data.
        for (const bool given : {false, true}) {
            engine::LogCapture log;
            if (given)
                p.updater->UpdatePosition(nullptr);
            else
                p.updater->UpdatePosition();
            EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
            EXPECT_EQ(p.at() != (Vector3{0.0f, 1.0f, 0.0f}), c.moves);
            // Puts the player back so that the second overload is measured from the same start.
            p.player->transform().setPosition({0.0f, 1.0f, 0.0f});
        }
        // This holds for all rows: either the placement is refused before the look is touched, or
        // the updater has no look to turn.
        EXPECT_EQ(p.look->rotationX, 0.0f);
    }
    {
        SCOPED_TRACE("an unusable entry is never free");
        Placement p;
        p.world.frame();
        // Entry 0 has lost its SpawnPoint and entry 1 is unset, so the free search must pass over
        // both and reach 2.
        engine::destroyNow(*p.points[0]);
        p.updater->randomSpawnPoints[1] = nullptr;
        while (Placement::nextDraw(4) < 2) engine::Random::range(0, 4);  // a usable point gives the facing
        // The draw is 2 or 3 by now; an unusable drawn point would have the placement refused
        // before the search began.
        p.updater->UpdatePosition(nullptr);
        EXPECT_EQ(p.pointAt(), 2);
    }
}

}  // namespace player_placement_test
