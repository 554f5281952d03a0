// The motor's behaviour routines on the NPC test level: the start, watching, patrolling,
// following, ordered moves, the token search, the engagement loop's chase and who owns the
// routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/WanderRegion.h"
#include "enemies/testing/NpcRig.h"
#include "modes/botmatch/CollectableTocken.h"

namespace {

using engine::Ref;
using engine::Vector3;
using npc_test::NpcRig;

float flatDistance(Vector3 a, Vector3 b) {
    a.y = b.y = 0.0f;
    return Vector3::distance(a, b);
}

// ---------------------------------------------------------------- start

TEST(AIMotorBehaviours, AHunterFarAwayRunsStraightAtThePlayer) {
    // The 4 and 30 set here differ from the expected 2 and 2048, so the checks pass only if the
    // hunter's start overwrites both values.
    NpcRig rig;
    Ref<AIMotorController> hunter = rig.npc("Hunter", {100, 0, 0}, [](AIMotorController& m) {
        m.huntPlayer = true;
        m.factionNum = 4;
        m.attackRange = 30.0f;
    });
    rig.frames(2);
    EXPECT_EQ(hunter->factionNum, 2);
    EXPECT_EQ(hunter->attackRange, 2048.0f);
    EXPECT_EQ(hunter->target.get(), &rig.playerObj->transform());
    EXPECT_FALSE(hunter->curWayPoint);
    rig.seconds(3);
    EXPECT_EQ(hunter->AnimatorComponent->getInt("AnimState"), 2);
    EXPECT_LT(hunter->transform().position().x, 90.0f);
    // Its range stays across a reuse.
    hunter->object().setActive(false);
    // Reactivation runs onEnable again, which copies attackRange into defaultAttackRange and
    // attackRangeAmt but does not write it, so the 2048 of the first life is where the second one
    // begins.
    hunter->object().setActive(true);
    EXPECT_EQ(hunter->attackRange, 2048.0f);
}

// Where an NPC on the path (or its wander points) has gone to, one entry per new patrol point.
struct Visits {
    std::vector<int> points;
    // Call it once per frame: it finds which child of the path is the current waypoint and appends
    // its 1-based number when that differs from the last entry. Fifty frames on point 2 give a
    // single 2. A waypoint that is not a child of the path leaves index at 0 and adds nothing.
    void note(const AIMotorController& m, const engine::SceneObject& path) {
        int index = 0;
        for (size_t i = 0; i < path.transform().childCount(); ++i)
            if (&path.transform().child(i) == m.curWayPoint.get()) index = static_cast<int>(i) + 1;
        if (index && (points.empty() || points.back() != index)) points.push_back(index);
    }
};

TEST(AIMotorBehaviours, PathsAreWalkedBackAndForthFromTheFirstPoint) {
    NpcRig rig;
    Ref<engine::SceneObject> path = rig.path("Path", {{10, 0, -10}, {18, 0, -10}, {26, 0, -10}});
    Ref<AIMotorController> npc = rig.npc("Patroller", {4, 0, -10}, [&](AIMotorController& m) {
        m.waypointGroup = path->find<MWaypointGroup>();
        m.walkSpeed = 5.0f;
        m.factionNum = 2;
        m.attackRange = 1.0f;  // notices nobody
    });
    Visits visits;
    visits.note(*npc, *path);
    for (int i = 0; i < 60 * 16 && visits.points.size() < 6; ++i) {
        rig.frames(1);
        visits.note(*npc, *path);
    }
    // NextIndex counts from 0 and gives 0, 1, 2, then turns at the last point to 1, 0 and turns
    // again to 1. Visits adds one to each, which makes 1, 2, 3, 2, 1, 2. A closed loop would go
    // from 3 straight to 1.
    EXPECT_EQ(visits.points, (std::vector<int>{1, 2, 3, 2, 1, 2}));
}

TEST(AIMotorBehaviours, TheStartTable) {
    struct Row {
        const char* name;
        int points;  // on the path; 0: no path
        int firstWaypoint;
        bool standWatch, patrolOnce;
        bool patrols;       // a patrol point is taken
        int holdsAtPoint;   // the start position ends on this point (1-based); 0: where it stood
    };
    // firstWaypoint counts from 1, so 0 and 4 lie outside a path of three points; those rows take
    // no patrol point and stay put, as standing watch does. A single patrol ends on the last
    // point, 3, whether it begins at 1 or at 2.
    for (const Row r : {Row{"no path", 0, 1, false, false, false, 0},
                        Row{"stand watch with a path", 3, 1, true, false, false, 0},
                        Row{"patrol once", 3, 1, false, true, true, 3},
                        Row{"one point", 1, 1, false, false, true, 1},
                        Row{"first point 0", 3, 0, false, false, false, 0},
                        Row{"first point 4 of 3", 3, 4, false, false, false, 0},
                        Row{"first point 2", 3, 2, false, true, true, 3}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        const std::initializer_list<Vector3> three = {{10, 0, -10}, {14, 0, -10}, {18, 0, -10}};
        const std::initializer_list<Vector3> one = {{12, 0, -10}};
        Ref<engine::SceneObject> path = r.points == 0 ? Ref<engine::SceneObject>{}
                                                      : rig.path("Path", r.points == 1 ? one : three);
        const Vector3 at{8, 0, -6};
        Ref<AIMotorController> npc = rig.npc("Npc", at, [&](AIMotorController& m) {
            if (path) m.waypointGroup = path->find<MWaypointGroup>();
            m.firstWaypoint = r.firstWaypoint;
            m.standWatch = r.standWatch;
            m.patrolOnce = r.patrolOnce;
            m.walkSpeed = 5.0f;
            m.factionNum = 2;
            m.attackRange = 1.0f;
        });
        if (r.patrols) {
            EXPECT_TRUE(npc->curWayPoint);
        } else {
            EXPECT_FALSE(npc->curWayPoint);
        }
        rig.seconds(8);
        // holdsAtPoint counts from 1 and child from 0, so 3 reads child 2. With 0 the path may be
        // an empty Ref, and the NPC's own position is used without touching it.
        const Vector3 hold = r.holdsAtPoint ? path->transform().child(static_cast<size_t>(r.holdsAtPoint - 1)).position() : at;
        // startPosition is the exact place to hold, so it is compared to a centimetre. The body
        // may stop up to pickNextDestDist short of it, hence the wider bound on the next line.
        EXPECT_LT(flatDistance(npc->startPosition, hold), 0.01f);
        EXPECT_LT(flatDistance(npc->transform().position(), hold), npc->pickNextDestDist + 0.5f);
        // Watching from then on: it stays.
        const Vector3 now = npc->transform().position();
        rig.seconds(2);
        EXPECT_LT(flatDistance(npc->transform().position(), now), 0.5f);
    }
}

TEST(AIMotorBehaviours, AWandererWithOneRegionStopsAtItsFirstPoint) {
    NpcRig rig;
    Ref<engine::SceneObject> regionObj = rig.world.spawnObject("Region");
    regionObj->transform().setPosition({30, 0, 0});
    Ref<WanderRegion> region = regionObj->add<WanderRegion>();
    region->radius = 8.0f;
    region->minWaypoints = region->maxWaypoints = 4;
    rig.frames(1);
    Ref<AIMotorController> npc = rig.npc("Wanderer", {20, 0, 0}, [&](AIMotorController& m) {
        m.UseWanderRegions = true;
        m.WanderRegions = {region};
        m.factionNum = 2;
        m.attackRange = 1.0f;
        m.walkSpeed = 5.0f;
    });
    ASSERT_FALSE(npc->WanderWayPointGroup.empty());
    // UpdateRegion makes the front of the generated list the current wander point. The points are
    // generated, so the test reads the first one back instead of expecting a fixed position.
    const Vector3 first = npc->WanderWayPointGroup.front();
    EXPECT_EQ(npc->currentWanderPoint, first);
    rig.seconds(8);
    // At 5 m/s, 8 s allow 40 m of walking, while the region's far edge is only 18 m from the
    // start. An unchanged point therefore means that the NPC stopped, not that it was still on its
    // way.
    EXPECT_EQ(npc->currentWanderPoint, first);
    EXPECT_LT(flatDistance(npc->transform().position(), first), npc->pickNextDestDist + 0.5f);
}

TEST(AIMotorBehaviours, OffTheMeshTheStartGivesUpOneFrameLater) {
    NpcRig rig;
    engine::LogCapture log;
    const Vector3 at{0, 0, -22};  // 7 m beyond the floor's edge
    Ref<AIMotorController> npc = rig.npc("Lost", at);
    const std::string line =
        "Lost  <color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC "
        "closer to navmesh.";
    // The three counts pin the timing: nothing while the NPC is being set up, one line after the
    // next frame, and still one after 3 s, so the start is not tried again.
    EXPECT_EQ(engine::test::linesExactly(log, line), 0);
    rig.frames(1);
    EXPECT_EQ(engine::test::linesExactly(log, line), 1);
    rig.seconds(3);
    EXPECT_EQ(engine::test::linesExactly(log, line), 1);
    EXPECT_EQ(npc->transform().position(), at);
}

TEST(AIMotorBehaviours, ADeadNpcStartsNothing) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Dead", {5, 0, -5}, [](AIMotorController& m) {
        m.find<AIDamageComponent>()->hitPoints = 0;
    });
    EXPECT_FALSE(npc->behaviorSpawned);
}

// ---------------------------------------------------------------- following and orders

TEST(AIMotorBehaviours, ACompanionRunsWalksAndStopsByItsDistance) {
    NpcRig rig;
    Ref<AIMotorController> companion = rig.npc("Companion", {0, 0, -10}, [](AIMotorController& m) {
        m.factionNum = 1;
        m.followOnUse = m.followPlayer = true;
    });
    // The player is placed afresh every frame because the companion moves; a player standing still
    // would soon be at another distance. This way the distance under test holds for the whole
    // period.
    auto keepPlayerAt = [&](float distance, double seconds) {
        const double end = engine::unscaledTime() + seconds;
        while (engine::unscaledTime() < end) {
            rig.placePlayer(companion->transform().position() + Vector3{distance, 0, 0});
            rig.frames(1);
        }
    };
    keepPlayerAt(10.0f, 0.5);
    EXPECT_EQ(companion->speedAmt, companion->runSpeed);
    // The 2 s hold is measured from here: 1.5 s at 4 m is still inside it, and a further 1.0 s
    // makes 2.5 s and lets the speed drop to walking.
    const float ranAt = companion->lastRunTime;
    keepPlayerAt(4.0f, 1.5);
    EXPECT_EQ(companion->speedAmt, companion->runSpeed);  // within 2 s of the last run
    keepPlayerAt(4.0f, 1.0);
    EXPECT_GT(engine::time() - ranAt, 2.0f);
    EXPECT_EQ(companion->speedAmt, companion->walkSpeed);
    keepPlayerAt(2.0f, 0.2);
    EXPECT_EQ(companion->speedAmt, 0.0f);
    EXPECT_TRUE(companion->agent->stopped);
}

TEST(AIMotorBehaviours, AnOrderedMoveFromAPatrolRunsThereAndWatches) {
    NpcRig rig;
    Ref<engine::SceneObject> path = rig.path("Path", {{10, 0, -10}, {20, 0, -10}});
    Ref<AIMotorController> npc = rig.npc("Companion", {8, 0, -10}, [&](AIMotorController& m) {
        m.factionNum = 1;
        m.waypointGroup = path->find<MWaypointGroup>();
    });
    rig.seconds(1);
    const Vector3 order{30, 0, 5};
    // GoToPosition only stores the point and sets flags. The routine already patrolling has to
    // notice them, which is why nothing is started here and a second passes before the speed is
    // checked.
    npc->GoToPosition(order, true);
    rig.seconds(1);
    EXPECT_EQ(npc->speedAmt, npc->runSpeed);
    rig.seconds(8);
    EXPECT_LT(flatDistance(npc->transform().position(), order), npc->pickNextDestDist + 0.5f);
    // Watching: no patrol point is taken any more and it holds the ordered point.
    const engine::Transform* point = npc->curWayPoint.get();
    rig.seconds(3);
    EXPECT_EQ(npc->curWayPoint.get(), point);
    EXPECT_LT(flatDistance(npc->transform().position(), order), npc->pickNextDestDist + 0.5f);
}

TEST(AIMotorBehaviours, AHitWidensTheNoticeRangeForSixSeconds) {
    for (const float hitAgo : {2.0f, 6.5f}) {
        SCOPED_TRACE("hit " + std::to_string(hitAgo) + " s ago");
        NpcRig rig;
        Ref<AIMotorController> npc = rig.npc("Watcher", {110, 0, 0}, [](AIMotorController& m) { m.factionNum = 2; });
        // The player stands 179 m away: inside the widened 180 m and far outside the normal 30 m,
        // so the range decides whether the NPC takes the target.
        rig.placePlayer({110 - 179, 0, 0});
        npc->attackedTime = engine::time() - hitAgo;
        rig.frames(2);
        EXPECT_EQ(npc->attackRangeAmt, hitAgo < 6.0f ? 180.0f : 30.0f);
        EXPECT_EQ(npc->target.get() == &rig.playerObj->transform(), hitAgo < 6.0f);
    }
}

// ---------------------------------------------------------------- the companion command

TEST(AIMotorBehaviours, CommandLinesFollowTheSeededDrawAndJokesCountQuickUses) {
    NpcRig rig;
    const engine::AudioClip stay1 = engine::AudioClip::define("TestStay1", {0.6f});
    const engine::AudioClip stay2 = engine::AudioClip::define("TestStay2", {0.6f});
    const engine::AudioClip follow1 = engine::AudioClip::define("TestFollow1", {0.6f});
    const engine::AudioClip follow2 = engine::AudioClip::define("TestFollow2", {0.6f});
    const engine::AudioClip joke = engine::AudioClip::define("TestJoke", {3.0f});
    Ref<AIMotorController> npc = rig.npc("Companion", {0, 0, -5}, [&](AIMotorController& m) {
        m.factionNum = 1;
        m.followOnUse = true;
        m.stayFx1 = stay1;
        m.stayFx2 = stay2;
        m.followFx1 = follow1;
        m.followFx2 = follow2;
    });
    engine::AudioSource& voice = *npc->vocalFx;
    // Each use toggles and says the line of the draw: above 0.5 the first clip.
    for (int use = 0; use < 6; ++use) {
        const bool following = npc->followPlayer;
        // Peeks at the next draw: the state is saved, one value is taken and the state is put
        // back, so CommandNPC draws the same number. This works as long as the choice of clip is
        // the first draw that CommandNPC makes.
        const uint64_t state = engine::Random::state();
        const bool first = engine::Random::value() > 0.5f;
        engine::Random::setState(state);
        npc->CommandNPC();
        EXPECT_NE(npc->followPlayer, following);
        EXPECT_EQ(voice.clip, following ? (first ? stay1 : stay2) : (first ? follow1 : follow2));
        EXPECT_TRUE(voice.isPlaying());
        EXPECT_GE(voice.pitch(), 0.94f);
        EXPECT_LE(voice.pitch(), 1.0f);
        EXPECT_EQ(voice.spatialBlend, 1.0f);
        // 0.7 s outlasts both the 0.6 s clip and the 0.5 s that CommandNPC wants between two full
        // commands, so each use starts from silence.
        rig.seconds(0.7);
    }

    // Without clips the toggle is silent.
    voice.stop();
    voice.clip = {};
    npc->stayFx1 = npc->stayFx2 = npc->followFx1 = npc->followFx2 = {};
    npc->CommandNPC();
    EXPECT_FALSE(voice.isPlaying());

    // Jokes: 34 quick uses play it once and start the count again.
    npc->jokeFx = joke;
    rig.seconds(0.6);
    // Puts the last talk 0.4 s back, so that the first of the 34 uses already counts as quick and
    // raises jokeCount from 0 to 1. After a longer gap that use would set it to 0 and the series
    // would end one short.
    npc->talkedTime = engine::time() - 0.4f;
    int jokes = 0;
    for (int use = 0; use < 34; ++use) {
        npc->CommandNPC();
        // A zero count after a quick use marks the use that told the joke, since the others leave
        // it at 1 or more. Stopping the voice keeps the rest of the 3 s clip from playing into the
        // later uses.
        if (voice.clip == joke && voice.isPlaying() && npc->jokeCount == 0) {
            ++jokes;
            voice.stop();
        }
        if (use < 33) rig.seconds(0.4);
    }
    EXPECT_EQ(jokes, 1);
    EXPECT_EQ(npc->jokeCount, 0);
    // The count starts anew after the joke: a use 0.4 s later makes it 1, and one after 0.6 s
    // falls outside the 0.5 s window and sets it to 0.
    rig.seconds(0.4);
    npc->CommandNPC();
    EXPECT_EQ(npc->jokeCount, 1);
    rig.seconds(0.6);
    npc->CommandNPC();  // a slow use starts again
    EXPECT_EQ(npc->jokeCount, 0);
}

// ---------------------------------------------------------------- the chase

TEST(AIMotorBehaviours, TheEngagementLoopGivesUpOnAFarTarget) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Chaser", {20, 0, 0}, [](AIMotorController& m) {
        m.activateOnStart = false;
        m.factionNum = 2;
        m.attackRange = 10.0f;
        m.drawDebugGizmos = true;
    });
    rig.seconds(1.2);
    npc->target = rig.playerObj->transform();
    engine::LogCapture log;
    const engine::RoutineHandle loop = npc->startRoutine("AttackTarget");
    // The handle is done although no frame has run: startRoutine executes the routine up to its
    // first wait, and this one ended before reaching any.
    EXPECT_TRUE(loop.done());
    EXPECT_FALSE(npc->target);
    EXPECT_EQ(npc->speedAmt, npc->walkSpeed);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "system breaked"), 1);
}

TEST(AIMotorBehaviours, APursuitEndsSixSecondsAfterTheTargetWasLastSeen) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Chaser", {2, 0, 14}, [](AIMotorController& m) {
        m.factionNum = 2;
        m.runSpeed = 0.01f;  // it barely moves, so it cannot find the player again
        m.drawDebugGizmos = true;
    });
    // Turned by 180 degrees it faces down z, towards the player at z = 11. Facing the other way it
    // would not see the player, because CanSeeTarget refuses one whose direction has a dot product
    // below -0.45 with its forward.
    npc->transform().setRotation(engine::Quaternion::fromEuler(0, 180, 0));
    rig.placePlayer({2, 0, 11});  // in the open, 3 m ahead of it
    rig.seconds(1.5);
    ASSERT_TRUE(npc->targetVisible);
    // Behind the wall.
    rig.placePlayer({0, 0, 4});
    rig.frames(1);
    const float lastSeen = engine::time();
    engine::LogCapture log;
    while (npc->target && engine::time() < lastSeen + 8.0f) rig.frames(1);
    EXPECT_FALSE(npc->target);
    EXPECT_NEAR(engine::time(), lastSeen + 6.0f, 0.35f);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Stopping agent"), 1);
    EXPECT_TRUE(npc->agent->stopped);
}

TEST(AIMotorBehaviours, ADeadTargetIsClearedByTheLoop) {
    NpcRig rig;
    Ref<AIMotorController> npc = rig.npc("Chaser", {20, 0, 0}, [](AIMotorController& m) { m.activateOnStart = false; });
    Ref<AIMotorController> victim = rig.npc("Victim", {24, 0, 0}, [](AIMotorController& m) {
        m.activateOnStart = false;
        m.factionNum = 3;
    });
    // Only the hit points say that the victim is dead. No frame runs between setting the target
    // and the checks, so the clearing is the work of the loop and not of CanSeeTarget, which
    // onFrame calls.
    victim->find<AIDamageComponent>()->hitPoints = 0;
    npc->target = victim->transform();
    npc->TargetAIComponent = victim;
    const engine::RoutineHandle loop = npc->startRoutine("AttackTarget");
    EXPECT_TRUE(loop.done());
    EXPECT_FALSE(npc->target);
    EXPECT_FALSE(npc->TargetAIComponent);
}

// ---------------------------------------------------------------- tokens

TEST(AIMotorBehaviours, CollectorsWalkToTokensOfOtherSides) {
    constexpr int tokenLayer = 20;
    struct Row {
        const char* name;
        bool wander;
        int tokenSide;  // 0: no token
        bool moved;
    };
    // The collector below is on side 2, so a token of side 3 attracts it and one of side 2 does
    // not. The wander row has a suitable token as well, yet no path point may move.
    for (const Row r : {Row{"other side", false, 3, true}, Row{"own side", false, 2, false},
                        Row{"no token", false, 0, false}, Row{"wander mode", true, 3, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<engine::SceneObject> path = rig.path("Path", {{30, 0, 0}, {40, 0, 0}});
        Ref<engine::SceneObject> regionObj = rig.world.spawnObject("Region");
        regionObj->transform().setPosition({30, 0, 0});
        Ref<WanderRegion> region = regionObj->add<WanderRegion>();
        region->radius = 5.0f;
        const Vector3 tokenAt{25, 0.5f, 6};
        if (r.tokenSide) {
            Ref<engine::SceneObject> token = rig.world.spawnObject("Token");
            token->setLayer(tokenLayer);
            token->transform().setPosition(tokenAt);
            token->add<engine::SphereCollider>().setTrigger(true);
            token->add<CollectableTocken>().ReleasedFaction = r.tokenSide;
        }
        rig.frames(1);
        Ref<AIMotorController> npc = rig.npc("Collector", {20, 0, 0}, [&](AIMotorController& m) {
            m.factionNum = 2;
            m.attackRange = 1.0f;
            m.IsTokenCollector = true;
            m.TokenLayer = engine::LayerMask::of(tokenLayer);
            if (r.wander) {
                m.UseWanderRegions = true;
                m.WanderRegions = {region};
            } else {
                m.waypointGroup = path->find<MWaypointGroup>();
            }
        });
        engine::LogCapture log;
        rig.seconds(1.5);
        // Checked in every row: the search did run, so a waypoint left in place further down means
        // that no token was accepted and not that nobody looked.
        EXPECT_GE(engine::test::linesWith(log, engine::LogLevel::Error, "looking for closest token"), 1);
        if (r.wander) {
            EXPECT_FALSE(npc->curWayPoint);
            EXPECT_EQ(path->transform().child(0).position(), Vector3(30, 0, 0));
            continue;
        }
        ASSERT_TRUE(npc->curWayPoint);
        // A collector is drawn to a token by moving its current waypoint there, as
        // CollectTokenHeadHunt does, so the waypoint's position is compared and not the NPC's.
        EXPECT_EQ(npc->curWayPoint->position() == tokenAt, r.moved);
        EXPECT_EQ(bool(npc->ClosestToken), r.moved);
    }
}

// ---------------------------------------------------------------- the stuck check

TEST(AIMotorBehaviours, TheStuckCheckStartsAStandingMeleeNpcAfterEightSeconds) {
    struct Row {
        const char* name;
        bool melee, activateOnStart, startedBefore;
        int hitPoints;
        // The two results are kept apart because the stuck check clears the layers before it looks
        // at the hit points: a dead melee NPC loses its layer weights but is not started. The
        // ranged NPC and the two already started are turned away earlier and keep theirs.
        bool clearsLayers, starts;
    };
    for (const Row r : {Row{"standing melee", true, false, false, 100, true, true},
                        Row{"ranged", false, false, false, 100, false, false},
                        Row{"started on activation", true, true, false, 100, false, false},
                        Row{"started by its launcher", true, false, true, 100, false, false},
                        Row{"dead", true, false, false, 0, true, false}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIMotorController> npc = rig.npc("Zombie", {20, 0, 0}, [&](AIMotorController& m) {
            m.activateOnStart = r.activateOnStart;
            m.find<AIAttackBrainController>()->isMeleeAttack = r.melee;
            m.factionNum = 2;
            m.attackRange = 1.0f;
        });
        // Layer 7 is one of the three that the stuck check sets to 0, so its weight shows how far
        // the check came.
        npc->AnimatorComponent->setLayerWeight(7, 1.0f);
        if (r.startedBefore) npc->startRoutine("SpawnNPC");
        npc->find<AIDamageComponent>()->hitPoints = r.hitPoints;
        const bool before = npc->behaviorSpawned;
        // onEnable schedules the stuck check 8 s ahead. The test looks at 7.9 s, just before it,
        // and again at 8.1 s, just after it.
        rig.seconds(7.9);
        EXPECT_EQ(npc->behaviorSpawned, before);
        rig.seconds(0.2);
        EXPECT_EQ(npc->behaviorSpawned, r.starts || before);
        EXPECT_EQ(npc->AnimatorComponent->layerWeight(7), r.clearsLayers ? 0.0f : 1.0f);
    }
}

// ---------------------------------------------------------------- who owns the routines

TEST(AIMotorBehaviours, RoutinesStartedFromOutsideEndWithTheMotor) {
    NpcRig rig;
    Ref<engine::SceneObject> path = rig.path("Path", {{30, 0, 0}, {40, 0, 0}});
    Ref<AIMotorController> npc = rig.npc("Npc", {20, 0, 0}, [&](AIMotorController& m) {
        m.activateOnStart = false;
        m.waypointGroup = path->find<MWaypointGroup>();
        m.factionNum = 2;
        m.attackRange = 1.0f;
    });
    // A launcher starts the behaviour on the motor: the patrol runs until the reset.
    const engine::RoutineHandle start = npc->startRoutine("SpawnNPC");
    // SpawnNPC itself is over at once; the patrol it started lives on as a routine of its own, and
    // the count below measures that one.
    EXPECT_TRUE(start.done());
    rig.seconds(1);
    // The count is not limited to this NPC, so the test compares with the number found here
    // instead of a fixed one. One fewer after the reset means that the patrol has ended.
    const int running = engine::detail::liveRoutineCount();
    EXPECT_GE(running, 1);
    npc->ResetMe();
    rig.frames(1);
    EXPECT_EQ(engine::detail::liveRoutineCount(), running - 1);
    // Deactivation ends every routine.
    npc->startRoutine("SpawnNPC");
    rig.frames(1);
    EXPECT_EQ(engine::detail::liveRoutineCount(), running);
    npc->object().setActive(false);
    rig.frames(1);
    EXPECT_EQ(engine::detail::liveRoutineCount(), running - 1);
}

// ---------------------------------------------------------------- missing links

TEST(AIMotorBehaviours, MissingLinksAreNamedOncePerActivation) {
    struct Row {
        const char* name;
        npc_test::RigOptions rig;
        npc_test::NpcParts parts;
        const char* line;
    };
    npc_test::NpcParts noAnimator;
    noAnimator.animator = false;
    npc_test::NpcParts noAgent;
    noAgent.agent = false;
    for (const Row& r : {Row{"no hub", {false, true}, {}, "Npc: no gameplay hub (the player is not seen)"},
                         Row{"no inventory", {true, false}, {}, "Npc: no weapon inventory (gunfire is not heard)"},
                         Row{"no animator", {}, noAnimator, "Npc: no animator (animation skipped)"},
                         Row{"no agent", {}, noAgent,
                             "Npc  <color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                             "reposition NPC closer to navmesh."}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig(r.rig);
        engine::LogCapture log;
        Ref<AIMotorController> npc = rig.npc("Npc", {20, 0, 0}, [](AIMotorController& m) { m.factionNum = 2; }, r.parts);
        rig.seconds(2);
        // reportedLinks holds each missing link to one report per activation, so a second start
        // adds nothing for them. The navmesh line belongs to the start itself and is written each
        // time.
        npc->startRoutine("SpawnNPC");  // a second start in the same life
        rig.seconds(1);
        // One line for a missing link, two for a missing agent after its two starts. The
        // reactivation below adds one to each, making 2 and 3.
        EXPECT_EQ(engine::test::linesExactly(log, r.line), 1 + (r.parts.agent ? 0 : 1));
        npc->object().setActive(false);
        npc->object().setActive(true);
        rig.seconds(1);
        EXPECT_EQ(engine::test::linesExactly(log, r.line), 2 + (r.parts.agent ? 0 : 1));
        // Besides the weapon's per-frame line about its missing aim solver.
        EXPECT_EQ(log.count(engine::LogLevel::Error) - engine::test::linesExactly(log, "AimIK not available"),
                  engine::test::linesWith(log, engine::LogLevel::Error, ": no "));
    }
}

}  // namespace
