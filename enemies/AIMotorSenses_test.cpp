// The motor's activation, perception, speed choice, companion command, stuck check and missing
// links, on the NPC test level.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "enemies/testing/NpcRig.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/WeaponBehavior.h"

namespace {

using engine::Ref;
using engine::Vector3;
using npc_test::NpcRig;

int animState(const AIMotorController& m) { return m.AnimatorComponent->getInt("AnimState"); }

template <class T>
bool listed(const std::vector<Ref<T>>& list, const T& item) {
    // Compares addresses, so an empty reference in the list simply does not match.
    for (const Ref<T>& r : list)
        if (r.get() == &item) return true;
    return false;
}

int sources(const engine::SceneObject& o) {
    std::vector<engine::AudioSource*> found;
    o.findAll<engine::AudioSource>(found);
    return static_cast<int>(found.size());
}

// ---------------------------------------------------------------- activation

TEST(AIMotorSenses, ActivationSetsUpAFreshLifeEveryTime) {
    // Runs three lives of one NPC to separate what activation resets from what it takes over as
    // the new starting values.
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Watcher", {5, 0, -5}, [](AIMotorController& m) {
        m.factionNum = 2;
        m.attackRange = 25.0f;
        m.listenRange = 12.0f;
    });
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE("life " + std::to_string(life));
        if (life > 0) {
            // Spoils the state before switching the object off and on. attackedTime must return to
            // -16, whereas the new range and position must be kept.
            npc->attackedTime = 3.0f;
            npc->attackRange = 40.0f;
            npc->transform().setPosition({6, 0, -4});
            npc->object().setActive(false);
            npc->object().setActive(true);
        }
        const Vector3 at = npc->transform().position();
        EXPECT_TRUE(listed(rig.registry->enemyNPCs, *npc));  // the side list at once
        EXPECT_EQ(npc->attackedTime, -16.0f);
        EXPECT_EQ(npc->startPosition, at);
        // The default follows the range in force at activation: 25 in the first life, then 40, not
        // back to 25.
        EXPECT_EQ(npc->defaultAttackRange, npc->attackRange);
        EXPECT_EQ(npc->attackRangeAmt, npc->attackRange);
        EXPECT_EQ(npc->defaultListenRange, 12.0f);
        EXPECT_EQ(animState(*npc), 0);
        EXPECT_TRUE(npc->behaviorSpawned);
        EXPECT_TRUE(npc->attackFinished);
        EXPECT_TRUE(npc->isPending("LookForNPCIfItGetsStuck"));
        // Joining the full Npcs list is delayed, unlike the side list checked above. The routine
        // is still waiting here and has run by the time 0.3 s have passed.
        EXPECT_TRUE(npc->isPending("AddToRegistry"));
        rig.seconds(0.3);
        EXPECT_TRUE(listed(rig.registry->Npcs, *npc));
        // Two sources, added at the first activation only.
        EXPECT_EQ(sources(npc->object()), 2);
        EXPECT_EQ(npc->vocalFx->volume(), npc->vocalVol);
        EXPECT_EQ(npc->footstepsFx->volume(), npc->footStepVol);
        EXPECT_EQ(npc->vocalFx->rollOff, engine::RollOff::Linear);
        EXPECT_EQ(npc->vocalFx->maxDistance, 10.0f);
    }
}

TEST(AIMotorSenses, WithoutActivateOnStartTheBehaviourWaitsForItsSpawner) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Held", {5, 0, -5}, [](AIMotorController& m) { m.activateOnStart = false; });
    // Several frames show that the start alone does not spawn the behaviour, however long it is
    // left.
    rig.frames(5);
    EXPECT_FALSE(npc->behaviorSpawned);
    // No frame runs before the next check, so the routine must set behaviorSpawned in its first
    // step, before any wait.
    npc->startRoutine("SpawnNPC");
    EXPECT_TRUE(npc->behaviorSpawned);
}

// ---------------------------------------------------------------- speed

TEST(AIMotorSenses, SetSpeedChoosesTheAnimationByTheWalkingSpeed) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Mover", {5, 0, -5}, [](AIMotorController& m) { m.activateOnStart = false; });
    struct Row {
        float speed;
        bool burst;
        int before, after;
    };
    // Speed 6 selects 2, while 1 and 0.5 both select 1. The last two rows share speed 0 and a
    // starting state of 2: without a burst it drops to 0, during one it stays 2.
    for (const Row r : {Row{6, false, 0, 2}, Row{1, false, 0, 1}, Row{0.5f, false, 0, 1}, Row{0, false, 2, 0},
                        Row{0, true, 2, 2}}) {
        SCOPED_TRACE("speed " + std::to_string(r.speed) + (r.burst ? " during a burst" : ""));
        npc->AnimatorComponent->set("AnimState", r.before);
        // An unfinished attack is what SetSpeed takes as a burst.
        npc->attackFinished = !r.burst;
        npc->SetSpeed(r.speed);
        EXPECT_EQ(animState(*npc), r.after);
    }
    // The 2 s after a shot also hold the animation.
    npc->attackFinished = true;
    // AnimState is still 2 from the last row and the burst is over, so only attackTime keeps
    // SetSpeed(0) from changing it to 0.
    npc->attackTime = engine::time() + 1.0f;
    npc->SetSpeed(0);
    EXPECT_EQ(animState(*npc), 2);
}

// ---------------------------------------------------------------- perception

// A still NPC (no behaviour) with a target set by hand; perception runs every frame.
struct Sight {
    // activateOnStart is cleared before setUp runs, so a test's own settings come last and may
    // override it.
    explicit Sight(Vector3 at, const std::function<void(AIMotorController&)>& setUp = {},
                   NpcRig::Parts parts = {}) {
        npc = rig.npc("Seer", at,
                      [&](AIMotorController& m) {
                          m.activateOnStart = false;
                          if (setUp) setUp(m);
                      },
                      parts);
        rig.seconds(1.1);  // past the blind second after the (default) start time
    }
    void targetPlayer() {
        // TargetAIComponent is left alone here; tests that aim at another NPC set it along with
        // target.
        npc->target = rig.playerObj->transform();
        npc->targetEyeHeight = 0.5f;
    }
    // Declared before npc, so the rig is built first and outlives the reference to the NPC.
    NpcRig rig;
    Ref<AIMotorController> npc;
};

TEST(AIMotorSenses, NobodySeesDuringTheFirstSecondAfterAStart) {
    NpcRig rig;
    // In front of the player, facing him: the registry's query hands it the player.
    Ref<AIMotorController> npc = rig.npc("Watcher", {0, 0, 6}, [](AIMotorController& m) { m.factionNum = 2; });
    // Half a turn about y points the NPC from z = 6 back towards the player at the origin.
    npc->transform().setRotation(engine::Quaternion::fromEuler(0, 180, 0));
    // The target is already assigned at 0.9 s but not yet visible, so the delay holds back sight
    // and not the choice of target. The further 0.3 s pass the one-second mark.
    rig.seconds(0.9);
    EXPECT_EQ(npc->target.get(), &rig.playerObj->transform());
    EXPECT_FALSE(npc->targetVisible);
    rig.seconds(0.3);
    EXPECT_TRUE(npc->targetVisible);
}

TEST(AIMotorSenses, APlayerBehindTheBackIsSeenOnlyForAReason) {
    struct Row {
        const char* name;
        bool hunter, heard, inTimeout;
        float hitAgo;
        bool seen;
    };
    // Each row after the first switches on a single reason. A hit 5 s ago still counts and one 7 s
    // ago does not, so the limit lies between them; 100 stands for no recent hit.
    for (const Row r : {Row{"plain", false, false, false, 100, false}, Row{"hunter", true, false, false, 100, true},
                        Row{"heard him", false, true, false, 100, true}, Row{"inside timeout", false, false, true, 100, true},
                        Row{"hit 5 s ago", false, false, false, 5, true}, Row{"hit 7 s ago", false, false, false, 7, false}}) {
        SCOPED_TRACE(r.name);
        Sight s({0, 0, 1});  // 1 m ahead of the player, facing away from him
        s.targetPlayer();
        AIMotorController& m = *s.npc;
        m.huntPlayer = r.hunter;
        m.heardPlayer = r.heard;
        // timeout is a point in time, not a duration, so 0 means that it has already run out.
        m.timeout = r.inTimeout ? engine::time() + 3.0f : 0.0f;
        m.attackedTime = engine::time() - r.hitAgo;
        engine::LogCapture log;
        s.rig.frames(2);
        EXPECT_EQ(m.targetVisible, r.seen);
        // The NPC faces away from the player in every row, yet playerIsBehind is set only when no
        // reason lets it see him. It records the refusal, not the mere position.
        EXPECT_EQ(m.playerIsBehind, !r.seen);
        EXPECT_EQ(engine::test::linesExactly(log, "Sight Blocked of : Seer") > 0, !r.seen);
    }
}

TEST(AIMotorSenses, OnlyLoudGunfireIsHeardBehindTheWall) {
    struct Row {
        const char* name;
        int side;
        bool playerAttacked, silent, heard;
    };
    // The companion rows differ only in playerAttacked: side 1 ignores the player's gunfire until
    // he has hurt it.
    for (const Row r : {Row{"loud", 2, false, false, true}, Row{"silenced", 2, false, true, false},
                        Row{"companion", 1, false, false, false}, Row{"hurt companion", 1, true, false, true}}) {
        SCOPED_TRACE(r.name);
        // The silenced row needs a weapon that can be silenced; without one it is left out.
        if (r.silent && !npc_test::canSilence()) continue;
        Sight s({0, 0, 10}, [&](AIMotorController& m) {
            m.factionNum = r.side;
            m.playerAttacked = r.playerAttacked;
        });
        // Facing the wall; the registry's query handed it the player, whom the wall hides.
        s.npc->transform().setRotation(engine::Quaternion::fromEuler(0, 180, 0));
        s.targetPlayer();
        s.rig.frames(1);
        // Confirms that the wall hides the player before the shot, so that any reaction afterwards
        // comes from hearing.
        EXPECT_FALSE(s.npc->targetVisible);
        s.rig.fire(r.silent);
        s.rig.frames(1);
        AIMotorController& m = *s.npc;
        EXPECT_EQ(m.heardPlayer, r.heard);
        if (r.heard) {
            // Hearing sets timeout to 6 s from now; the small margin covers the time of the frame
            // in which it was set.
            EXPECT_NEAR(m.timeout, engine::time() + 6.0f, 0.05f);
            // The motor also links itself to the weapon it heard.
            EXPECT_EQ(m.WeaponBehaviorComponent.get(), s.rig.pistol.get());
        }
    }
}

TEST(AIMotorSenses, ATargetBeyondTwiceTheRangeCastsNoRay) {
    // 61 m is beyond twice the starting range but inside the 80 m that the range of 40 set below
    // allows.
    Sight s({61, 0, 0});
    s.targetPlayer();
    s.npc->hitCount = 7;  // as left by an earlier ray
    s.rig.frames(1);
    EXPECT_TRUE(s.npc->sightBlocked);
    EXPECT_FALSE(s.npc->targetVisible);
    // A cast ray would overwrite hitCount, so the surviving 7 proves that none was made.
    EXPECT_EQ(s.npc->hitCount, 7);
    // Within twice the range the ray is cast.
    s.npc->attackRange = s.npc->attackRangeAmt = 40.0f;
    s.rig.frames(1);
    EXPECT_NE(s.npc->hitCount, 7);
}

TEST(AIMotorSenses, ATargetWhoseMotorIsDisabledIsDroppedTheNextFrame) {
    Sight s({0, 0, -6});
    Ref<AIMotorController> other = s.rig.npc("Other", {4, 0, -6}, [](AIMotorController& m) { m.activateOnStart = false; });
    s.npc->target = other->transform();
    // Both links are set by hand, and both must be cleared together when the target is dropped.
    s.npc->TargetAIComponent = other;
    s.rig.frames(1);
    EXPECT_TRUE(s.npc->target);
    // Disabling the motor leaves its object and transform alive, so the target reference stays
    // valid. The drop must come from checking the motor, not from a dead reference.
    other->setEnabled(false);
    s.rig.frames(1);
    EXPECT_FALSE(s.npc->target);
    EXPECT_FALSE(s.npc->TargetAIComponent);
}

// Line of sight of a still NPC on a target NPC (or the player); the wall stands across x in
// [-5, 5] at z = 8 and the player at the origin.
TEST(AIMotorSenses, LineOfSightTable) {
    struct Row {
        const char* name;
        bool melee;
        int side;
        Vector3 at, targetAt;
        bool targetIsPlayer, spine, targetFiring;
        bool visible, heardTarget;
    };
    // From here to {7, 0, 3} the line crosses z = 8 at about x = 3.1, inside the wall. A target at
    // {8, 0, 12} has the same z as the NPC, so that line never reaches the wall.
    const Vector3 behind{0, 0, 12};
    for (const Row r : {
             Row{"melee, wall between", true, 2, behind, {0, 0, 3}, false, false, false, false, false},
             Row{"melee, in the open", true, 2, behind, {8, 0, 12}, false, false, false, true, false},
             Row{"melee companion on the player it was not hurt by", true, 1, {0, 0, -4}, {}, true, false, false, false, false},
             Row{"ranged, wall between", false, 2, behind, {7, 0, 3}, false, false, false, false, false},
             Row{"ranged, spine bone beside the wall", false, 2, behind, {7, 0, 3}, false, true, false, true, false},
             Row{"ranged, in the open", false, 2, behind, {8, 0, 12}, false, false, false, true, false},
             Row{"ranged, a firing target behind the wall", false, 2, behind, {7, 0, 3}, false, false, true, false, true},
         }) {
        SCOPED_TRACE(r.name);
        Sight s(r.at, [&](AIMotorController& m) {
            m.factionNum = r.side;
            m.find<AIAttackBrainController>()->isMeleeAttack = r.melee;
        });
        AIMotorController& m = *s.npc;
        if (r.spine) {
            Ref<engine::SceneObject> spine = engine::SceneObject::create("Spine", m.object());
            // From x = 7 the line to the target at x = 7 passes the wall's edge at x = 5, so the
            // spine sees what the body's own position does not.
            spine->transform().setPosition({7, 1.2f, 12});
            m.SpineboneTransform = spine->transform();
        }
        Ref<AIMotorController> other;
        if (r.targetIsPlayer) {
            s.targetPlayer();
        } else {
            other = s.rig.npc("Target", r.targetAt, [](AIMotorController& t) { t.activateOnStart = false; });
            m.target = other->transform();
            m.TargetAIComponent = other;
            m.targetEyeHeight = other->eyeHeight;
            // An attackTime still ahead marks the target as firing; the NPC then hears it without
            // seeing it.
            if (r.targetFiring) other->attackTime = engine::time() + 2.0f;
        }
        s.rig.frames(1);
        EXPECT_EQ(m.targetVisible, r.visible);
        // Only a melee NPC's blocked ray marks its sight blocked; a wall merely hides the target
        // from a ranged one.
        EXPECT_EQ(m.sightBlocked, r.melee && !r.visible);
        EXPECT_EQ(m.heardTarget, r.heardTarget);
        // In this table only an NPC target meets this condition, so other is set. The ray may hit
        // a child collider, hence isChildOf instead of an equality test.
        if (r.melee && r.visible) {
            ASSERT_TRUE(m.attackHit.transform);
            EXPECT_TRUE(m.attackHit.transform->isChildOf(other->transform()));
        }
    }
}

}  // namespace
