/*
 * Checks the registry with characters in a small world: whom a query chooses, when a character
 * enters the lists, and what removal, switching off and a move order do. Rig builds the registry,
 * a player who can be found through the camera, and characters on request. Registration into Npcs
 * is delayed, so a case that needs that list lets the world settle before it asks. Query cases
 * first fill the asker with old values, so a field the query left alone can be told from one it
 * wrote.
 */
#include "enemies/NPCRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCameraControl.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// ---------------------------------------------------------------- fixture

// A registry, a player found through the main camera (a capsule and a walker whose posture the
// rows set by hand), the player core, and characters placed directly.
struct Rig {
    // NoCamera still has a main camera but no PlayerCameraControl on it, so the registry finds no
    // player. NoCore leaves out FPSPlayer, which the query consults only for hunters.
    enum class Player { Full, NoCamera, NoCore };

    // The registry is spawned before the player and the camera exist. That works because it looks
    // for them in its start, which comes with the first frame after this constructor.
    explicit Rig(Player kind = Player::Full) {
        registry = world.spawn<NPCRegistry>("NPC Manager");
        playerObject = world.spawnObject("Player");
        // Switched off while it is put together, so its components do not wake before the capsule
        // is linked to the walker.
        playerObject->setActive(false);
        capsule = playerObject->add<engine::CapsuleCollider>();
        walker = playerObject->add<FPSRigidBodyWalker>();
        walker->setEnabled(false);  // only its posture and capsule are read
        walker->capsule = capsule;
        playerObject->setActive(true);
        if (kind != Player::NoCore) {
            Ref<SceneObject> core = world.spawnObject("PlayerCore");
            core->setActive(false);
            // Disabled so that it does no work of its own; the hunter rows just need to reach it
            // through FPSPlayer::instance and read whether it is dead.
            core->add<FPSPlayer>().setEnabled(false);
            core->setActive(true);
            // Stays null for NoCore, so a case of that kind must not touch it.
            player = core->find<FPSPlayer>();
        }
        Ref<SceneObject> camera = world.spawnObject("Main Camera");
        camera->setActive(false);
        // Tagged before it is activated, because the registry asks for the main camera.
        camera->setTag("MainCamera");
        camera->add<engine::Camera>();
        if (kind != Player::NoCamera) {
            auto& control = camera->add<PlayerCameraControl>();
            // The one field the registry reads from this component, which is why the component
            // itself can stay disabled.
            control.playerObj = playerObject;
            control.setEnabled(false);
        }
        camera->setActive(true);
    }

    Ref<AIMotorController> npc(const std::string& name, int side, Vector3 at, int hitPoints = 100,
                               float attackRange = 30.0f) {
        // Set up before it is activated, as spawners do.
        Ref<SceneObject> o = world.spawnObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        auto& motor = o->add<AIMotorController>();
        // The side has to be known before activation: enabling files the character in the enemy or
        // companion list by its side at that moment.
        motor.factionNum = side;
        motor.attackRange = attackRange;
        auto& health = o->add<AIDamageComponent>();
        health.hitPoints = hitPoints;
        motor.CharacterDamageComponent = health;
        o->setActive(true);
        return motor;
    }

    // Frames until the registrations 0.25 s after the activations have run.
    void settle() { world.runUntil(engine::realTime() + 0.3); }

    // Passes the asker's own position and side, so a row controls the query through how the asker
    // was set up.
    void query(AIMotorController& asker, float range) {
        registry->FindClosestTarget(&asker.object(), asker, asker.transform().position(), range, asker.factionNum);
    }

    // Declared first and therefore destroyed last, after the references below it are gone.
    engine::test::World world;
    Ref<NPCRegistry> registry;
    Ref<SceneObject> playerObject;
    Ref<engine::CapsuleCollider> capsule;
    Ref<FPSRigidBodyWalker> walker;
    Ref<FPSPlayer> player;
};

// Counts instead of just searching, so a character listed twice is noticed.
int entries(const std::vector<Ref<AIMotorController>>& list, const Ref<AIMotorController>& npc) {
    return static_cast<int>(std::count(list.begin(), list.end(), npc));
}

// What a query left in the asker: set to these before each query, to see what it wrote.
const Vector3 oldSight{7, 7, 7};
// Differs from the heights expected for the player, 0.5 and 0.3125, so a kept height cannot pass
// for a written one.
constexpr float oldEyeHeight = 9.0f;

struct OldTarget {
    Ref<engine::Transform> target;
    Ref<AIMotorController> motor;
};

// The old target cannot win the query itself: it has the asker's side, stands about 707 m from the
// origin, and has not been registered yet when the query follows at once.
OldTarget markOld(Rig& rig, AIMotorController& asker) {
    Ref<AIMotorController> old = rig.npc("Old target", asker.factionNum, {500, 0, 500});
    asker.target = old->transform();
    asker.TargetAIComponent = old;
    asker.targetEyeHeight = oldEyeHeight;
    asker.lastVisibleTargetPosition = oldSight;
    return {old->transform(), old};
}

// Compares the four fields that markOld filled; a single one written by the query makes the row
// fail.
void expectUnchanged(const AIMotorController& asker, const OldTarget& old) {
    EXPECT_EQ(asker.target, old.target);
    EXPECT_EQ(asker.TargetAIComponent, old.motor);
    EXPECT_EQ(asker.targetEyeHeight, oldEyeHeight);
    EXPECT_EQ(asker.lastVisibleTargetPosition, oldSight);
}

// The last seen position must still be the old one, since choosing the player does not write it.
// TargetAIComponent must be empty, since he is not a listed character.
void expectPlayer(const Rig& rig, const AIMotorController& asker, float eyeHeight) {
    EXPECT_EQ(asker.target.get(), &rig.playerObject->transform());
    EXPECT_FALSE(asker.TargetAIComponent);
    EXPECT_FLOAT_EQ(asker.targetEyeHeight, eyeHeight);
    EXPECT_EQ(asker.lastVisibleTargetPosition, oldSight);
}

void expectNpc(const AIMotorController& asker, const AIMotorController& chosen) {
    EXPECT_EQ(asker.TargetAIComponent.get(), &chosen);
    EXPECT_EQ(asker.target.get(), &chosen.transform());
    EXPECT_FLOAT_EQ(asker.targetEyeHeight, chosen.eyeHeight);
    // 0.4 is the eye height of these bare characters, and they stand upright, so the offset lies
    // along y.
    EXPECT_EQ(asker.lastVisibleTargetPosition, chosen.transform().position() + Vector3(0, 0.4f, 0));
}

// ---------------------------------------------------------------- the query

enum class Stance { Standing, Crouched, Prone };
// SameSide needs no preparation, as the candidate's side number already does the work; the other
// kinds after Live are produced once the candidate exists.
enum class Kind { Live, SameSide, InactiveParent, Destroyed, NoHealth };

struct Candidate {
    int side;
    float distance;
    int hitPoints = 100;
    // Becomes the candidate's attackRange, which the query also compares with the distance to it.
    float ownRange = 30.0f;
    Kind kind = Kind::Live;
};

struct QueryRow {
    const char* name;
    int side;
    bool hunter, heard;
    // askerRange is the asker's own attackRange and range is the search radius given to the query;
    // a candidate has to lie within both.
    float askerRange, range;
    float playerAt;
    Stance stance;
    float playerHitPoints;
    std::vector<Candidate> candidates;
    int expected;  // -2: unchanged, -1: the player, else the candidate's index
};

constexpr int unchanged = -2, thePlayer = -1;

// R is the search range of 30. Crouching limits the player to 0.4 * 30 = 12 m, so 10 is noticed
// and 13 is not; prone gives 0.75 * 12 = 9 m, so 10 is not, while being heard restores 30 and lets
// 29 count. In the dying row the nearer candidate has 1 hit point and is passed over for the one
// with 2. A candidate at 20 m whose own range is 15 leaves the old target in place.
const QueryRow queryRows[] = {
    {"an NPC nearer than the player", 5, false, false, 30, 30, 10, Stance::Standing, 100, {{6, 8}}, 0},
    {"the player nearer than the NPC", 5, false, false, 30, 30, 7, Stance::Standing, 100, {{6, 8}}, thePlayer},
    {"crouching within 0.4 R", 5, false, false, 30, 30, 10, Stance::Crouched, 100, {}, thePlayer},
    {"crouching beyond 0.4 R", 5, false, false, 30, 30, 13, Stance::Crouched, 100, {}, unchanged},
    {"prone beyond 0.3 R", 5, false, false, 30, 30, 10, Stance::Prone, 100, {}, unchanged},
    {"prone but heard", 5, false, true, 30, 30, 29, Stance::Prone, 100, {}, thePlayer},
    {"a companion is never given the player", 1, false, false, 30, 30, 1, Stance::Standing, 100, {{5, 40}}, unchanged},
    {"a hunter takes the live player", 2, true, false, 30, 30, 200, Stance::Standing, 100, {{5, 2}}, thePlayer},
    {"a hunter of a dead player takes the NPC", 2, true, false, 30, 30, 200, Stance::Standing, 0.5f, {{5, 2}}, 0},
    {"equal distances: the earlier", 5, false, false, 30, 30, 100, Stance::Standing, 100, {{6, 8}, {7, 8}}, 0},
    {"a dying NPC is ignored", 5, false, false, 30, 30, 100, Stance::Standing, 100, {{6, 4, 1}, {6, 8, 2}}, 1},
    {"beyond the candidate's own range", 5, false, false, 30, 30, 100, Stance::Standing, 100, {{6, 20, 100, 15}}, unchanged},
    {"same side, inactive, destroyed, no health", 5, false, false, 30, 30, 100, Stance::Standing, 100,
     {{5, 3, 100, 30, Kind::SameSide}, {6, 4, 100, 30, Kind::InactiveParent}, {6, 5, 100, 30, Kind::Destroyed},
      {6, 6, 100, 30, Kind::NoHealth}, {6, 9}},
     4},
    {"beyond the search range", 5, false, false, 50, 30, 100, Stance::Standing, 100, {{6, 31, 100, 50}}, unchanged},
    {"beyond the asker's own range", 5, false, false, 10, 30, 100, Stance::Standing, 100, {{6, 12}}, unchanged},
};

// The player along +x, candidate i along a direction of its own.
Vector3 candidateAt(size_t i, float distance) {
    // Five candidates span 4 * 0.9 = 3.6 radians, less than a full turn, so no two share a
    // direction. The distance from the asker at the origin is unaffected by the angle.
    const float a = 1.3f + static_cast<float>(i) * 0.9f;
    return {distance * std::cos(a), 0.0f, distance * std::sin(a)};
}

// The order matters: candidates are created, registered, optionally switched off and on, and only
// then destroyed or stripped of their health. This way the registry already holds their entries
// and the query itself has to reject them.
void runQueryRow(const QueryRow& r, int reactivations) {
    SCOPED_TRACE(r.name);
    Rig rig;
    Ref<AIMotorController> asker = rig.npc("Asker", r.side, {0, 0, 0}, 100, r.askerRange);
    asker->huntPlayer = r.hunter;
    asker->heardPlayer = r.heard;
    rig.playerObject->transform().setPosition({r.playerAt, 0, 0});
    rig.walker->crouched = r.stance == Stance::Crouched;
    rig.walker->prone = r.stance == Stance::Prone;
    // A quarter of these heights gives the eye heights expected for the player: 0.5 standing and
    // 0.3125 crouched or prone.
    rig.capsule->setHeight(r.stance == Stance::Standing ? 2.0f : 1.25f);
    rig.player->hitPoints = r.playerHitPoints;
    std::vector<Ref<AIMotorController>> candidates;
    for (size_t i = 0; i < r.candidates.size(); ++i) {
        const Candidate& c = r.candidates[i];
        Ref<AIMotorController> other =
            rig.npc("Candidate " + std::to_string(i), c.side, candidateAt(i, c.distance), c.hitPoints, c.ownRange);
        if (c.kind == Kind::InactiveParent) {
            Ref<SceneObject> parent = rig.world.spawnObject("Switched off");
            // The candidate stays active itself and is off only through its parent, so the query
            // must look at activeInHierarchy to skip it.
            other->transform().setParent(&parent->transform());
            parent->setActive(false);
        }
        candidates.push_back(other);
    }
    rig.settle();
    for (int i = 0; i < reactivations; ++i)
        for (const Ref<AIMotorController>& c : candidates) {
            if (!c->object().activeSelf()) continue;
            c->object().setActive(false);
            c->object().setActive(true);
            // Settling after each activation lets the delayed registration run every time, so
            // repeated entries would have the chance to appear.
            rig.settle();
        }
    for (size_t i = 0; i < r.candidates.size(); ++i) {
        if (r.candidates[i].kind == Kind::Destroyed) engine::destroy(candidates[i]->object());
        // Removes just the health component; the character remains listed and active.
        if (r.candidates[i].kind == Kind::NoHealth) engine::destroy(*candidates[i]->CharacterDamageComponent);
    }
    // Lets the destruction take effect before the query runs.
    rig.world.frame();
    const OldTarget old = markOld(rig, *asker);
    // Starts after the set-up, because bare characters report their missing links when they are
    // enabled and those errors do not belong to the query.
    engine::LogCapture log;
    rig.query(*asker, r.range);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    if (r.expected == unchanged)
        expectUnchanged(*asker, old);
    else if (r.expected == thePlayer)
        expectPlayer(rig, *asker, r.stance == Stance::Standing ? 0.5f : 0.3125f);
    else
        expectNpc(*asker, *candidates[static_cast<size_t>(r.expected)]);
}

TEST(NPCRegistry, FindClosestTargetTable) {
    for (const QueryRow& r : queryRows) runQueryRow(r, 0);
}

// A pooled character is activated for every life; its entries stay single and the choices the same.
TEST(NPCRegistry, FindClosestTargetTableAfterReactivations) {
    // Three further activations per candidate, each followed by its own delayed registration.
    for (const QueryRow& r : queryRows) runQueryRow(r, 3);
}

TEST(NPCRegistry, WithoutAPlayerCharactersStillFindEachOther) {
    struct Case {
        const char* name;
        Rig::Player kind;
        bool destroyPlayer;
    };
    for (const Case& c : {Case{"no camera component", Rig::Player::NoCamera, false},
                          Case{"the player destroyed", Rig::Player::Full, true},
                          Case{"no player core", Rig::Player::NoCore, false}}) {
        SCOPED_TRACE(c.name);
        Rig rig(c.kind);
        // A hunter with the player standing right beside it, and an enemy at 6 m.
        Ref<AIMotorController> hunter = rig.npc("Hunter", 2, {0, 0, 0});
        hunter->huntPlayer = true;
        // At 1 m he would beat the enemy at 6 m if the query could still find him. Without the
        // core he must stand out of range instead: a near player is chosen by distance alone, and
        // only the hunter's branch asks for FPSPlayer.
        rig.playerObject->transform().setPosition({0, 0, c.kind == Rig::Player::NoCore ? 200.0f : 1.0f});
        Ref<AIMotorController> enemy = rig.npc("Enemy", 5, {6, 0, 0});
        rig.settle();
        if (c.destroyPlayer) {
            engine::destroy(*rig.playerObject);
            // After this frame the registry's reference to the player reads as null.
            rig.world.frame();
        }
        engine::LogCapture log;
        // The returned old target is not needed, since the enemy must replace each of these
        // values.
        markOld(rig, *hunter);
        rig.query(*hunter, 30);
        expectNpc(*hunter, *enemy);
        // The query itself writes nothing; the bare characters made meanwhile name their missing links.
        EXPECT_EQ(log.count(engine::LogLevel::Error), engine::test::linesWith(log, engine::LogLevel::Error, ": no "));
    }
}

// ---------------------------------------------------------------- registration

TEST(NPCRegistry, ActivationFillsTheSideListAtOnceAndTheRegistryAMomentLater) {
    Rig rig;
    // Gives the registry its first frame before the characters appear, so the times below are
    // measured from their activation alone.
    rig.world.frame();
    Ref<AIMotorController> enemy = rig.npc("Enemy", 2, {3, 0, 0});
    Ref<AIMotorController> companion = rig.npc("Companion", 1, {-3, 0, 0});
    // No frame has passed since the activation, so the enable itself must have filled the side
    // lists.
    EXPECT_EQ(entries(rig.registry->enemyNPCs, enemy), 1);
    EXPECT_EQ(entries(rig.registry->companionNPCs, companion), 1);
    EXPECT_EQ(entries(rig.registry->enemyNPCs, companion), 0);
    const double enabledAt = engine::realTime();
    // 0.2 s and 0.27 s lie on either side of the 0.25 s delay: the list is still empty at the
    // first and filled at the second.
    rig.world.runUntil(enabledAt + 0.2);
    EXPECT_TRUE(rig.registry->Npcs.empty());
    rig.world.runUntil(enabledAt + 0.27);
    EXPECT_EQ(entries(rig.registry->Npcs, enemy), 1);
    EXPECT_EQ(entries(rig.registry->Npcs, companion), 1);
    // Registration also links the character back to its registry and fills myTransform, without
    // which the query skips an entry.
    EXPECT_EQ(enemy->NPCRegistryComponent, rig.registry);
    EXPECT_EQ(enemy->myTransform.get(), &enemy->transform());

    // Each round runs the enable and the delayed registration again; the counts below must still
    // be 1.
    for (int i = 0; i < 3; ++i) {
        enemy->object().setActive(false);
        enemy->object().setActive(true);
        rig.settle();
    }
    EXPECT_EQ(entries(rig.registry->Npcs, enemy), 1);
    EXPECT_EQ(entries(rig.registry->enemyNPCs, enemy), 1);
}

TEST(NPCRegistry, ACharacterSwitchedOffWithinTheMomentIsStillListed) {
    Rig rig;
    rig.world.frame();
    Ref<AIMotorController> pooled = rig.npc("Pooled", 3, {3, 0, 0});
    rig.world.frame();
    // One frame after activation the registration is still pending, and switching the character
    // off must not cancel it.
    pooled->object().setActive(false);
    rig.settle();
    EXPECT_EQ(entries(rig.registry->Npcs, pooled), 1);
}

TEST(NPCRegistry, ASideChangeMovesNothingButTheQueryReadsTheNewSide) {
    Rig rig;
    Ref<AIMotorController> companion = rig.npc("Companion", 1, {0, 0, 0});
    Ref<AIMotorController> turncoat = rig.npc("Turncoat", 1, {5, 0, 0});
    rig.settle();
    markOld(rig, *companion);
    rig.query(*companion, 30);
    // Both are on side 1, so the other one is rejected even though it stands only 5 m away.
    EXPECT_NE(companion->TargetAIComponent, turncoat);
    turncoat->ChangeFaction(3);
    EXPECT_FALSE(turncoat->target);
    // The side lists keep the side a character had when it registered, while the query reads
    // factionNum at the time it is asked.
    EXPECT_EQ(entries(rig.registry->companionNPCs, turncoat), 1);
    EXPECT_EQ(entries(rig.registry->enemyNPCs, turncoat), 0);
    rig.query(*companion, 30);
    expectNpc(*companion, *turncoat);
}

// An NPC ahead of "NPC Manager" is enabled before the registry wakes.
Ref<AIMotorController> earlyNpc;

}  // namespace

// Objects are enabled in the order they are created here, so the character comes first and finds
// no registry yet.
ENGINE_SCENE(RegistryAfterItsNpc) {
    auto& motor = SceneObject::create("Early")->add<AIMotorController>();
    // Set after the component was added, which is early enough because the scene's objects are
    // enabled after this function has built them.
    motor.factionNum = 4;
    earlyNpc = motor;
    SceneObject::create("NPC Manager")->add<NPCRegistry>();
}

namespace {

TEST(NPCRegistry, ACharacterEnabledBeforeTheRegistryIsListedAMomentLater) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("RegistryAfterItsNpc"));
    world.frame();
    NPCRegistry* registry = NPCRegistry::instance.get();
    ASSERT_TRUE(registry && earlyNpc);
    // The enable had no registry to report to, so the side list is empty as well; the delayed
    // registration has to make up for both lists.
    EXPECT_TRUE(registry->enemyNPCs.empty());
    world.runUntil(engine::realTime() + 0.3);
    EXPECT_EQ(entries(registry->Npcs, earlyNpc), 1);
    EXPECT_EQ(entries(registry->enemyNPCs, earlyNpc), 1);
    EXPECT_EQ(earlyNpc->NPCMgrObj.get(), &registry->object());
    // The reference is global, so it is dropped before the world it points into goes away.
    earlyNpc = nullptr;
}

TEST(NPCRegistry, ADestroyedRegistryGivesWayToTheLatestOne) {
    Rig rig;
    Ref<AIMotorController> npc = rig.npc("Npc", 2, {0, 0, 0});
    rig.settle();
    ASSERT_EQ(npc->NPCMgrObj.get(), &rig.registry->object());
    // Spawned while the first registry is still alive. As the latest to wake it is the current
    // one, and destroying the first must not clear that.
    Ref<NPCRegistry> second = rig.world.spawn<NPCRegistry>("Second Manager");
    engine::destroy(rig.registry->object());
    rig.world.frame();
    // The character still refers to the destroyed registry; being enabled again makes it look for
    // the current one.
    npc->object().setActive(false);
    npc->object().setActive(true);
    rig.settle();
    EXPECT_EQ(entries(second->Npcs, npc), 1);
    EXPECT_EQ(npc->NPCRegistryComponent, second);
    // With no registry left nothing is listed, and nothing fails.
    engine::destroy(second->object());
    rig.world.frame();
    engine::LogCapture log;
    npc->object().setActive(false);
    npc->object().setActive(true);
    rig.settle();
    // The link to the second registry must be gone too, not merely left pointing at a destroyed
    // object.
    EXPECT_FALSE(npc->NPCRegistryComponent);
    // Only the bare character's missing links (it has no hub, animator or agent) are reported.
    EXPECT_EQ(log.count(engine::LogLevel::Error), engine::test::linesWith(log, engine::LogLevel::Error, ": no "));
}

// ---------------------------------------------------------------- removal and switch-off

TEST(NPCRegistry, UnregisterRemovesEveryEntryButLeavesTheCompanions) {
    Rig rig;
    Ref<AIMotorController> npc = rig.npc("Npc", 1, {0, 0, 0});
    Ref<AIMotorController> other = rig.npc("Other", 2, {3, 0, 0});
    rig.settle();
    // With the registered entry this makes three, at the front, in between and at the end, so
    // removing just one of them would be noticed. A companion is not put into enemyNPCs by
    // registration, so it is added there by hand.
    rig.registry->Npcs.push_back(npc);
    rig.registry->Npcs.insert(rig.registry->Npcs.begin(), npc);
    rig.registry->enemyNPCs.push_back(npc);
    ASSERT_EQ(entries(rig.registry->Npcs, npc), 3);
    rig.registry->UnregisterNPC(*npc);
    EXPECT_EQ(entries(rig.registry->Npcs, npc), 0);
    EXPECT_EQ(entries(rig.registry->enemyNPCs, npc), 0);
    EXPECT_EQ(entries(rig.registry->companionNPCs, npc), 1);
    // The neighbour in the same lists must survive the removal.
    EXPECT_EQ(entries(rig.registry->Npcs, other), 1);
    EXPECT_EQ(entries(rig.registry->enemyNPCs, other), 1);
}

TEST(NPCRegistry, DisabelAllSwitchesOffEveryListedCharacterAndKeepsTheLists) {
    Rig rig;
    rig.registry->DisabelAll();  // an empty registry: nothing happens
    Ref<AIMotorController> listed = rig.npc("Listed", 2, {0, 0, 0});
    Ref<AIMotorController> inBoth = rig.npc("In both", 3, {2, 0, 0});
    Ref<AIMotorController> sideOnly = rig.npc("Side list only", 4, {4, 0, 0});
    Ref<AIMotorController> gone = rig.npc("Gone", 4, {6, 0, 0});
    rig.settle();
    // Leaves this character in enemyNPCs alone, so it is switched off only if the second list is
    // walked as well.
    std::erase(rig.registry->Npcs, Ref<AIMotorController>(sideOnly));
    // Leaves a dead entry in the lists, which DisabelAll has to step over.
    engine::destroy(gone->object());
    rig.world.frame();
    // Copies taken beforehand, to show that switching off neither removes nor reorders entries.
    const auto npcs = rig.registry->Npcs;
    const auto enemies = rig.registry->enemyNPCs;
    rig.registry->DisabelAll();
    for (const Ref<AIMotorController>& npc : {listed, inBoth, sideOnly}) {
        SCOPED_TRACE(npc->name());
        EXPECT_FALSE(npc->object().activeSelf());
    }
    EXPECT_EQ(rig.registry->Npcs, npcs);
    EXPECT_EQ(rig.registry->enemyNPCs, enemies);
}

// ---------------------------------------------------------------- followers

struct Follower {
    const char* name;
    int side;
    // The first three become followPlayer, orderedMove and leadPlayer; voiced gives the character
    // both move-to lines and a source to play them.
    bool following, ordered, leading, voiced;
    bool sent;    // expected to run to the point
    bool speaks;  // expected to say its move-to line
};

TEST(NPCRegistry, OnlyFollowingCompanionsRunToThePointAndTheFirstVoicedOneSpeaks) {
    engine::test::World world;
    engine::AudioClip::define("moveTo", {1.0f, 48000, 1});
    auto registry = world.spawn<NPCRegistry>("NPC Manager");
    // List order decides who speaks. The voiceless follower comes first to show that being sent
    // without a line does not use up the turn, and the second follower shows that a later voice
    // stays silent.
    const Follower npcs[] = {
        {"follower without a voice", 1, true, false, false, false, true, false},
        {"follower", 1, true, false, false, true, true, true},
        {"second follower", 1, true, false, false, true, true, false},
        {"already ordered", 1, false, true, false, true, true, false},
        {"leader", 1, true, false, true, true, false, false},
        {"standing companion", 1, false, false, false, true, false, false},
        {"enemy", 2, true, false, false, true, false, false},
    };
    std::vector<Ref<AIMotorController>> motors;
    for (const Follower& n : npcs) {
        Ref<SceneObject> o = world.spawnObject(n.name);
        auto& motor = o->add<AIMotorController>();
        motor.factionNum = n.side;
        motor.followPlayer = n.following;
        motor.orderedMove = n.ordered;
        motor.leadPlayer = n.leading;
        if (n.voiced) {
            // Both lines are the same clip, so the random pick between them does not affect the
            // result.
            motor.moveToFx1 = motor.moveToFx2 = engine::AudioClip::find("moveTo");
            motor.vocalFx = o->add<engine::AudioSource>();
            // Otherwise the source could already be playing, and isPlaying would say nothing about
            // the order.
            motor.vocalFx->playOnEnable = false;
            // Starts at 1 so that the 0 checked below must have been written by the order.
            motor.vocalFx->spatialBlend = 1.0f;
        }
        motors.push_back(motor);
    }
    // Waits until the delayed registrations are over; a later one could still add entries to the
    // list that is set by hand next.
    world.runUntil(0.3);
    // Replaces the registered list so that its order is exactly that of the table.
    registry->Npcs = motors;
    registry->Npcs.push_back(motors[1]);  // a companion listed twice (activated twice) speaks once
    Ref<SceneObject> gone = world.spawnObject("gone");
    // Becomes a dead entry once its object is destroyed below, which the order must skip.
    registry->Npcs.push_back(gone->add<AIMotorController>());
    engine::destroy(*gone);
    world.frame();

    const Vector3 point{4, 0, 9};
    registry->MoveFolowingNpcs(point);
    for (std::size_t i = 0; i < std::size(npcs); ++i) {
        const Follower& n = npcs[i];
        const AIMotorController& m = *motors[i];
        SCOPED_TRACE(n.name);
        // Being sent sets orderedMove, and a character that was not sent keeps what it had.
        EXPECT_EQ(m.orderedMove, n.sent || n.ordered);
        // The order stores its point as startPosition. The comparison works both ways: those not
        // sent must not have taken the point.
        EXPECT_EQ(m.startPosition == point, n.sent);
        // Those sent stop following; the leader and the enemy keep their flag because they were
        // passed over.
        EXPECT_EQ(m.followPlayer, n.following && !n.sent);
        if (n.sent) {
            EXPECT_TRUE(m.cancelRotate);
        }
        if (m.vocalFx) {
            // Includes the voiced characters that must stay silent, not just the one that speaks.
            EXPECT_EQ(m.vocalFx->isPlaying(), n.speaks);
        }
        if (n.speaks) {
            EXPECT_EQ(m.vocalFx->spatialBlend, 0.0f);
            // The pitch is drawn between 0.94 and 1, so the bounds are checked instead of one
            // value.
            EXPECT_GE(m.vocalFx->pitch(), 0.94f);
            EXPECT_LE(m.vocalFx->pitch(), 1.0f);
        }
    }
}

}  // namespace
