/*
 * Runs the motor inside a loaded scene, frame by frame, and checks its public state together with
 * the agent, animator, brain and waypoint manager around it. MotorScene supplies the scene and the
 * helpers; a test typically lets EnemyA arrive at its first point, sets the motor's fields or
 * raises an event, then steps frames and looks at the outcome. Expected times are given in frames
 * of 1/60 s. Because shifts apply at least a frame after the request, the tests step frames before
 * they check a new state.
 */
#include "missions/coverenemies/PlayerMovementController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/line.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverEnemyScene.h"

namespace {

using cover_enemy_test::CoverEnemyScene;
using enum playerMoveState;

// The motor scene with "EnemyA" (first point S1, standing ready there, moves drawn from Move
// and LowCover) and "EnemyB" (first point Behind1, crouched there).
struct MotorScene : CoverEnemyScene {
    // The hook may edit the scene before the motors start. That is needed for values such as
    // initialPoint, which onStart reads once.
    explicit MotorScene(const std::function<void(CoverEnemyScene&)>& beforeStart = {})
        : CoverEnemyScene(beforeStart, "CoverEnemyMotorTest", "EnemyA") {}

    // These lookups dereference what they find, so the name has to exist in the scene and carry
    // the component.
    static TargetSpot& spot(const char* name) { return *engine::findObject(name)->find<TargetSpot>(); }
    static AIWaypointsManager& manager() { return *engine::findObject("Waypoints")->find<AIWaypointsManager>(); }
    static PlayerMovementController& motorOf(const char* name) {
        return *engine::findObject(name)->find<PlayerMovementController>();
    }
    engine::NavAgent& agent() const { return *enemy().find<engine::NavAgent>(); }

    // Frames until `done` holds (at most `limit`); -1 when it never did.
    int until(const std::function<bool()>& done, int limit = 1200) {
        // A frame runs before the first check, so the smallest result is 1 even if the condition
        // held beforehand. The default limit of 1200 frames is 20 s. Callers compare the result
        // with 0 to turn a -1 into a failure.
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (done()) return n;
        }
        return -1;
    }
    // EnemyA through its first approach to S1, standing ready there.
    void arrive() {
        // Both conditions are needed: the state must have become the one to take at the point, and
        // Arrived must have lowered isMoving. A failed assertion here leaves this helper but not
        // the calling test.
        ASSERT_GT(until([&] { return motor().currentMoveState == Idle && !motor().isMoving; }), 0);
        // The arrival frame only switches the state; StandReady runs in the frame after it and
        // sets the pose and the permission to fire.
        frame();
    }
    // Counts entries instead of answering yes or no, because two enemies holding one point put it
    // into the reserved list twice.
    static int held(const TargetSpot& s, const std::vector<engine::Ref<TargetSpot>>& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == &s; }));
    }
};

float distance2d(engine::Vector3 a, engine::Vector3 b) {
    // The vectors are copies, so levelling them leaves the caller's values alone.
    a.y = b.y = 0.0f;
    return (a - b).magnitude();
}

TEST(PlayerMovementController, FirstApproachSprintsThenStandsReady) {
    MotorScene s;
    PlayerMovementController& m = s.motor();
    const TargetSpot& s1 = MotorScene::spot("S1");
    // The point is held from onStart on, before this test has stepped a frame.
    EXPECT_EQ(m.currentSpot.get(), &s1);
    EXPECT_TRUE(s1.isSpotReserved);
    EXPECT_EQ(MotorScene::held(s1, MotorScene::manager().availableSpots), 0);
    s.frames(10);
    EXPECT_TRUE(m.isMoving);
    EXPECT_FLOAT_EQ(s.agent().speed, 4.0f);
    EXPECT_TRUE(s.animator().getBool("Sprint"));
    // The motor skips OpenLocomotionState while sprinting, so none of the walking flags may be up.
    for (const char* name : {"OnLocomotion", "MoveForward", "MoveBackward", "StrafeLeft", "StrafeRight"})
        EXPECT_FALSE(s.animator().getBool(name)) << name;

    s.arrive();
    EXPECT_LE(distance2d(m.transform().position(), s1.transform().position()), 0.5f);
    // Set by StandReady in the extra frame at the end of arrive, not by the arrival itself.
    EXPECT_TRUE(s.brain().getEngaged);
    EXPECT_TRUE(m.canReload);
    EXPECT_TRUE(s.animator().getBool("Idle"));
    EXPECT_EQ(MotorScene::held(s1, MotorScene::manager().reservedSpots), 1);
}

// A reload start draws the next state: a Move right after the first approach waits 1 s and then
// walks to a free point; any other draw applies after one frame.
TEST(PlayerMovementController, ShiftTable) {
    struct Case {
        const char* name;
        // One entry per list, so the random draw has a known result.
        std::vector<playerMoveState> states;
        // `standing` differs from `applied` in each row, otherwise the wait for the new state
        // would end on its first frame without a shift.
        playerMoveState previous, standing, applied;
        int frames;  // until applied
    };
    // In the first row Move follows Move, so the wait is 1 s, or 60 frames. In the second the
    // previous state is Idle, which makes the wait 0 s, and the shift takes one frame.
    const Case cases[] = {
        {"a Move after the first approach", {Move}, Move, Idle, Move, 60},
        {"a Move after an Idle draw", {Move}, Idle, Idle, Move, 1},
        {"an Idle draw", {Idle}, Move, Crouched, Idle, 1},
        {"a low-cover draw", {LowCover}, Move, Idle, LowCover, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorScene s;
        s.arrive();
        PlayerMovementController& m = s.motor();
        m.toShiftStates = c.states;
        // Overwrites the history the approach left, so the row alone decides whether the Move
        // counts as a repeat.
        m.previousState = c.previous;
        m.currentMoveState = c.standing;
        m.SetUpNewMoveState();
        // Already changed here, although the state itself has not been applied yet.
        EXPECT_EQ(m.previousState, c.applied);
        const int frames = s.until([&] { return m.currentMoveState == c.applied; }, 200);
        // A shift that never came returns -1 and fails in each row: even where 1 is expected, the
        // difference is 2.
        EXPECT_NEAR(frames, c.frames, 1);
        if (c.applied != Move) continue;
        const TargetSpot& s1 = MotorScene::spot("S1");
        // The new point was drawn while S1 was still reserved, so S1 could not come up; only
        // afterwards did it go back to the free list, once.
        EXPECT_NE(m.currentSpot.get(), &s1);
        EXPECT_EQ(MotorScene::held(s1, MotorScene::manager().availableSpots), 1);
        EXPECT_FALSE(m.isSprinting);
        s.frames(5);
        // The walking speed of this scene, against 4 during the first sprint.
        EXPECT_FLOAT_EQ(s.agent().speed, 2.0f);
        EXPECT_TRUE(m.isMoving);
    }
}

TEST(PlayerMovementController, DrawsWhileWalkingOrFromAnEmptyListChangeNothing) {
    MotorScene s;
    PlayerMovementController& m = s.motor();
    s.frames(5);
    ASSERT_TRUE(m.isMoving);
    // A low-cover draw would apply within a frame if it were accepted, so 30 frames are ample to
    // show that a walking enemy ignores it.
    m.toShiftStates = {LowCover};
    m.SetUpNewMoveState();
    s.frames(30);
    EXPECT_EQ(m.currentMoveState, Move);
    EXPECT_EQ(m.previousState, Move);

    s.arrive();
    m.toShiftStates.clear();
    engine::LogCapture log;
    // Two calls but one warning, since the motor remembers that it has warned.
    m.SetUpNewMoveState();
    m.SetUpNewMoveState();
    // Longer than the 1 s a repeated Move may wait, so a late shift would show up as well.
    s.frames(90);
    EXPECT_EQ(m.currentMoveState, Idle);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "toShiftStates is empty on EnemyA"), 1);
}

// The low-cover stay: a whole number of seconds from its bounds (the upper one excluded), then
// the exit state at once; all the while no reload, no firing, the cover pose.
TEST(PlayerMovementController, LowCoverStaysItsDrawnTime) {
    struct Case {
        int minimum, maximum;
        std::vector<int> seconds;
    };
    // With the upper bound excluded, 1..2 leaves only 1 s, and 2..5 leaves 2, 3 or 4 s.
    for (const Case& c : {Case{1, 2, {1}}, Case{2, 5, {2, 3, 4}}}) {
        for (uint64_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " seed " + std::to_string(seed));
            MotorScene s;
            s.arrive();
            // Seeded after the arrival, so the number of frames walked does not shift the draws
            // that follow.
            engine::Random::seed(seed);
            PlayerMovementController& m = s.motor();
            // The bounds have to be in place before the shift is requested, because the request
            // itself draws the length of the stay.
            m.minStayTime = c.minimum;
            m.maximumStayTime = c.maximum;
            m.possibleStatesOnExitCover = {Crouched};
            m.SetUpNewMoveState(LowCover);
            ASSERT_GT(s.until([&] { return m.currentMoveState == LowCover; }, 5), 0);
            // Counts the frames after the one in which low cover was applied.
            int frames = 0;
            bool poseHeld = true;
            // The longest stay of 4 s takes about 242 frames, so 400 ends the loop only if the
            // exit fails.
            while (m.currentMoveState == LowCover && frames < 400) {
                s.frame();
                ++frames;
                // The frame of the shift is counted, but its pose is no longer that of the stay
                // and is not checked.
                if (m.currentMoveState != LowCover) break;
                poseHeld = poseHeld && !m.canReload && !s.brain().getEngaged && s.animator().getBool("LowCover") &&
                           s.animator().layerWeight(AIBrainAnimationsController::shootingLayer) == 0.0f &&
                           !s.enemy().find<engine::AimSolver>()->enabled();
            }
            EXPECT_TRUE(poseHeld);
            // The first frame in cover only marks it; the stay follows; its end shifts state one
            // frame later.
            const int stay = static_cast<int>(std::lround((frames - 2) / 60.0));
            EXPECT_NE(std::find(c.seconds.begin(), c.seconds.end(), stay), c.seconds.end()) << frames << " frames";
            // A stay of 1 s gives 62 frames and one of 4 s gives 242. One frame of tolerance
            // leaves room for the summed frame times landing just below the limit.
            EXPECT_NEAR(frames, stay * 60 + 2, 1);
            EXPECT_EQ(m.currentMoveState, Crouched);
            // The crouched state has to run for a frame, since StandReady clears the cover values
            // there.
            s.frame();
            EXPECT_FALSE(m.isInCover);
            EXPECT_FALSE(m.hasCalculatingCoverConstrains);
            EXPECT_FALSE(m.isCoverStayTimEnded);
        }
    }
}

TEST(PlayerMovementController, LowCoverWithoutAnExitStateIsKept) {
    MotorScene s;
    s.arrive();
    PlayerMovementController& m = s.motor();
    m.possibleStatesOnExitCover.clear();
    engine::LogCapture log;
    m.SetUpNewMoveState(LowCover);
    // Five seconds, far past the end of the stay. The frames after the end return at
    // isCoverStayTimEnded and do not look at the list again.
    s.frames(300);
    EXPECT_EQ(m.currentMoveState, LowCover);
    EXPECT_TRUE(m.isInCover);
    EXPECT_TRUE(m.isCoverStayTimEnded);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "possibleStatesOnExitCover is empty on EnemyA"),
              1);
}

TEST(PlayerMovementController, WherePointLiesTable) {
    struct Case {
        engine::Vector3 local;
        AnimationStates state;
    };
    using enum AnimationStates;
    // The fourth row has its largest coordinate behind the enemy. In the last one height is
    // largest, so the state must stay at the Idle set beforehand.
    const Case cases[] = {
        {{3, 0, 1}, StrafeRight}, {{-3, 0, 1}, StrafeLeft}, {{0, 0, 2}, MoveForward},
        {{0.5f, 0, -2}, MoveBackward}, {{0, 5, 1}, Idle},
    };
    MotorScene s;
    PlayerMovementController& m = s.motor();
    // The second pose is moved, turned by 90° and doubled in size; the same answers there show
    // that the enemy's own axes decide, not those of the world.
    for (const auto& [position, yaw, scale] :
         {std::tuple{engine::Vector3{0, 0, 0}, 0.0f, 1.0f}, std::tuple{engine::Vector3{2, 0, -3}, 90.0f, 2.0f}}) {
        m.transform().setPosition(position);
        m.transform().setRotation(engine::Quaternion::fromEuler(0.0f, yaw, 0.0f));
        m.transform().setLocalScale({scale, scale, scale});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.local.x) + " " + std::to_string(c.local.y) + " " + std::to_string(c.local.z) +
                         " yaw " + std::to_string(yaw));
            // Put back before each case, so a call that changes nothing is told apart from one
            // that repeats the last result. No frame runs in between that could overwrite it.
            m.currentLocomotionState = Idle;
            // transformPoint takes the local position into the world, and WherePointLies has to
            // undo exactly that.
            m.WherePointLies(m.transform().transformPoint(c.local));
            EXPECT_EQ(m.currentLocomotionState, c.state);
        }
    }
    // A tie between the sideways and the ahead coordinates decides nothing.
    m.transform().setPosition({});
    // With no turn and unit scale the local coordinates are exactly 1 and 1; a rotation could
    // round them apart and break the tie.
    m.transform().setRotation(engine::Quaternion::identity());
    m.transform().setLocalScale({1, 1, 1});
    m.currentLocomotionState = Idle;
    m.WherePointLies({1, 0, 1});
    EXPECT_EQ(m.currentLocomotionState, Idle);
}

// Started ready (not firing), the enemy faces along its path, level; once it has fired it keeps
// its facing; the arrival frame turns nothing.
TEST(PlayerMovementController, FacesItsPathUntilItFires) {
    // The brain must not engage at the start, because an enemy that has fired no longer turns
    // along its path.
    MotorScene s([](CoverEnemyScene& scene) { scene.brain().initialState = AIStates::FiringIdle; });
    engine::LogCapture log;
    PlayerMovementController& m = s.motor();
    s.frames(20);
    ASSERT_TRUE(m.isMoving);
    EXPECT_TRUE(m.canLookSteeringTarget);
    for (int i = 0; i < 20; ++i) {
        s.frame();
        const engine::Vector3 euler = m.transform().rotation().eulerAngles();
        EXPECT_NEAR(euler.x, 0.0f, 0.01f);
        EXPECT_NEAR(euler.z, 0.0f, 0.01f);
        engine::Vector3 ahead = s.agent().nextCorner() - m.transform().position();
        // The motor levels its direction as well, so the comparison has to leave out the height.
        ahead.y = 0.0f;
        // Close to a corner a small step changes the direction a lot, so only corners more than
        // 0.5 away are compared.
        if (ahead.magnitude() > 0.5f) {
            // A dot product of 0.98 allows about 11 degrees between the facing and the way to the
            // corner.
            EXPECT_GT(engine::Vector3::dot(ahead.normalized(), m.transform().forward()), 0.98f);
        }
    }
    // Stands in for the enemy having fired. The motor itself raises canLookSteeringTarget in
    // onStart and otherwise just reads it.
    s.brain().getEngaged = true;
    s.frames(2);
    EXPECT_FALSE(m.canLookSteeringTarget);
    const engine::Quaternion kept = m.transform().rotation();
    s.arrive();
    // Compared without tolerance: the rotation must not have been written at all on the rest of
    // the way.
    EXPECT_TRUE(m.transform().rotation() == kept);
    // The motor passes over directions too short to face, so the engine has no reason to warn
    // about a zero look direction.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "Look rotation"), 0);
}

// Two enemies given one first point both hold it; a point freed by one is drawable while the
// other stands on it; with no free point the mover stays where it is and stands ready again.
TEST(PlayerMovementController, SharedAndScarcePoints) {
    // Set before the start, because onStart reserves whatever point it finds in the field.
    MotorScene s([](CoverEnemyScene&) { MotorScene::motorOf("EnemyB").initialPoint = MotorScene::spot("S1"); });
    const TargetSpot& s1 = MotorScene::spot("S1");
    AIWaypointsManager& manager = MotorScene::manager();
    // One entry per holder, so the shared point is listed twice.
    EXPECT_EQ(MotorScene::held(s1, manager.reservedSpots), 2);
    EXPECT_EQ(MotorScene::motorOf("EnemyB").currentSpot.get(), &s1);
    s.arrive();
    PlayerMovementController& a = s.motor();
    a.SetUpNewMoveState(Move);
    s.frames(2);
    EXPECT_NE(a.currentSpot.get(), &s1);
    // EnemyA's move gives back one of the two entries; the other still belongs to EnemyB.
    EXPECT_EQ(MotorScene::held(s1, manager.availableSpots), 1);
    EXPECT_EQ(MotorScene::held(s1, manager.reservedSpots), 1);
    EXPECT_EQ(MotorScene::motorOf("EnemyB").currentSpot.get(), &s1);

    // EnemyA must be at rest at its new point first, so that the following Move finds itself
    // already within reach of it.
    ASSERT_GT(s.until([&] { return a.currentMoveState == Idle && !a.isMoving; }), 0);
    while (!manager.availableSpots.empty()) manager.ReserveSpot(manager.availableSpots.front().get());
    // The free list is empty from here on, so ShiftState keeps the point and the destination, and
    // the next arrival check ends the Move.
    const TargetSpot* kept = a.currentSpot.get();
    const engine::Vector3 standing = a.transform().position();
    engine::LogCapture log;
    a.SetUpNewMoveState(Move);
    ASSERT_GT(s.until([&] { return a.currentMoveState == Idle; }, 30), 0);
    EXPECT_EQ(a.currentSpot.get(), kept);
    EXPECT_LT(distance2d(a.transform().position(), standing), 0.5f);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "PlayerMovementController: no free spot for EnemyA"),
              1);
}

TEST(PlayerMovementController, AimingSwapsTheMarkerForTheHighlight) {
    MotorScene s;
    PlayerMovementController& m = s.motor();
    engine::EventList<bool>& zoom = InputControl::instance->onZoomedInOutDelegateEvents;
    engine::EventList<>& finalBullet = GameEffectsController::instance->onPlayingFinalBullet;
    const engine::SceneObject& pivot = *m.hudNavigationPivot;
    const engine::SceneObject& focus = *m.playerFocusEffect;

    // Raised directly on the event list first, which tests the motor's handler without any input.
    zoom.raise(true);
    EXPECT_FALSE(pivot.activeSelf());
    EXPECT_TRUE(focus.activeSelf());
    zoom.raise(false);
    EXPECT_TRUE(pivot.activeSelf());
    EXPECT_FALSE(focus.activeSelf());
    // The same swap again, this time started through InputControl's own aiming.
    InputControl::instance->AimState(true);
    InputControl::instance->aim = true;
    s.frames(2);
    EXPECT_TRUE(focus.activeSelf());
    InputControl::instance->AimState(false);
    s.frames(2);
    EXPECT_FALSE(focus.activeSelf());

    finalBullet.raise();
    EXPECT_FALSE(pivot.activeSelf());
    EXPECT_FALSE(focus.activeSelf());

    // The health is set without a death, so the motor is still subscribed. The highlight staying
    // dark shows that the handler itself turns the dead away.
    s.health().Health = 0;
    zoom.raise(true);
    EXPECT_FALSE(focus.activeSelf());
    EXPECT_FALSE(pivot.activeSelf());
}

TEST(PlayerMovementController, TheDeadAndTheGoneLeaveThePlayersLists) {
    MotorScene s;
    engine::EventList<bool>& zoom = InputControl::instance->onZoomedInOutDelegateEvents;
    engine::EventList<>& finalBullet = GameEffectsController::instance->onPlayingFinalBullet;
    const size_t zoomListeners = zoom.listenerCount(), bulletListeners = finalBullet.listenerCount();
    // Both motors listen to each list. The zoom list may have further listeners, so its count is a
    // lower bound, while the final bullet has exactly these two.
    ASSERT_GE(zoomListeners, 2u);
    ASSERT_EQ(bulletListeners, 2u);
    s.motor().OnPlayerDeath();
    EXPECT_EQ(zoom.listenerCount(), zoomListeners - 1);
    EXPECT_EQ(finalBullet.listenerCount(), bulletListeners - 1);

    engine::LogCapture log;
    // This motor goes without a death, so OnPlayerDeath never unsubscribes it; the lists have to
    // be rid of it all the same, and raising them must log no error.
    engine::destroy(MotorScene::motorOf("EnemyB"));
    s.frames(2);
    zoom.raise(true);
    finalBullet.raise();
    EXPECT_EQ(zoom.listenerCount(), zoomListeners - 2);
    EXPECT_EQ(finalBullet.listenerCount(), 0u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST(PlayerMovementController, WithoutTheCoverPlayerOneErrorLine) {
    CoverEnemyScene s;  // the brain scene: no cover player, no director
    // Opened after the scene is built, so the lines counted below come from the enemy spawned
    // next.
    engine::LogCapture log;
    engine::SceneObject& enemy = CoverEnemyScene::spawnEnemy({2.0f, 0.0f, 2.0f});
    s.frames(30);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no InputControl for"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no GameEffectsController for"), 1);
    // Without a cover player and a director there are no lists to leave, and the death must still
    // go through.
    enemy.find<PlayerMovementController>()->OnPlayerDeath();
    EXPECT_FALSE(enemy.find<PlayerMovementController>()->isPlayerActive);
}

// The death: the motor stops on the mesh, drops the death pose once and does nothing more, not
// even a shift already waiting; its point stays held.
TEST(PlayerMovementController, DeathStopsEverything) {
    MotorScene s;
    s.arrive();
    PlayerMovementController& m = s.motor();
    m.toShiftStates = {Move};
    m.previousState = Move;
    m.SetUpNewMoveState();  // applies in 1 s
    // A third of the 1 s wait has passed, so the shift is still pending when the enemy dies.
    s.frames(20);
    const TargetSpot* held = m.currentSpot.get();
    const auto reserved = MotorScene::manager().reservedSpots.size();
    int deaths = 0;
    s.brain().OnPlayerDied.add([&] { ++deaths; });

    // Goes through the body part and the health, so the death reaches the motor by the brain's
    // event instead of a direct call.
    s.enemy().transform().find("Body")->object().find<BodyPartHealth>()->TakeDamage(150.0f, nullptr, engine::Hit{});
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(m.isPlayerActive);
    EXPECT_FALSE(m.isMoving);
    EXPECT_TRUE(s.agent().stopped);
    EXPECT_FLOAT_EQ(s.animator().layerWeight(AIBrainAnimationsController::deathLayer), 1.0f);
    const engine::Vector3 at = m.transform().position();

    // The motor still hears the reload event after the death. That starts a second shift, which
    // must come to nothing like the first.
    s.brain().OnReloadEndEvents.raise();
    // Two seconds outlast both 1 s waits.
    s.frames(120);
    EXPECT_EQ(m.currentMoveState, Idle);
    EXPECT_EQ(m.currentSpot.get(), held);
    EXPECT_TRUE(held->isSpotReserved);
    EXPECT_EQ(MotorScene::manager().reservedSpots.size(), reserved);
    EXPECT_LT(distance2d(m.transform().position(), at), 0.05f);
}

// Arrival: within the stopping distance and at rest; the agent is stopped and let go again in
// that frame, and the state becomes the one to take there.
TEST(PlayerMovementController, ArrivalRule) {
    MotorScene s;
    s.arrive();
    PlayerMovementController& m = s.motor();
    m.onReachState = Crouched;
    // The destination is still the point it stands on, so a single frame is enough to arrive
    // again.
    m.currentMoveState = Move;
    s.frame();
    EXPECT_EQ(m.currentMoveState, Crouched);
    // Arrived stops the agent and onFrame releases it afterwards; exchanging the two would leave
    // it halted.
    EXPECT_FALSE(s.agent().stopped);
    EXPECT_FALSE(m.isMoving);

    m.currentMoveState = Move;
    // goTo runs before the arrival check, so the distant point already counts in this same frame.
    m.toMovePoint = MotorScene::spot("S3").transform().position();
    s.frame();
    EXPECT_EQ(m.currentMoveState, Move);
    EXPECT_TRUE(m.isMoving);
}

TEST(PlayerMovementController, PathLineStartsAtTheEnemy) {
    MotorScene s;
    const engine::Line& line = *s.enemy().find<engine::Line>();
    EXPECT_FLOAT_EQ(line.startWidth, 0.1f);
    EXPECT_FLOAT_EQ(line.endWidth, 0.1f);
    s.frames(10);
    ASSERT_TRUE(s.agent().hasRoute());
    // The line is drawn from where the enemy stood when the frame began, so the position and the
    // number of corners are taken before it.
    const engine::Vector3 before = s.motor().transform().position();
    const size_t corners = s.agent().corners().size();
    s.frame();
    // One point for the enemy itself, then the corners of the path.
    EXPECT_EQ(line.positionCount(), static_cast<int>(1 + corners));
    EXPECT_LT((line.position(0) - before).magnitude(), 0.01f);
}

// A point beyond the walkable edge of the floor: the enemy walks to the nearest place it can
// reach and keeps trying; an enemy standing off the mesh stays where it is. Neither raises an
// engine error.
TEST(PlayerMovementController, UnreachablePointsAndOffMeshEnemies) {
    MotorScene s;
    s.arrive();
    PlayerMovementController& m = s.motor();
    AIWaypointsManager& manager = MotorScene::manager();
    // Leaves S2, released below, as the only point the draw can return.
    manager.availableSpots.clear();
    TargetSpot& s2 = MotorScene::spot("S2");
    s2.transform().setPosition({11.0f, 0.0f, 8.0f});  // 1.5 m beyond the walkable edge
    manager.UnReserveSpot(&s2);
    engine::LogCapture log;
    m.SetUpNewMoveState(Move);
    s.frames(720);
    // The remaining distance stays above the stopping distance, so the Move never ends and the
    // motor asks for the same point each frame.
    EXPECT_EQ(m.currentMoveState, Move);
    EXPECT_TRUE(m.isMoving);
    EXPECT_GT(m.transform().position().x, 8.5f);  // at the walkable edge, still on its way
    EXPECT_NEAR(m.transform().position().z, 8.0f, 0.5f);

    // Staged far outside the floor and without a first point, so the agent has no mesh under it
    // when it starts.
    engine::Ref<engine::SceneObject> lost = cover_enemy_content::stageEnemy(
        "Lost", {40.0f, 0.0f, 40.0f}, manager, nullptr, Idle, {Move}, nullptr);
    ASSERT_TRUE(lost);
    lost->setActive(true);
    s.frames(60);
    EXPECT_LT(distance2d(lost->transform().position(), {40.0f, 0.0f, 40.0f}), 0.01f);
    // One line for 60 frames of trying, since the motor reports this once.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Lost stands off the navigation mesh"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "engine error"), 0);
}

// Twenty enemies walk between points, turning and drawing their paths: nothing is allocated.
TEST(PlayerMovementController, WalkingEnemiesAllocateNothing) {
    MotorScene s([](CoverEnemyScene&) {
        AIWaypointsManager& manager = MotorScene::manager();
        // Thirty further points in six columns and five rows: x runs from -8 to 8 in steps of 3.2,
        // z from -9 to -4.2 in steps of 1.2.
        for (int i = 0; i < 30; ++i) {
            auto& spot = engine::SceneObject::create("Extra" + std::to_string(i), manager.object())->add<TargetSpot>();
            spot.transform().setPosition({-8.0f + static_cast<float>(i % 6) * 3.2f, 0.0f,
                                          -9.0f + static_cast<float>(i / 6) * 1.2f});
            manager.UnReserveSpot(&spot);
        }
        // With the two enemies of the scene these make twenty. They start on six places, three
        // enemies to each.
        for (int i = 0; i < 18; ++i) {
            engine::Ref<engine::SceneObject> e = cover_enemy_content::stageEnemy(
                ("Walker" + std::to_string(i)).c_str(), {-8.0f + static_cast<float>(i % 6) * 3.0f, 0.0f, -4.0f}, manager,
                manager.GetAvailableSpot(), Idle, {Move}, nullptr);
            // Set while the enemy is still inactive, so its brain starts without firing and the
            // enemy turns along its path.
            e->find<AIBrain>()->initialState = AIStates::FiringIdle;
            e->setActive(true);
        }
    });
    std::vector<PlayerMovementController*> motors;
    std::vector<engine::SceneObject*> all;
    engine::allObjects(all);
    for (engine::SceneObject* o : all)
        if (PlayerMovementController* m = o->find<PlayerMovementController>()) motors.push_back(m);
    ASSERT_EQ(motors.size(), 20u);
    // The motors on their own: without guns no burst sequence starts a routine.
    for (PlayerMovementController* m : motors)
        if (AIFireBrain* gun = m->object().findInChildren<AIFireBrain>()) engine::destroyNow(*gun);
    // A move for every enemy standing ready, each its own moment.
    auto step = [&](int frame) {
        // Each enemy gets its turn every 90 frames, 13 frames apart from its neighbour: the first
        // at frame 0, the second at frame 77. An enemy still walking is passed over until its next
        // turn.
        for (size_t i = 0; i < motors.size(); ++i)
            if ((frame + static_cast<int>(i) * 13) % 90 == 0 && !motors[i]->isMoving) motors[i]->SetUpNewMoveState(Move);
    };
    int frame = 0;
    // Five seconds of warming up, in which reused buffers such as the path points can grow to
    // their working size.
    for (; frame < 300; ++frame) {
        step(frame);
        s.frame();
    }
    // Counting starts here, so the setup and the growth before it do not matter.
    engine::test::AllocationScope scope;
    int moving = 0;
    for (; frame < 600; ++frame) {
        step(frame);
        s.frame();
        // Adds one for each walking enemy and frame, at most 20 × 300 = 6000.
        for (const PlayerMovementController* m : motors) moving += m->isMoving;
    }
    EXPECT_EQ(scope.count(), 0u);
    // Guards against an empty success: without enough walking in the measured stretch, zero
    // allocations would prove nothing.
    EXPECT_GT(moving, 1000);
}

}  // namespace
