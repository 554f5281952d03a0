/*
 * Calls the animation driver directly on a cover enemy in a test scene and reads the result back
 * from the animator, the aim driver and the aim solver. A table covers the pose operations one by
 * one; further tests cover waking, the death draw, the reload subscription, the layer fade and an
 * enemy lacking its animator and aim parts. Each case builds its own scene, so no pose carries
 * over. The two string helpers turn many flags into one value, which makes a failure show the
 * whole pose at once.
 */
#include "missions/coverenemies/AIBrainAnimationsController.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/kits/ik/aim_ik.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/testing/CoverEnemyScene.h"

namespace {

using cover_enemy_test::CoverEnemyScene;

// The order fixes the meaning of every expected string in the table: character 1 is Idle,
// character 4 Sprint, character 12 StrafeRight. Moving or adding a name means rewriting those
// strings.
const char* const bools[] = {"Idle",         "Crouching",   "LowCover",    "Sprint",     "OnLocomotion", "WalkForward",
                             "Firing",       "FiringIdle",  "MoveForward", "MoveBackward", "StrafeLeft",  "StrafeRight"};
const char* const triggers[] = {"Hit", "Reload", "Died1", "Died2", "Died3", "Died4", "Died5"};

std::string boolsOf(const engine::Animator& animator) {
    std::string shown;
    for (const char* name : bools) shown += animator.getBool(name) ? "1" : "0";
    return shown;
}

// Joins the names of the triggers still set, in list order with a space between; none gives an
// empty string. Triggers are read with getBool just as bools are.
std::string triggersOf(const engine::Animator& animator) {
    std::string fired;
    for (const char* name : triggers)
        if (animator.getBool(name)) fired += std::string(fired.empty() ? "" : " ") + name;
    return fired;
}

// Every operation of the driver from a known pose: the twelve bools all on or all off, both upper
// layers at half weight, the spine aim at half weight, its solver on with the bools or off.
TEST(AIBrainAnimationsController, OperationsTable) {
    using Driver = AIBrainAnimationsController;
    // Expected values for one call; anything the call should not touch is expected to keep its
    // starting value, such as 0.5 for a weight.
    struct Case {
        const char* name;
        bool from;  // every bool, and the solver
        std::function<void(Driver&)> call;
        const char* bools;
        const char* triggers;
        float shooting, death, aimWeight;
        bool solver;
    };
    // Take TakeCover from all on: Idle, Crouching, Sprint, OnLocomotion and Firing go off,
    // LowCover stays on, and WalkForward, FiringIdle and the four directions are untouched, which
    // gives 001001011111.
    const Case cases[] = {
        {"PlayerMove(sprint)", true, [](Driver& d) { d.PlayerMove(true); }, "000111111111", "", 0.5f, 0.5f, 0.5f, true},
        {"PlayerMove(walk)", false, [](Driver& d) { d.PlayerMove(false); }, "000001000000", "", 0.5f, 0.5f, 0.5f, false},
        {"PlayIsIdle(standing)", true, [](Driver& d) { d.PlayIsIdle(true); }, "100011111111", "", 0.5f, 0.5f, 0.5f, true},
        {"PlayIsIdle(crouched)", true, [](Driver& d) { d.PlayIsIdle(false); }, "010011111111", "", 0.5f, 0.5f, 0.5f,
         true},
        {"TakeCover", true, [](Driver& d) { d.TakeCover(); }, "001001011111", "", 0.0f, 0.5f, 0.0f, false},
        {"OpenLocomotionState(StrafeLeft)", true,
         [](Driver& d) { d.OpenLocomotionState(AnimationStates::StrafeLeft); }, "110111110010", "", 0.5f, 0.5f, 0.5f,
         true},
        {"OpenLocomotionState(MoveBackward)", false,
         [](Driver& d) { d.OpenLocomotionState(AnimationStates::MoveBackward); }, "000010000100", "", 0.5f, 0.5f,
         0.5f, false},
        {"OpenLocomotionState(Idle)", true, [](Driver& d) { d.OpenLocomotionState(AnimationStates::Idle); },
         "111101110000", "", 0.5f, 0.5f, 0.5f, true},
        {"PlayFiring(firing)", false, [](Driver& d) { d.PlayFiring(true); }, "000000100000", "", 1.0f, 0.5f, 1.0f, true},
        {"PlayFiring(ready)", true, [](Driver& d) { d.PlayFiring(false); }, "111111011111", "", 1.0f, 0.5f, 1.0f, true},
        {"DisableShootingLayer", true, [](Driver& d) { d.DisableShootingLayer(); }, "111111001111", "", 0.0f, 0.5f,
         0.5f, true},
        {"PlayReloadAnimaiton without the reload animation", true, [](Driver& d) { d.PlayReloadAnimaiton(); },
         "111111011111", "", 0.5f, 0.5f, 0.5f, true},
        {"PlayReloadAnimaiton with the reload animation", false,
         [](Driver& d) {
             d.playReloadAnimation = true;
             d.PlayReloadAnimaiton();
         },
         "000000000000", "Reload", 0.5f, 0.5f, 0.5f, false},
        {"AdjustSpineIK(1)", false, [](Driver& d) { d.AdjustSpineIK(1); }, "000000000000", "", 0.5f, 0.5f, 1.0f, true},
        {"AdjustSpineIK(0)", true, [](Driver& d) { d.AdjustSpineIK(0); }, "111111111111", "", 0.5f, 0.5f, 0.0f, false},
        {"PlayCrouching", true, [](Driver& d) { d.PlayCrouching(); }, "010000111111", "", 0.5f, 0.5f, 0.5f, true},
        {"PlayWalkForward", true, [](Driver& d) { d.PlayWalkForward(); }, "111011111111", "", 0.5f, 0.5f, 0.5f, true},
        {"StopCrouching", true, [](Driver& d) { d.StopCrouching(); }, "101111111111", "", 0.5f, 0.5f, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverEnemyScene s;
        engine::Animator& animator = s.animator();
        engine::AimDriver& aim = *s.enemy().find<engine::AimDriver>();
        engine::AimSolver& solver = *s.enemy().find<engine::AimSolver>();
        // Starting from all on shows which bools a call clears, from all off which it sets; half
        // weights show a write towards either 0 or 1.
        for (const char* name : bools) animator.set(name, c.from);
        animator.setLayerWeight(AIBrainAnimationsController::shootingLayer, 0.5f);
        animator.setLayerWeight(AIBrainAnimationsController::deathLayer, 0.5f);
        aim.weight = 0.5f;
        solver.setEnabled(c.from);

        // No frame runs between the setup and the checks, so the enemy's own updates cannot alter
        // the pose.
        c.call(s.driver());
        EXPECT_EQ(boolsOf(animator), c.bools);
        EXPECT_EQ(triggersOf(animator), c.triggers);
        EXPECT_FLOAT_EQ(animator.layerWeight(AIBrainAnimationsController::shootingLayer), c.shooting);
        EXPECT_FLOAT_EQ(animator.layerWeight(AIBrainAnimationsController::deathLayer), c.death);
        EXPECT_FLOAT_EQ(aim.weight, c.aimWeight);
        EXPECT_EQ(solver.enabled(), c.solver);
    }
}

TEST(AIBrainAnimationsController, WakeFindsItsPartsAndTheLocomotionStates) {
    CoverEnemyScene s;
    const AIBrainAnimationsController& d = s.driver();
    EXPECT_EQ(d.brainAnimationsController.get(), &s.animator());
    EXPECT_EQ(d.playerMoveController.get(), s.enemy().find<PlayerMovementController>());
    EXPECT_EQ(d.AIBrainController.get(), &s.brain());
    using enum AnimationStates;
    // The order matters, as the driver keeps its parameter handles in a second list matched by
    // index.
    EXPECT_EQ(d.locomotionStates, (std::vector<AnimationStates>{MoveBackward, MoveForward, StrafeLeft, StrafeRight}));
}

// The death pose: aim off, the death layer in, the shooting layer out, root motion, and one of
// the five death triggers, each of them over many deaths.
TEST(AIBrainAnimationsController, PlayerDiedDrawsOneOfFiveDeaths) {
    CoverEnemyScene s;
    engine::Animator& animator = s.animator();
    animator.setLayerWeight(AIBrainAnimationsController::shootingLayer, 1.0f);
    s.driver().PlayerDied();
    EXPECT_FALSE(s.enemy().find<engine::AimDriver>()->enabled());
    EXPECT_FALSE(s.enemy().find<engine::AimSolver>()->enabled());
    EXPECT_FLOAT_EQ(animator.layerWeight(AIBrainAnimationsController::deathLayer), 1.0f);
    EXPECT_FLOAT_EQ(animator.layerWeight(AIBrainAnimationsController::shootingLayer), 0.0f);
    EXPECT_TRUE(animator.rootMotion());

    engine::Random::seed(7);
    std::map<std::string, int> seen;
    for (int i = 0; i < 500; ++i) {
        // Triggers from earlier deaths, the one above included, can still be set, so they are
        // cleared before each draw; otherwise several names would pile up in one key.
        for (const char* name : triggers) animator.clearTrigger(name);
        s.driver().PlayerDied();
        ++seen[triggersOf(animator)];
    }
    // Checked before the loop below, because seen[name] adds a missing key. Together with that
    // loop, five keys mean that every draw fired exactly one trigger.
    EXPECT_EQ(seen.size(), 5u);
    // An even draw gives about 100 of each, so 50 leaves wide room for chance.
    for (const char* name : {"Died1", "Died2", "Died3", "Died4", "Died5"}) EXPECT_GT(seen[name], 50) << name;
}

// The driver hears every reload start once; once it is gone the brain's list drops it.
TEST(AIBrainAnimationsController, HearsEachReloadStartUntilItIsGone) {
    CoverEnemyScene s;
    AIBrain& brain = s.brain();
    // Other listeners may share the event, so the count is later compared with this starting
    // figure instead of with zero.
    const size_t listeners = brain.OnReloadEndEvents.listenerCount();
    ASSERT_GE(listeners, 1u);
    s.enemy().find<PlayerMovementController>()->canReload = true;
    s.animator().set("FiringIdle", false);
    brain.currentState = AIStates::Reloading;
    s.frame();
    ASSERT_TRUE(brain.isReloading);
    EXPECT_TRUE(s.animator().getBool("FiringIdle"));
    // Switched off by hand so that a second raise during the next ten frames would show by turning
    // it on again.
    s.animator().set("FiringIdle", false);
    s.frames(10);
    EXPECT_FALSE(s.animator().getBool("FiringIdle"));

    engine::LogCapture log;
    engine::destroy(s.driver());
    s.frame();
    // Raised after the driver is gone: the list must drop the dead listener rather than call it,
    // and no error may be logged.
    brain.OnReloadEndEvents.raise();
    EXPECT_EQ(brain.OnReloadEndEvents.listenerCount(), listeners - 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The layer fade nothing starts yet: a frame's share of the shift time each frame until the
// weight passes its end; then its handle is cleared.
TEST(AIBrainAnimationsController, LayerFadeMovesAWeightOverItsShiftTime) {
    struct Case {
        const char* name;
        bool raise;
        float from, shiftTime;
        int frames;  // until the routine ends, ±1
    };
    // The frame counts follow from 60 frames a second: 0.5 s is 30 frames and 0.25 s is 15. A
    // shift time of 0 or below sets the end weight without fading.
    for (const Case& c : {Case{"raise over 0.5 s", true, 0.0f, 0.5f, 30}, Case{"lower over 0.25 s", false, 1.0f, 0.25f, 15},
                          Case{"raise at once", true, 0.0f, 0.0f, 0}, Case{"lower at once", false, 1.0f, -1.0f, 0}}) {
        SCOPED_TRACE(c.name);
        CoverEnemyScene s;
        AIBrainAnimationsController& d = s.driver();
        engine::Animator& animator = s.animator();
        // The death layer is used because, apart from the fade, the driver writes it only in
        // PlayerDied.
        animator.setLayerWeight(AIBrainAnimationsController::deathLayer, c.from);
        d.smoothLayerTransitionRoutine =
            d.startRoutine(d.SmoothLayerTransition(AIBrainAnimationsController::deathLayer, c.raise, c.shiftTime));
        int frames = 0;
        // An empty or a finished handle both end the wait, and the limit of 200 stops a fade that
        // never ends from hanging the test.
        while (!d.smoothLayerTransitionRoutine.empty() && !d.smoothLayerTransitionRoutine.done() && frames < 200) {
            s.frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.frames, 1);
        EXPECT_FLOAT_EQ(animator.layerWeight(AIBrainAnimationsController::deathLayer), c.raise ? 1.0f : 0.0f);
    }
}

// An enemy built without animator, aim driver or aim solver: every operation leaves that part
// out, and nothing complains.
TEST(AIBrainAnimationsController, MissingAnimatorOrAimIsLeftOut) {
    CoverEnemyScene s;
    engine::LogCapture log;
    engine::Ref<engine::SceneObject> copy = engine::create("CoverEnemy");
    ASSERT_TRUE(copy);
    // Removed before the copy is activated, so it runs without these parts from its first frame.
    engine::destroyNow(*copy->find<engine::AimDriver>());
    engine::destroyNow(*copy->find<engine::AimSolver>());
    engine::destroyNow(*copy->find<engine::Animator>());
    copy->find<PlayerMovementController>()->setEnabled(false);  // the brain scene has no cover player
    copy->setActive(true);
    s.frames(2);
    AIBrainAnimationsController& d = *copy->find<AIBrainAnimationsController>();
    d.PlayerMove(true);
    d.PlayIsIdle(false);
    d.TakeCover();
    d.OpenLocomotionState(AnimationStates::StrafeRight);
    d.PlayFiring(true);
    d.DisableShootingLayer();
    d.PlayReloadAnimaiton();
    d.PlayerDied();
    d.AdjustSpineIK(1);
    d.PlayCrouching();
    d.PlayWalkForward();
    d.StopCrouching();
    d.smoothLayerTransitionRoutine = d.startRoutine(d.SmoothLayerTransition(1, true, 0.5f));
    s.frames(5);
    // Without an animator the routine skips the fade and simply finishes.
    EXPECT_TRUE(d.smoothLayerTransitionRoutine.done());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

}  // namespace
