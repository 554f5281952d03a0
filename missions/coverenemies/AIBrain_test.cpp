/*
 * Steps a cover enemy's brain frame by frame in a CoverEnemyScene and checks which state it
 * settles in, when it starts the gun and when a reload begins and ends. The tests write the flags
 * that the motor and the gun would otherwise change, run frames and read the outcome from the
 * brain, the motor, the gun and the animator. Brain and gun meet in isFiringNow: while it is up
 * the brain starts no burst, so the lines that clear it are what make a further start possible.
 */
#include "missions/coverenemies/AIBrain.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/testing/CoverEnemyScene.h"

namespace {

using cover_enemy_test::CoverEnemyScene;

// Runs frames and counts the gun's burst starts (the gun's flag rising).
struct Watch {
    CoverEnemyScene& s;
    int starts = 0;
    int reloadStarts = 0;

    // The listener holds this Watch's address, so a Watch must not be copied or moved. Despite its
    // name, the event marks the start of a reload: the tests expect it once while isReloading is
    // still true, and not again when the reload ends.
    explicit Watch(CoverEnemyScene& scene) : s(scene) {
        s.brain().OnReloadEndEvents.add([this] { ++reloadStarts; });
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Sampled before the frame, so a start counts only if the flag was down going in and
            // up coming out. Starts made while the scene is stepped directly are not seen.
            const bool before = s.gun().isFiringNow;
            s.frame();
            starts += !before && s.gun().isFiringNow;
        }
    }
    // Frames until the running reload ends (at most `limit`).
    int framesUntilReloadEnds(int limit = 600) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (!s.brain().isReloading) return n;
        }
        return -1;
    }
};

// The brain's first frame, from the state and flags each case sets: what it starts, what it
// resolves to.
TEST(AIBrain, OneFrameFromEachState) {
    struct Case {
        const char* name;
        AIStates state;
        bool engaged, inCover, canReload, gunBusy;
        AIStates after;
        int starts;
        bool canLook;
        bool reloading;
        int reloadStarts;
    };
    using enum AIStates;
    // Unless a reload is running, getEngaged picks the state the frame resolves to: Firing when
    // set, FiringIdle when not. So the first row starts a burst yet ends in FiringIdle, and a
    // refused reload ends in Firing only when engaged. Looking at the target is switched off just
    // in the two rows that start a burst.
    const Case cases[] = {
        {"firing with the gun idle, not engaged", Firing, false, false, false, false, FiringIdle, 1, false, false, 0},
        {"firing with the gun idle, engaged", Firing, true, false, false, false, Firing, 1, false, false, 0},
        {"firing while a burst runs", Firing, true, false, false, true, Firing, 0, true, false, 0},
        {"reloading where the motor allows it", Reloading, false, false, true, false, Reloading, 0, true, true, 1},
        {"reloading in low cover", Reloading, false, true, false, false, FiringIdle, 0, true, false, 0},
        {"reloading in low cover, allowed", Reloading, false, true, true, false, FiringIdle, 0, true, false, 0},
        {"reloading where the motor forbids it", Reloading, false, false, false, false, FiringIdle, 0, true, false, 0},
        {"reloading forbidden but engaged", Reloading, true, false, false, false, Firing, 0, true, false, 0},
        {"standing ready", FiringIdle, false, false, true, false, FiringIdle, 0, true, false, 0},
        {"standing ready, engaged", FiringIdle, true, false, true, false, Firing, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverEnemyScene s;
        Watch w(s);
        AIBrain& brain = s.brain();
        brain.currentState = c.state;
        brain.getEngaged = c.engaged;
        s.motor().isInCover = c.inCover;
        s.motor().canReload = c.canReload;
        s.motor().canLookSteeringTarget = true;
        s.gun().isFiringNow = c.gunBusy;
        w.frames(1);
        EXPECT_EQ(brain.currentState, c.after);
        EXPECT_EQ(w.starts, c.starts);
        EXPECT_EQ(s.motor().canLookSteeringTarget, c.canLook);
        EXPECT_EQ(brain.isReloading, c.reloading);
        EXPECT_EQ(w.reloadStarts, c.reloadStarts);
    }
}

TEST(AIBrain, StartsInItsInitialStateAndFindsItsParts) {
    // The callback runs before the brain starts. Written after construction, initialState would
    // come too late, since the scene's constructor already runs a frame; without canReload the
    // brain would drop the reload in that frame.
    CoverEnemyScene s([](CoverEnemyScene& scene) {
        scene.brain().initialState = AIStates::Reloading;
        scene.motor().canReload = true;
    });
    AIBrain& brain = s.brain();
    EXPECT_EQ(brain.AIBrainsAnimationsController.get(), &s.driver());
    EXPECT_EQ(brain.playerMotor.get(), &s.motor());
    EXPECT_EQ(brain.shootingController.get(), &s.gun());
    EXPECT_TRUE(brain.isPlayerActive);
    // Its first frame began a reload from the initial state.
    EXPECT_TRUE(brain.isReloading);
    EXPECT_EQ(brain.currentState, AIStates::Reloading);
}

// A sequence ending outside cover with only FiringIdle to draw: the enemy stands ready until the
// motor engages it again, then fires anew.
TEST(AIBrain, StandsReadyAfterABurstUntilEngagedAgain) {
    CoverEnemyScene s;
    Watch w(s);
    AIBrain& brain = s.brain();
    brain.onFreExitStates = {AIStates::FiringIdle};
    brain.getEngaged = true;
    w.frames(2);
    ASSERT_EQ(brain.currentState, AIStates::Firing);

    // Plays the end of a burst sequence by hand in the gun's own order: flag down, then the call
    // to the brain. With the flag left up, the brain would take the gun as busy and the start
    // expected at the end could not come.
    s.gun().isFiringNow = false;
    brain.UpdateCurrentStateOnExitAttack();
    EXPECT_FALSE(brain.getEngaged);
    w.frames(120);
    EXPECT_EQ(brain.currentState, AIStates::FiringIdle);
    EXPECT_EQ(w.starts, 0);

    brain.getEngaged = true;
    // Engagement acts in two steps: this frame only changes the state, and the next one, beginning
    // in Firing, starts the gun.
    w.frames(1);
    EXPECT_EQ(brain.currentState, AIStates::Firing);
    EXPECT_EQ(w.starts, 0);
    w.frames(1);
    EXPECT_EQ(w.starts, 1);
}

// A drawn reload runs for the gun's reload time on the scaled clock, then engages the enemy, and
// the next frame fires.
TEST(AIBrain, ReloadLastsTheGunsReloadTimeThenFires) {
    struct Case {
        float reloadTime, timeScale;
    };
    // Both cases last one real second: 1.0 s at full speed, and 0.5 s at half speed, where 60
    // frames advance the scaled clock by 60 / 120 = 0.5 s. A reload timed on the real clock would
    // end after about 30 frames in the second case.
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(c.reloadTime);
        CoverEnemyScene s;
        Watch w(s);
        AIBrain& brain = s.brain();
        s.gun().reloadTime = c.reloadTime;
        engine::setTimeScale(c.timeScale);
        brain.onFreExitStates = {AIStates::Reloading};
        s.motor().canReload = true;
        brain.getEngaged = true;
        s.gun().isFiringNow = false;
        brain.UpdateCurrentStateOnExitAttack();
        ASSERT_EQ(brain.currentState, AIStates::Reloading);

        w.frames(1);
        EXPECT_TRUE(brain.isReloading);
        EXPECT_FALSE(brain.getEngaged);
        EXPECT_EQ(w.reloadStarts, 1);
        const int frames = w.framesUntilReloadEnds();
        EXPECT_NEAR(frames, 61, 1);
        // Running its full time is what engages the enemy; the frame that ends the reload does not
        // start the gun yet.
        EXPECT_TRUE(brain.getEngaged);
        EXPECT_EQ(brain.currentState, AIStates::Firing);
        EXPECT_EQ(w.reloadStarts, 1);
        EXPECT_EQ(w.starts, 0);
        w.frames(1);
        EXPECT_EQ(w.starts, 1);
    }
}

TEST(AIBrain, CoverTakenDuringAReloadEndsIt) {
    CoverEnemyScene s;
    Watch w(s);
    AIBrain& brain = s.brain();
    s.motor().canReload = true;
    brain.currentState = AIStates::Reloading;
    w.frames(10);
    ASSERT_TRUE(brain.isReloading);
    // canReload stays true, so cover alone ends the reload. Cut short, it leaves the enemy
    // unengaged and the state falls to FiringIdle, unlike a reload that runs its full time.
    s.motor().isInCover = true;
    w.frames(1);
    EXPECT_FALSE(brain.isReloading);
    EXPECT_EQ(brain.currentState, AIStates::FiringIdle);
    EXPECT_EQ(w.reloadStarts, 1);
}

TEST(AIBrain, EmptyExitListKeepsTheStateWithOneWarning) {
    CoverEnemyScene s;
    AIBrain& brain = s.brain();
    brain.onFreExitStates.clear();
    brain.currentState = AIStates::Firing;
    brain.getEngaged = true;
    engine::LogCapture log;
    // Called twice to show that the warning does not repeat. getEngaged drops even though there is
    // no state to draw.
    brain.UpdateCurrentStateOnExitAttack();
    brain.UpdateCurrentStateOnExitAttack();
    EXPECT_EQ(brain.currentState, AIStates::Firing);
    EXPECT_FALSE(brain.getEngaged);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "AIBrain: onFreExitStates is empty on Enemy"),
              1);
}

TEST(AIBrain, ExitDrawsComeFromTheList) {
    CoverEnemyScene s;
    AIBrain& brain = s.brain();
    int reloading = 0, idle = 0;
    for (int i = 0; i < 200; ++i) {
        // Died serves as a marker: a call that left the state alone would add to neither count,
        // and the sum would fall short of 200.
        brain.currentState = AIStates::Died;
        brain.UpdateCurrentStateOnExitAttack();
        reloading += brain.currentState == AIStates::Reloading;
        idle += brain.currentState == AIStates::FiringIdle;
    }
    EXPECT_EQ(reloading + idle, 200);
    // An even draw gives about 100 each with a standard deviation near 7, so 60 leaves wide room
    // for chance and still catches a lopsided draw.
    EXPECT_GT(reloading, 60);
    EXPECT_GT(idle, 60);
}

// Without a motor no reload ever starts; without a gun nothing is fired and a running reload ends
// on its next frame.
TEST(AIBrain, MissingMotorOrGunIsSkipped) {
    {
        SCOPED_TRACE("no motor");
        CoverEnemyScene s([](CoverEnemyScene& scene) { engine::destroy(scene.motor()); });
        engine::LogCapture log;
        Watch w(s);
        AIBrain& brain = s.brain();
        ASSERT_FALSE(brain.playerMotor);
        brain.currentState = AIStates::Reloading;
        w.frames(1);
        EXPECT_FALSE(brain.isReloading);
        EXPECT_EQ(brain.currentState, AIStates::FiringIdle);
        brain.getEngaged = true;
        s.gun().isFiringNow = false;
        w.frames(2);
        EXPECT_EQ(w.starts, 1);  // firing still works
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
    {
        SCOPED_TRACE("no gun");
        CoverEnemyScene s;
        engine::LogCapture log;
        Watch w(s);
        AIBrain& brain = s.brain();
        s.motor().canReload = true;
        brain.currentState = AIStates::Reloading;
        w.frames(5);
        ASSERT_TRUE(brain.isReloading);
        engine::destroy(s.gun());
        // Stepped without the Watch, whose frames() reads the gun's flag and so needs a living
        // gun. This frame empties the brain's reference; the next one finds no gun and ends the
        // reload as if its time had run out, engaging the enemy.
        s.frame();
        EXPECT_FALSE(brain.shootingController);
        s.frame();
        EXPECT_FALSE(brain.isReloading);
        EXPECT_TRUE(brain.getEngaged);
        s.frames(3);
        EXPECT_EQ(brain.currentState, AIStates::Firing);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}

// A kill through the body box reaches the brain through the template's binding: it stops, tells
// its listeners once, and afterwards only lowers the shooting layer.
TEST(AIBrain, DeathThroughTheBodyBoxStopsTheBrain) {
    CoverEnemyScene s;
    Watch w(s);
    AIBrain& brain = s.brain();
    int died = 0, alsoDied = 0;
    brain.OnPlayerDied.add([&] { ++died; });
    brain.OnPlayerDied.add([&] { ++alsoDied; });
    // Raises the shooting pose first, so the zero layer weight at the end shows that it was
    // lowered.
    s.driver().PlayFiring(true);

    s.enemy().transform().find("Body")->object().find<BodyPartHealth>()->TakeDamage(150.0f, nullptr, engine::Hit{});
    EXPECT_FALSE(brain.isPlayerActive);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(alsoDied, 1);

    // An engaged enemy with an idle gun would start firing within two frames if its brain still
    // ran.
    brain.getEngaged = true;
    s.gun().isFiringNow = false;
    w.frames(30);
    EXPECT_EQ(w.starts, 0);
    EXPECT_FALSE(s.animator().getBool("Firing"));
    EXPECT_FALSE(s.animator().getBool("FiringIdle"));
    EXPECT_EQ(s.animator().layerWeight(AIBrainAnimationsController::shootingLayer), 0.0f);
    EXPECT_EQ(died, 1);
}

// The health, the motor, the brain and the driver head the root in this order, so with equal
// execution orders the motor's frame comes before the brain's.
TEST(AIBrain, TemplateOrdersTheRootsComponents) {
    CoverEnemyScene s;
    engine::SceneObject& root = s.enemy();
    ASSERT_GE(root.componentCount(), 5u);
    EXPECT_EQ(&root.componentAt(1), static_cast<engine::Component*>(&s.health()));
    EXPECT_EQ(&root.componentAt(2), static_cast<engine::Component*>(&s.motor()));
    EXPECT_EQ(&root.componentAt(3), static_cast<engine::Component*>(&s.brain()));
    EXPECT_EQ(&root.componentAt(4), static_cast<engine::Component*>(&s.driver()));
}

// Twenty enemies fire, reload, take cover and stand ready: the brains and drivers allocate
// nothing.
TEST(AIBrain, CyclingEnemiesAllocateNothing) {
    CoverEnemyScene s;
    std::vector<engine::SceneObject*> enemies{&s.enemy()};
    // Nineteen more enemies on a grid 2 m apart, five to a row: i = 7 lands at x = 2 * 2 - 4 = 0,
    // z = 1 * 2 = 2.
    for (int i = 1; i < 20; ++i)
        enemies.push_back(&CoverEnemyScene::spawnEnemy({static_cast<float>(i % 5) * 2.0f - 4.0f, 0.0f,
                                                        static_cast<float>(i / 5) * 2.0f},
                                                        false));
    auto cycle = [&](int frame) {
        for (size_t i = 0; i < enemies.size(); ++i) {
            AIBrain& brain = *enemies[i]->find<AIBrain>();
            PlayerMovementController& motor = *enemies[i]->find<PlayerMovementController>();
            AIFireBrain& gun = *enemies[i]->findInChildren<AIFireBrain>();
            AIBrainAnimationsController& driver = *enemies[i]->find<AIBrainAnimationsController>();
            // Each enemy runs the same 240-frame script 7 frames ahead of the one before it, which
            // spreads the steps over time: enemy 3 reaches phase 40 at frame 19 (19 + 21).
            const int phase = (frame + static_cast<int>(i) * 7) % 240;
            if (phase == 0) {
                motor.isInCover = false;
                motor.canReload = true;
                brain.getEngaged = true;
                driver.PlayIsIdle(true);
            }
            if (phase == 40) {
                gun.isFiringNow = false;
                brain.UpdateCurrentStateOnExitAttack();
            }
            if (phase == 90) driver.PlayFiring(true);
            if (phase == 150) {
                motor.isInCover = true;
                motor.canReload = false;
                brain.getEngaged = false;
                driver.TakeCover();
            }
            if (phase == 200) driver.OpenLocomotionState(AnimationStates::StrafeLeft);
        }
    };
    int frame = 0;
    // A warm-up longer than one 240-frame cycle takes every enemy through each step, so first-use
    // allocations fall outside the scope. The measured 300 frames cover a whole cycle again.
    for (; frame < 300; ++frame) {
        cycle(frame);
        s.frame();
    }
    engine::test::AllocationScope scope;
    for (; frame < 600; ++frame) {
        cycle(frame);
        s.frame();
    }
    EXPECT_EQ(scope.count(), 0);
}

}  // namespace
