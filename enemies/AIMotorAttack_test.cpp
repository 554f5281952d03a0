// The motor's fighting routines and the weapon brain on the NPC test level: the fire decision,
// bursts that end early, the flight and its return, strafe points and turns, the brain's tier
// scaling, hitscan shots and melee hits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/AimIkReferencesController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/LocationDamage.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/testing/NpcRig.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace {

using engine::Ref;
using engine::Vector3;
using npc_test::NpcRig;

// A still NPC facing the player at the origin from `at`, turned `offDegrees` away from him, with
// the player as its target and a quick burst.
Ref<AIMotorController> facingNpc(NpcRig& rig, Vector3 at, float offDegrees,
                                 const std::function<void(AIMotorController&)>& setUp = {}) {
    // Every chance that could change the course of a burst is switched off and the delay is short.
    // The caller's setUp runs last, so a test can override each of these values.
    Ref<AIMotorController> npc = rig.npc("Shooter", at, [&](AIMotorController& m) {
        m.activateOnStart = false;
        m.factionNum = 2;
        m.useStrafing = false;
        m.crouchChance = 0.0f;
        m.reloadChance = 0.0f;
        m.delayShootTime = 0.1f;
        if (setUp) setUp(m);
    });
    // The yaw that looks from `at` to the origin, in degrees: (0,0,-10) gives 0, and (8.4,0,-11.2)
    // gives about -36.9. offDegrees is added to that.
    const float toPlayer = std::atan2(-at.x, -at.z) * 57.29578f;
    npc->transform().setRotation(engine::Quaternion::fromEuler(0, toPlayer + offDegrees, 0));
    rig.seconds(1.1);
    npc->target = rig.playerObj->transform();
    npc->targetEyeHeight = 0.5f;
    rig.frames(1);
    return npc;
}

// AttackTarget decides in its first step, so the results can be read without running a frame. The
// rows pin both limits: 14 m fires and exactly 15 m does not, 2 degrees off fires and 10 does not,
// unless the NPC is a sniper.
TEST(AIMotorAttack, TheLoopFiresOnlyInRangeAndFacingAVisibleTarget) {
    struct Row {
        const char* name;
        Vector3 at;
        float off;
        bool sniper, fires, turns;
    };
    // Off both axes: a turn towards a point straight along one ends at once.
    for (const Row r : {Row{"14 m, 2 degrees", {8.4f, 0, -11.2f}, 2, false, true, true},
                        Row{"exactly 15 m", {9, 0, -12}, 0.5f, false, false, true},
                        Row{"10 degrees off", {8.4f, 0, -11.2f}, 10, false, false, true},
                        Row{"10 degrees off, sniper", {8.4f, 0, -11.2f}, 10, true, true, true},
                        Row{"behind the wall", {0, 0, 14}, 0.5f, false, false, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> npc = facingNpc(rig, r.at, r.off, [&](AIMotorController& m) { m.isSniperEnemy = r.sniper; });
        npc->startRoutine("AttackTarget");
        EXPECT_EQ(npc->isRoutineRunning("Shoot"), r.fires);
        // The two go together because Shoot clears attackFinished before its first wait.
        EXPECT_EQ(!npc->attackFinished, r.fires);
        EXPECT_EQ(npc->isRoutineRunning("RotateTowards"), r.turns);
    }
}

TEST(AIMotorAttack, ABurstWhoseTargetGoesAwayFreesTheNpc) {
    NpcRig rig;
    Ref<AIMotorController> victim = rig.npc("Victim", {4, 0, -10}, [](AIMotorController& m) {
        m.activateOnStart = false;
        m.factionNum = 3;
    });
    Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -10}, 0);
    npc->target = victim->transform();
    npc->TargetAIComponent = victim;
    npc->startRoutine("Shoot");
    EXPECT_FALSE(npc->attackFinished);
    // The first target test has already passed when startRoutine returns. The victim goes during
    // the 0.1 s delay, so the test after that delay is the one that ends the burst, before it has
    // fired.
    victim->object().setActive(false);
    rig.seconds(0.3);
    EXPECT_FALSE(npc->isRoutineRunning("Shoot"));
    EXPECT_TRUE(npc->attackFinished);
    EXPECT_FALSE(npc->isReloading);
    // It moves again.
    npc->speedAmt = 3.0f;
    // Checks that the ended burst left nothing behind that keeps the agent stopped.
    npc->TravelToPoint({10, 0, -10});
    EXPECT_FALSE(npc->agent->stopped);
}

TEST(AIMotorAttack, AFlightEndsAsAHunterAndASwitchOffGivesTheSensesBack) {
    // Both runs share the same start and part after the flight has begun: one is switched off in
    // the middle of it, the other waits for its end.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed while fleeing" : "back from the flight");
        NpcRig rig;
        Ref<engine::SceneObject> path = rig.path("Path", {{20, 0, -10}, {30, 0, -10}});
        Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -8}, 0, [&](AIMotorController& m) {
            m.factionNum = 1;  // a companion the player hurt
            m.playerAttacked = true;
            // Chance 1 makes the flight certain once the burst is over, but it also needs the
            // waypoint group set in the next line.
            m.fleeChance = 1.0f;
            m.waypointGroup = path->find<MWaypointGroup>();
            m.attackRange = 25.0f;
            m.listenRange = 20.0f;
            m.standWatch = true;
        });
        engine::LogCapture log;
        npc->startRoutine("Shoot");
        // Long enough for the burst, which takes its 0.1 s delay and then at most 0.85 s, and far
        // too short for the flight to end.
        rig.seconds(1.5);
        ASSERT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Fleeing"), 1);
        EXPECT_EQ(npc->attackRange, 0.0f);
        EXPECT_EQ(npc->listenRange, 0.0f);
        EXPECT_FALSE(npc->standWatch);
        if (killed) {
            // Switching off runs onDisable, which puts back the values saved when the flight
            // began. That is why huntPlayer is expected false here, unlike after a completed
            // flight.
            npc->object().setActive(false);
            EXPECT_EQ(npc->attackRange, 25.0f);
            EXPECT_EQ(npc->listenRange, 20.0f);
            EXPECT_TRUE(npc->standWatch);
            EXPECT_FALSE(npc->huntPlayer);
            npc->object().setActive(true);
            // The default range must still be 25 after switching on again; the zero used during
            // the flight must not have become the default.
            EXPECT_EQ(npc->defaultAttackRange, 25.0f);
            continue;
        }
        const float fled = engine::time();
        // The time bound keeps a missing log line from looping without end; the checks below then
        // fail instead.
        while (engine::test::linesWith(log, "back from attack from flee") == 0 && engine::time() < fled + 16.0f)
            rig.frames(1);
        // The clock was started up to 1.5 s after the flight began, so the measured time can fall
        // short by that much. A 10 s flight that began 0.2 s into the wait is measured as 8.7 s.
        EXPECT_GE(engine::time() - fled, 10.0f - 1.5f);
        EXPECT_LE(engine::time() - fled, 15.0f);
        // Back as a hunter of the player (it flees again after its next burst).
        EXPECT_TRUE(npc->huntPlayer);
        EXPECT_EQ(npc->factionNum, 2);
        // Unlike after a switch-off, the 25 from the set-up does not come back here: the returned
        // hunter has a far longer attack range, while its listening range is the old one.
        EXPECT_EQ(npc->attackRange, 2048.0f);
        EXPECT_EQ(npc->listenRange, 20.0f);
    }
}

TEST(AIMotorAttack, AStrafePointFallsBackToThePatrolPoint) {
    NpcRig rig;
    Ref<engine::SceneObject> path = rig.path("Path", {{20, 0, -10}, {30, 0, -10}});
    Ref<AIMotorController> npc = rig.npc("Strafer", {20, 0, 0}, [&](AIMotorController& m) {
        m.waypointGroup = path->find<MWaypointGroup>();
        m.factionNum = 2;
        m.attackRange = 1.0f;
    });
    // The fallback below is this waypoint, so without one the test would compare against nothing.
    ASSERT_TRUE(npc->curWayPoint);
    // Around z = 500 no candidate has mesh within 1 m, so all 60 attempts fail and the patrol
    // point is returned.
    EXPECT_EQ(npc->FindStrafePoint({0, 0, 500}, 1.0f), npc->curWayPoint->position());
    const Vector3 found = npc->FindStrafePoint({20, 0, 0}, 4.0f);
    // The radius of 4 plus the 1 m a candidate may be moved to reach the mesh makes 5; the 0.1 is
    // tolerance.
    EXPECT_LE(Vector3::distance(found, {20, 0, 0}), 5.1f);
}

TEST(AIMotorAttack, TurnsAreYawOnlyAndEndAtTheirLimitOrWhenCancelled) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Turner", {20, 0, 0}, [](AIMotorController& m) { m.activateOnStart = false; });
    // The point lies 5 m along x, 5 m along z and 3 m up. The yaw therefore has 45 degrees to go,
    // while the height would show up as pitch if it were not dropped.
    npc->startRoutine(npc->RotateTowards({25, 3, 5}, 5.0f, 0.5f, false));
    rig.frames(5);
    EXPECT_TRUE(npc->turning);
    const Vector3 e = npc->transform().rotation().eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_GT(e.y, 1.0f);
    // Together with the five frames above this passes the 0.5 s limit, which ends the turn.
    rig.seconds(0.6);
    EXPECT_FALSE(npc->turning);
    // The limit is now 5 s, so an end within a few frames can only come from the cancel.
    npc->startRoutine(npc->RotateTowards({25, 0, 5}, 5.0f, 5.0f, false));
    rig.frames(2);
    npc->cancelRotate = true;
    rig.frames(2);
    EXPECT_FALSE(npc->turning);
    EXPECT_FALSE(npc->cancelRotate);
    // Straight ahead along an axis: nothing to turn.
    npc->startRoutine(npc->RotateTowards({20, 0, 9}, 5.0f, 5.0f, false));
    // The x offset is 0, so the first step returns false and the routine clears turning before
    // startRoutine returns, in spite of the 5 s limit.
    EXPECT_FALSE(npc->turning);
}

// ---------------------------------------------------------------- stance, reload and roar

TEST(AIMotorAttack, TheBurstChoosesItsStance) {
    struct Row {
        const char* name;
        float strafeChance, crouchChance, targetDistance;
        bool strafes, crouches;
    };
    // Chances of 0 and 1 take the luck out of the draws. In the first and last rows crouchChance
    // is 1 as well, which shows that a strafing NPC does not draw for a crouch.
    for (const Row r : {Row{"close target strafes anyway", 0, 1, 4, true, false},
                        Row{"crouches by chance", 0, 1, 10, false, true},
                        Row{"stands", 0, 0, 10, false, false},
                        Row{"strafes by chance", 1, 1, 10, true, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -10}, 0, [&](AIMotorController& m) {
            m.useStrafing = true;
            m.strafeChance = r.strafeChance;
            m.crouchChance = r.crouchChance;
            m.strafeRadius = 2.0f;
        });
        // Set by hand just before the burst, which reads the distance in its first step to decide
        // on strafing.
        npc->targetDistance = r.targetDistance;
        npc->startRoutine("Shoot");
        // No frame is run first: the stance is chosen, and the strafing routine started, before
        // the burst waits for the first time.
        EXPECT_EQ(npc->isStrafing, r.strafes);
        EXPECT_EQ(npc->isRoutineRunning("StrafeAroundPlayer"), r.strafes);
        EXPECT_EQ(npc->isCrouching, r.crouches);
    }
}

TEST(AIMotorAttack, TwoAttackVariantsAlwaysSwingTheFirst) {
    NpcRig rig;
    Ref<AIMotorController> zombie = facingNpc(rig, {0, 0, -1.5f}, 0, [](AIMotorController& m) {
        m.attackVariants = 2;
        m.find<AIAttackBrainController>()->isMeleeAttack = true;
    });
    // Repeated because the variant is drawn at random; a single swing could show the first one by
    // luck.
    for (int i = 0; i < 8; ++i) {
        zombie->startRoutine("Shoot");
        EXPECT_EQ(zombie->AnimatorComponent->getInt("Attack"), 1);
        // This cuts the swing off inside its 0.5 s wait. The burst then does not reach its own
        // clean-up, so the next line marks it finished by hand.
        zombie->stopAllRoutines();
        zombie->attackFinished = true;
    }
}

TEST(AIMotorAttack, AReloadWaitsOnlyForAStandingRangedNpcBetweenShots) {
    struct Row {
        const char* name;
        bool crouching, melee, windowOpen;
        bool reloads;
    };
    // Each row after the first changes one condition, so a missing reload can be put down to that
    // condition alone.
    for (const Row r : {Row{"standing", false, false, false, true}, Row{"crouching", true, false, false, false},
                        Row{"melee", false, true, false, false}, Row{"shot window still open", false, false, true, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -10}, 0, [&](AIMotorController& m) {
            m.reloadChance = 1.0f;
            m.reloadTime = 2.0f;
            m.crouchChance = r.crouching ? 1.0f : 0.0f;
            m.find<AIAttackBrainController>()->isMeleeAttack = r.melee;
            m.object().add<engine::AimSolver>();  // its aim step closes the shot window
        });
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        // An interval of 100 s keeps the shot window open well past the moment the burst looks at
        // it; 0.01 s lets it close long before.
        brain.fireRate = r.windowOpen ? 100.0f : 0.01f;
        npc->startRoutine("Shoot");
        // Past the swing (0.5 s), the fire step (0.1 s) and the burst's wait (0.1 s and at most
        // 0.75 s more); a reload lasts 2 s.
        rig.seconds(1.6);
        // The longest burst, the melee one, takes 0.5 + 0.1 + 0.85 = 1.45 s and is over at 1.6 s.
        // A standing NPC starts its reload between 0.2 and 0.95 s, so it is still reloading until
        // at least 2.2 s.
        EXPECT_EQ(npc->isReloading, r.reloads);
        EXPECT_EQ(npc->attackFinished, !r.reloads);
    }
}

TEST(AIMotorAttack, ARoarWaitsForItsClip) {
    for (const bool withAnimator : {true, false}) {
        SCOPED_TRACE(withAnimator ? "the roar clip" : "no animator");
        NpcRig rig;
        NpcRig::Parts parts;
        parts.animator = withAnimator;
        Ref<AIMotorController> npc = rig.npc("Roarer", {0, 0, -10}, [](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = 2;
            m.useStrafing = false;
            m.crouchChance = 0.0f;
            m.reloadChance = 0.0f;
            m.delayShootTime = 0.1f;
            // Keeps the burst's wait between 0.1 and 0.85 s, so most of the 8 s allowed below is
            // left for the clip.
            m.shotDuration = 0.0f;
            m.canTaunt = true;
            m.tauntChanceAlert = 1.0f;
        }, parts);
        rig.seconds(1.1);
        npc->target = rig.playerObj->transform();
        const float roar = AIMotorController::GetAnimationPlayTime(npc->AnimatorComponent.get(), "Roar");
        // Without an animator the play time is 0, so the roar step ends at once instead of holding
        // the routine.
        EXPECT_EQ(roar > 0.0f, withAnimator);
        const float start = engine::time();
        npc->startRoutine("Shoot");
        float finished = -1.0f;
        while (engine::time() < start + 8.0f && npc->isRoutineRunning("Shoot")) {
            // Notes the first frame on which the burst counts as finished. Shoot sets this before
            // the roar, so the time from here to the end of the routine is the roar itself.
            if (finished < 0.0f && npc->attackFinished) finished = engine::time();
            rig.frames(1);
        }
        ASSERT_GE(finished, 0.0f);
        // The tolerance covers the frame steps, since both moments are seen only once per frame.
        EXPECT_NEAR(engine::time() - finished, roar, 0.05f);
    }
}

// ---------------------------------------------------------------- the brain

TEST(AIAttackBrain, EveryEnableScalesOnTopOfTheLastOne) {
    struct Row {
        int level;
        float damages[3];
        int bursts[3];
        float fastest, slowest;  // the fire-interval range after three enables
    };
    // The factors compound. At level 6 damage grows by 1.2 each time, giving 12, 14.4 and 17.28,
    // and the intervals shrink by 0.95, with 0.95 cubed being 0.857375. Level 11 uses 1.4 and 0.9,
    // level 21 uses 1.8 and 0.8. The burst of 2 grows by 0, 1 or 2 shots per enable.
    for (const Row r : {Row{6, {12, 14.4f, 17.28f}, {2, 2, 2}, 0.05f * 0.857375f, 0.857375f},
                        Row{11, {14, 19.6f, 27.44f}, {3, 4, 5}, 0.05f * 0.729f, 0.729f},
                        Row{21, {18, 32.4f, 58.32f}, {4, 6, 8}, 0.0256f, 0.512f}}) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        NpcRig rig;
        // The scaler gets its config and level before the NPC is made, because the NPC's first
        // enable already scales by them.
        Ref<DifficultyScaler> scaler = rig.world.spawn<DifficultyScaler>("Difficulty");
        scaler->config = engine::AssetRef<DifficultyConfig>::load("Default");
        scaler->currentLevel = r.level;
        Ref<AIMotorController> npc = rig.npc("Npc", {20, 0, 0}, [](AIMotorController& m) {
            m.activateOnStart = false;
            AIAttackBrainController& brain = *m.find<AIAttackBrainController>();
            brain.burstShots = 2;
        });
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        for (int i = 0; i < 3; ++i) {
            // Creating the NPC was the first enable, so the first pass only checks and the later
            // two switch it off and on again.
            if (i > 0) {
                npc->object().setActive(false);
                npc->object().setActive(true);
            }
            EXPECT_NEAR(brain.damage, r.damages[i], 1e-3f) << "enable " << i + 1;
            EXPECT_EQ(brain.burstShots, r.bursts[i]) << "enable " << i + 1;
        }
        EXPECT_NEAR(brain.maxFireRate, r.fastest, 1e-4f);
        EXPECT_NEAR(brain.minFIreRate, r.slowest, 1e-4f);
        EXPECT_GE(brain.fireRate, 0.05f * 0.95f * 0.95f - 1e-4f);
        EXPECT_EQ(brain.shootStartTime, -2.0f * brain.fireRate);
    }
}

TEST(AIAttackBrain, AMeleeFireOpensTheWindowAndShootsNothing) {
    NpcRig rig;
    Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -3}, 0);
    AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
    brain.isMeleeAttack = true;
    // Raycasting is on as well, so the melee flag alone has to keep the shot from being made.
    brain.useRaycast = true;
    // The rig may have no player instance. The hit points are compared only when there is one.
    const float before = FPSPlayer::instance ? FPSPlayer::instance->hitPoints : 0.0f;
    brain.Fire();
    EXPECT_TRUE(brain.shooting);
    EXPECT_FALSE(brain.doneShooting);
    EXPECT_EQ(brain.hitCount, 0);
    if (FPSPlayer::instance) {
        EXPECT_EQ(FPSPlayer::instance->hitPoints, before);
    }
}

// A hitscan shot of a still NPC 6 m from a target NPC whose body part is on layer 13.
TEST(AIAttackBrain, HitscanShotsTable) {
    struct Row {
        const char* name;
        int shooterSide, targetSide;
        bool pause;  // the fixed step at 0
        bool damaged;
    };
    // The last row shows that damage does not depend on the physics step: with a step of 0 the hit
    // still counts.
    for (const Row r : {Row{"enemy of another side", 2, 3, false, true}, Row{"same side", 2, 2, false, false},
                        Row{"physics paused", 2, 3, true, true}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> victim = rig.npc("Victim", {20, 0, 6}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = r.targetSide;
        });
        engine::SceneObject& body = victim->transform().child(0).object();
        // The body part carries the link to its owner, through which a hit on this collider
        // reaches the victim's hit points.
        body.add<LocationDamage>().AIComponent = victim;
        body.add<engine::RigidBody>().setKinematic(true);
        Ref<AIMotorController> npc = rig.npc("Shooter", {20, 0, 0}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = r.shooterSide;
            m.find<AIAttackBrainController>()->useRaycast = true;
        });
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        // With no scatter the ray goes exactly to the point set below, so each row hits.
        brain.inaccuracy = 0.0f;
        npc->target = victim->transform();
        npc->TargetAIComponent = victim;
        npc->targetEyeHeight = 0.9f;
        npc->lastVisibleTargetPosition = victim->transform().position() + Vector3{0, 0.9f, 0};
        // The step is a global setting, so it is saved here and put back right after the shot,
        // before anything else can run with 0.
        const float step = engine::fixedStep();
        if (r.pause) engine::setFixedStep(0.0f);
        brain.Fire();
        engine::setFixedStep(step);
        // Expected in every row, including the same side: there the ray does hit, and it is the
        // damage that is refused.
        EXPECT_TRUE(brain.hitObject);
        EXPECT_EQ(victim->find<AIDamageComponent>()->hitPoints < 100, r.damaged);
    }
}

TEST(AIAttackBrain, ACompanionNeverHurtsThePlayer) {
    for (const int side : {2, 1}) {
        SCOPED_TRACE("side " + std::to_string(side));
        NpcRig rig;
        // The player component is added only when the rig has none, and disabled so that it just
        // holds hit points.
        if (!FPSPlayer::instance) {
            rig.playerObj->add<FPSPlayer>().setEnabled(false);
        }
        Ref<AIMotorController> npc = facingNpc(rig, {0, 0, -3}, 0, [&](AIMotorController& m) {
            m.factionNum = side;
            m.find<AIAttackBrainController>()->useRaycast = true;
        });
        npc->searchMask = engine::LayerMask::of(11);
        FPSPlayer* player = rig.playerObj->find<FPSPlayer>();
        ASSERT_TRUE(player);
        const float before = player->hitPoints;
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        npc->lastVisibleTargetPosition = {0, 1, 0};
        brain.Fire();  // the ray hits the capsule
        // No frame runs between the two shots to close the window, so it is closed by hand.
        brain.shooting = false;
        // With an empty mask the ray can hit nothing, which forces the second shot down the other
        // path to the player.
        npc->searchMask = engine::LayerMask::none();
        brain.Fire();  // no hit: the direct road
        // The hit points are read once after both shots, so for side 1 the check holds only if
        // neither of them hurt the player.
        EXPECT_EQ(player->hitPoints < before, side != 1);
    }
}

TEST(AIAttackBrain, MeleeHitsReachOnlyWhatIsInFrontAndNear) {
    struct Row {
        const char* name;
        Vector3 at;
        float yawOff;
        int side;
        bool hurts;
    };
    // The reach is 1.8 m, so 1.5 m is inside and 3 m outside. The other two rows stay at 1.5 m and
    // change only the facing or the side.
    for (const Row r : {Row{"1.5 m ahead", {0, 0, -1.5f}, 0, 2, true}, Row{"3 m ahead", {0, 0, -3}, 0, 2, false},
                        Row{"player behind", {0, 0, -1.5f}, 180, 2, false},
                        Row{"companion zombie", {0, 0, -1.5f}, 0, 1, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        rig.playerObj->add<FPSPlayer>().setEnabled(false);
        Ref<AIMotorController> zombie = facingNpc(rig, r.at, r.yawOff, [&](AIMotorController& m) {
            m.factionNum = r.side;
            m.shootRange = 1.8f;
            m.find<AIAttackBrainController>()->isMeleeAttack = true;
        });
        AIAttackBrainController& brain = *zombie->find<AIAttackBrainController>();
        brain.damage = 12.0f;
        brain.playerObj = rig.playerObj;
        FPSPlayer* player = rig.playerObj->find<FPSPlayer>();
        const float before = player->hitPoints;
        // Called directly, so neither a swing nor its timing plays a part in the result.
        brain.MeleeHit();
        EXPECT_EQ(before - player->hitPoints, r.hurts ? 12.0f : 0.0f);
    }
}

// ---------------------------------------------------------------- hitscan aim, push, melee on NPCs

// The aim point of a hitscan shot of an NPC at `at`, its target the player at the origin, whose
// last seen point is `seen`.
TEST(AIAttackBrain, HitscanAimTable) {
    struct Row {
        const char* name;
        Vector3 at, seen;
        bool crouched;
        Vector3 expected;  // with no scatter; NaN x: scattered off `seen` by at most the inaccuracy
    };
    const float eye = 0.6f;
    // At 2 m the shot goes to the seen point unchanged. At 6 m a standing player gets the eye
    // height on top, 1 + 0.6 = 1.6, and a crouched one stays at 1.
    for (const Row& r : {Row{"within 2.5 m: exactly there", {0, 0, -2}, {0, 1, 0}, false, {0, 1, 0}},
                         Row{"standing player: eye height added", {0, 0, -6}, {0, 1, 0}, false, {0, 1 + eye, 0}},
                         Row{"crouched player: none", {0, 0, -6}, {0, 1, 0}, true, {0, 1, 0}}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> npc = facingNpc(rig, r.at, 0, [](AIMotorController& m) {
            m.find<AIAttackBrainController>()->useRaycast = true;
        });
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        brain.inaccuracy = r.at.z == -2 ? 5.0f : 0.0f;  // close by, even a wide scatter is not drawn
        rig.walker->crouched = r.crouched;
        // Replaces the 0.5 that facingNpc sets, so that the expected height matches `eye`.
        npc->targetEyeHeight = eye;
        npc->lastVisibleTargetPosition = r.seen;
        brain.Fire();
        EXPECT_NEAR(Vector3::distance(brain.targetPos, r.expected), 0.0f, 1e-4f);
        // The ray starts above the NPC's own position by its eyeHeight, which is a different value
        // from the targetEyeHeight used for the aim point.
        EXPECT_NEAR(Vector3::distance(brain.rayOrigin, r.at + Vector3{0, npc->eyeHeight, 0}), 0.0f, 1e-4f);
    }
}

TEST(AIAttackBrain, AHitscanHitPushesTheBodyItHits) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "physics paused" : "running");
        NpcRig rig;
        Ref<engine::SceneObject> crate = rig.world.spawnObject("Crate");
        crate->setLayer(npc_test::wallLayer);
        crate->transform().setPosition({20, 1, 6});
        crate->add<engine::BoxCollider>().setSize({1, 1, 1});
        auto& body = crate->add<engine::RigidBody>();
        // Without gravity, and with a mass of 1, the velocity read below comes from the push
        // alone.
        body.setUseGravity(false);
        body.setMass(1.0f);
        Ref<AIMotorController> npc = rig.npc("Shooter", {20, 0, 0}, [](AIMotorController& m) {
            m.activateOnStart = false;
            m.find<AIAttackBrainController>()->useRaycast = true;
        });
        AIAttackBrainController& brain = *npc->find<AIAttackBrainController>();
        brain.inaccuracy = 0.0f;
        brain.force = 20.0f;
        // The centre of the crate, straight ahead along z and level with it, so nearly all of the
        // push goes into the z velocity.
        npc->lastVisibleTargetPosition = {20, 1, 6};
        const float step = engine::fixedStep();
        if (paused) engine::setFixedStep(0.0f);
        brain.Fire();
        engine::setFixedStep(step);
        ASSERT_TRUE(brain.hitObject);
        // The push shows in the velocity only after physics has stepped, so a little time must
        // pass with the normal step restored.
        rig.seconds(0.05);
        // force x direction / (100 x step) for one step of a 1 kg body: 0.2 m/s along the ray.
        EXPECT_NEAR(body.velocity().z, paused ? 0.0f : 0.2f, 0.02f);
    }
}

TEST(AIAttackBrain, AMeleeHitOnAnNpcOfAnotherSide) {
    // The zombie is on side 2, so the first pass hits another side and the second its own.
    for (const int side : {3, 2}) {
        SCOPED_TRACE("target side " + std::to_string(side));
        NpcRig rig;
        Ref<AIMotorController> victim = rig.npc("Victim", {20, 0, 1.5f}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = side;
        });
        Ref<AIMotorController> zombie = rig.npc("Zombie", {20, 0, 0}, [](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = 2;
            m.shootRange = 1.8f;
            m.find<AIAttackBrainController>()->isMeleeAttack = true;
        });
        AIAttackBrainController& brain = *zombie->find<AIAttackBrainController>();
        brain.damage = 12.0f;
        // The victim stands 1.5 m ahead, within the 1.8 m reach, so in the second pass only the
        // shared side can prevent the damage.
        zombie->target = victim->transform();
        zombie->TargetAIComponent = victim;
        brain.MeleeHit();
        EXPECT_EQ(100 - victim->find<AIDamageComponent>()->hitPoints, side != 2 ? 12 : 0);
    }
}

TEST(AIAttackBrain, WithoutAnAimSolverEachFrameSaysSoWithoutAllocating) {
    NpcRig rig;
    facingNpc(rig, {0, 0, -10}, 0);  // a bullet brain: the aim step runs
    {
        // The capture ends with this block, before allocations are counted, so the lines it stores
        // do not add to the count below.
        engine::LogCapture log;
        rig.frames(10);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "AimIK not available"), 10);
    }
    // Counting starts after the ten frames above, so anything set up on first use is not counted.
    engine::test::AllocationScope allocations;
    rig.frames(60);
    EXPECT_EQ(allocations.count(), 0u);
}

// ---------------------------------------------------------------- aim targets

struct AimPoolRig {
    NpcRig rig;
    Ref<AimIkReferencesController> pool;
    AimPoolRig() {
        // The pool has to be there and filled before the first brain is made, since a brain takes
        // its aim target when it is enabled.
        pool = rig.world.spawn<AimIkReferencesController>("Aim Pool");
        for (int i = 0; i < 3; ++i)
            pool->IkReferences.push_back(rig.world.spawnObject("Aim " + std::to_string(i))->add<AimIkRef>());
    }
    Ref<AIAttackBrainController> brain(int i) {
        // The NPCs stand 2 m apart, at x = 20, 22, 24 and so on, so that they do not overlap.
        return *rig.npc("Npc " + std::to_string(i), {20.0f + 2.0f * static_cast<float>(i), 0, 0},
                        [](AIMotorController& m) { m.activateOnStart = false; })
                    ->find<AIAttackBrainController>();
    }
    engine::SceneObject* pooled(int i) const { return &pool->IkReferences[static_cast<size_t>(i)]->object(); }
    // Off and on again, as when a character is reused: the brain's disable and enable steps both
    // run, and the second asks for an aim target again.
    static void reuse(AIAttackBrainController& brain) {
        brain.object().setActive(false);
        brain.object().setActive(true);
    }
};

TEST(AimIkReferences, ThreeTargetsServeThreeBrainsAndTheFourthGetsAFreshOne) {
    AimPoolRig a;
    std::vector<Ref<AIAttackBrainController>> brains;
    for (int i = 0; i < 4; ++i) brains.push_back(a.brain(i));
    for (int i = 0; i < 3; ++i) {
        // Targets are lent in pool order, so brain i holds target i.
        EXPECT_EQ(brains[static_cast<size_t>(i)]->AIMIK.get(), a.pooled(i));
        EXPECT_FALSE(a.pool->IkReferences[static_cast<size_t>(i)]->IsAvailable);
        EXPECT_EQ(a.pooled(i)->name(), "IK-Target-Reference");
    }
    ASSERT_TRUE(brains[3]->AIMIK);
    // The fourth brain finds nothing free and gets a new object. It has no AimIkRef and is not
    // added to the pool, so the pool keeps its three entries.
    EXPECT_FALSE(brains[3]->AIMIK->find<AimIkRef>());
    EXPECT_EQ(brains[3]->AIMIK->name(), "IK-Target-Reference");
    EXPECT_EQ(a.pool->IkReferences.size(), 3u);

    // Given back as a death does: the next activation gets it.
    a.pool->IkReferences[1]->IsAvailable = true;
    // Number 1 is the only free one at this moment, so the fifth brain must receive exactly that.
    EXPECT_EQ(a.brain(4)->AIMIK.get(), a.pooled(1));
}

TEST(AimIkReferences, ReuseGivesTheLastTargetBackFirst) {
    AimPoolRig a;
    std::vector<Ref<AIAttackBrainController>> brains;
    for (int i = 0; i < 4; ++i) brains.push_back(a.brain(i));
    // Ten reuses of the brain outside the pool: each made object goes when the next is made.
    AIAttackBrainController& outside = *brains[3];
    for (int i = 0; i < 10; ++i) {
        // Holds on to the old object across the reuse; the reference turns false once that object
        // is destroyed, which is what the check below looks for.
        const Ref<engine::SceneObject> before = outside.AIMIK;
        AimPoolRig::reuse(outside);
        // Gives the destruction a frame to take effect before the reference is tested.
        a.rig.frames(1);
        EXPECT_FALSE(before) << "reuse " << i;
        ASSERT_TRUE(outside.AIMIK);
        EXPECT_FALSE(outside.AIMIK->find<AimIkRef>());
    }
    // A pooled one comes back to the same brain ten times over.
    for (int i = 0; i < 10; ++i) {
        // The other two targets are lent out, so the brain can get number 0 again only if its own
        // loan is given back before it asks.
        AimPoolRig::reuse(*brains[0]);
        EXPECT_EQ(brains[0]->AIMIK.get(), a.pooled(0));
    }
    EXPECT_FALSE(a.pool->IkReferences[0]->IsAvailable);
    // A destroyed brain gives its target back.
    engine::destroy(brains[0]->object());
    a.rig.frames(1);
    EXPECT_TRUE(a.pool->IkReferences[0]->IsAvailable);
}

TEST(AimIkReferences, ATargetGivenBackAtDeathAndLentAgainStaysWithItsNewBorrower) {
    AimPoolRig a;
    // With a single target left, the two brains below have to compete for it.
    a.pool->IkReferences.resize(1);
    Ref<AIAttackBrainController> dead = a.brain(0);
    ASSERT_EQ(dead->AIMIK.get(), a.pooled(0));
    dead->object().setActive(false);
    // Set by hand while the first brain is off and still refers to the target, so the second brain
    // can borrow it.
    a.pool->IkReferences[0]->IsAvailable = true;  // the death gives it back
    Ref<AIAttackBrainController> next = a.brain(1);
    ASSERT_EQ(next->AIMIK.get(), a.pooled(0));
    dead->object().setActive(true);  // reused: its old loan is no longer its own
    EXPECT_FALSE(a.pool->IkReferences[0]->IsAvailable);
    // Taking the target back by the old reference would leave two brains steering one object. The
    // returning brain must get another one, and the loan to the second stays in force.
    EXPECT_NE(dead->AIMIK.get(), a.pooled(0));
    EXPECT_EQ(next->AIMIK.get(), a.pooled(0));
}

}  // namespace
