// Pooled NPC bullets on the NPC test level: the launch ray and the record it leaves on the bullet,
// the flight and its arrival (what it damages, and only when it arrives where it aimed), rockets,
// the bullet's life and reuse, missing pool pieces, and the spread of the launch direction.
#include "enemies/ProjectileFPS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "enemies/testing/NpcRig.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "player/FPSPlayer.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using npc_test::NpcRig;

// The enum values serve as indices into the pool manager's `objRegistry`.
constexpr int bulletEntry = static_cast<int>(ImpactObjects::EnemyBullet);
constexpr int dirtEntry = static_cast<int>(ImpactObjects::Dirt);
constexpr int metalEntry = static_cast<int>(ImpactObjects::Metal);

// The defaults describe a plain bullet pool; a test names only the fields it changes.
struct PoolSetup {
    int bullets = 2;
    bool projectile = true;  // the pooled objects carry ProjectileFPS
    bool rocket = false;
    float destroyTime = 0.3f;
};

// The NPC level with an impact pool (Dirt, Metal and bullets) and a bullet shooter whose muzzle
// stands 1.3 m up, 0.3 m ahead; `shooterSide` is its side.
struct BulletRig {
    // Declared first and so destroyed last: the world outlives the references below.
    NpcRig rig;
    Ref<ImpactsPoolManager> pools;
    Ref<AIMotorController> shooter;
    Ref<AIAttackBrainController> brain;
    Ref<FPSPlayer> player;

    // Builds the level in a fixed order: player, pool, then the shooter. A yaw of 0 faces the
    // shooter along +z and 90 along +x.
    explicit BulletRig(Vector3 at, float yaw, PoolSetup setup = {}, int shooterSide = 2) {
        player = rig.playerObj->add<FPSPlayer>();
        // Damage still reaches `hitPoints` with the component switched off, as the arrival test
        // shows.
        player->setEnabled(false);
        Ref<SceneObject> o = rig.world.spawnObject("Pools");
        // Kept inactive while the registry is written, so the manager starts with its entries
        // complete.
        o->setActive(false);
        pools = o->add<ImpactsPoolManager>();
        // The size has to exceed each of the three indices used below; the other entries stay
        // without a prefab.
        pools->objRegistry.resize(11);
        for (const int entry : {dirtEntry, metalEntry}) {
            Ref<SceneObject> impact = rig.world.spawnObject("Impact " + std::to_string(entry));
            impact->setActive(false);
            pools->objRegistry[static_cast<size_t>(entry)].prefab = impact;
            pools->objRegistry[static_cast<size_t>(entry)].poolSize = 2;
        }
        Ref<SceneObject> bullet = rig.world.spawnObject("Bullet");
        // Inactive before ProjectileFPS is added, so its onEnable does not run on the template
        // before `isLauncher` and `destroyTime` are set.
        bullet->setActive(false);
        // A rocket's body comes first, so that it is in the world when the rocket takes its push.
        if (setup.rocket) bullet->add<engine::RigidBody>().setUseGravity(false);
        if (setup.projectile) {
            auto& flight = bullet->add<ProjectileFPS>();
            flight.isLauncher = setup.rocket;
            flight.destroyTime = setup.destroyTime;
        }
        pools->objRegistry[bulletEntry].prefab = bullet;
        pools->objRegistry[bulletEntry].poolSize = setup.bullets;
        o->setActive(true);
        // Eleven entries need eleven frames; the twelfth is spare.
        rig.frames(12);  // the pool fills one entry a frame

        shooter = rig.npc("Rifleman", at, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.factionNum = shooterSide;
        });
        shooter->transform().setRotation(engine::Quaternion::fromEuler(0, yaw, 0));
        brain = shooter->find<AIAttackBrainController>();
        brain->useRaycast = false;
        brain->damage = 10.0f;
        // With both errors at zero the shot leaves exactly along the muzzle's forward axis, which
        // the distances and flight times in these tests depend on.
        brain->Error = 0.0f;
        brain->_additionalError = 0.0f;
        Ref<SceneObject> muzzle = SceneObject::create("Muzzle", shooter->object());
        // As a child of the shooter the muzzle turns with the yaw: at x 20 and yaw 90 it stands at
        // x 20.3.
        muzzle->transform().setLocalPosition({0, 1.3f, 0.3f});
        brain->bulletDirection = muzzle->transform();
    }

    // Gives null for an empty slot or an object without the component. The index is not checked,
    // so `i` has to be below the number of pooled bullets.
    ProjectileFPS* bullet(int i) const {
        const Ref<SceneObject>& o = pools->objRegistry[bulletEntry].pooledObjs[static_cast<size_t>(i)];
        return o ? o->find<ProjectileFPS>() : nullptr;
    }
    // Counts the impacts of one kind now switched on, which is how the tests see that an arrival
    // left a mark. Empty slots add 0.
    int activeImpacts(int entry) const {
        int n = 0;
        for (const Ref<SceneObject>& o : pools->objRegistry[static_cast<size_t>(entry)].pooledObjs) n += o && o->activeSelf();
        return n;
    }
};

// A box on the wall layer: `impact` marks it with a pooled impact kind.
Ref<SceneObject> box(const char* name, Vector3 at, Vector3 size, bool metal = false) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->setLayer(npc_test::wallLayer);
    o->transform().setPosition(at);
    o->add<engine::BoxCollider>().setSize(size);
    // A target without this marker leaves a dirt impact, as the "cover dummy" row expects.
    if (metal) o->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;
    return o;
}

TEST(ProjectileFPS, ABulletFarBeyondItsReachEndsSilently) {
    BulletRig b({20, 0, 0}, 90);
    box("Far wall", {60, 1.5f, 0}, {0.4f, 3, 4});
    ASSERT_TRUE(b.brain->SpawnBullet());
    ProjectileFPS* bullet = b.bullet(0);
    ASSERT_TRUE(bullet);
    EXPECT_TRUE(bullet->object().activeSelf());
    EXPECT_NEAR(bullet->Distance, 39.5f, 0.05f);
    // The shooter's value, in place of the component's default of 10.
    EXPECT_EQ(bullet->Speed, 120.0f);
    // The two waits fall on either side of the 0.3 s life: 0.25 s is inside it, 0.35 s beyond.
    b.rig.seconds(0.25);
    EXPECT_TRUE(bullet->object().activeSelf());
    b.rig.seconds(0.1);
    EXPECT_FALSE(bullet->object().activeSelf());
    EXPECT_EQ(b.activeImpacts(dirtEntry), 0);
    // RePoolMe clears the target, so this shows more than an object switched off.
    EXPECT_FALSE(bullet->Target);
}

// The player stands at the origin; the rifleman 10 m south of him, facing him.
TEST(ProjectileFPS, ABulletAtThePlayerHurtsHimOnArrivalWithTheDamageOfThatMoment) {
    // Each row fires the same shot and may change the scene while the bullet is under way. A
    // companion's bullet still leaves its mark but does no harm; with the shooter switched off or
    // the player out of the way there is neither harm nor mark.
    struct Row {
        const char* name;
        int side;
        std::function<void(BulletRig&)> inFlight;
        float hurt;
        bool impact;
    };
    for (const Row& r : {Row{"arrives", 2, {}, 25, true},
                         Row{"companion", 1, {}, 0, true},
                         Row{"shooter switched off", 2, [](BulletRig& b) { b.shooter->object().setActive(false); }, 0, false},
                         Row{"player stepped aside", 2, [](BulletRig& b) { b.rig.placePlayer({3, 0, 0}); }, 0, false}}) {
        SCOPED_TRACE(r.name);
        BulletRig b({0, 0, -10}, 0, {}, r.side);
        const float before = b.player->hitPoints;
        ASSERT_TRUE(b.brain->SpawnBullet());
        ProjectileFPS* bullet = b.bullet(0);
        // His capsule or his lean object's.
        EXPECT_TRUE(bullet->Target == b.rig.playerObj || bullet->Target == b.rig.leanObj);
        // The rig launched with 10, so a loss of 25 can only come from the later value.
        b.brain->damage = 25.0f;  // read when the bullet arrives
        // Rows that change nothing hold an empty function, and calling that would throw.
        if (r.inFlight) r.inFlight(b);
        // The one-second limit ends the wait if the bullet stays active.
        const float launched = engine::time();
        while (bullet->object().activeSelf() && engine::time() < launched + 1.0f) b.rig.frames(1);
        // At 60 frames a second the bullet moves 2 m a frame. The muzzle is 9.7 m from the
        // player's centre, so the fifth frame, at 0.083 s, carries it past the arrival threshold.
        EXPECT_NEAR(engine::time() - launched, 0.08f, 0.02f);  // arrived, well before its 0.3 s
        EXPECT_EQ(before - b.player->hitPoints, r.hurt);
        EXPECT_EQ(b.activeImpacts(dirtEntry), r.impact ? 1 : 0);
    }
}

// Each row places one target, fires once and checks both the damage and the kind of impact. Harm
// and impact are separate: a shot at an NPC of the shooter's own side leaves dirt but takes no hit
// points.
TEST(ProjectileFPS, WhatABulletReaches) {
    struct Row {
        const char* name;
        std::function<void(BulletRig&)> place;  // puts a target 8 m north of the rifleman at the origin
        std::function<bool(BulletRig&)> damaged;
        int dirt, metal;
    };
    // Shared between the lambdas of a row: `place` fills one of these and `damaged` reads it, so a
    // check may use only what its own row has set.
    Ref<CharacterHealth> dummy;
    Ref<AIMotorController> victim;
    auto npcAhead = [&](int side) {
        // `side` is captured by value because it is a parameter of the outer lambda and is gone by
        // the time the returned one runs. The reference to `victim` stays valid for the whole
        // test.
        return [&, side](BulletRig& b) {
            victim = b.rig.npc("Victim", {20, 0, 8}, [&](AIMotorController& m) {
                m.activateOnStart = false;
                m.factionNum = side;
            });
            SceneObject& body = victim->transform().child(0).object();
            // Links the body part to its NPC, whose hit points the check reads.
            body.add<LocationDamage>().AIComponent = victim;
        };
    };
    auto victimHurt = [&](BulletRig&) { return victim->find<AIDamageComponent>()->hitPoints < 100; };
    for (const Row& r : {Row{"NPC of another side", npcAhead(3), victimHurt, 1, 0},
                         Row{"NPC of its own side", npcAhead(2), [&](BulletRig& b) { return !victimHurt(b); }, 1, 0},
                         Row{"cover dummy",
                             [&](BulletRig&) {
                                 Ref<SceneObject> o = SceneObject::create("Dummy");
                                 // Inactive until the hit box is wired to the dummy, so neither
                                 // starts half set up.
                                 o->setActive(false);
                                 o->transform().setPosition({20, 0, 8});
                                 dummy = o->add<CharacterHealth>();
                                 // Centred at 1.3 m, the height of the muzzle, so a level shot
                                 // meets it.
                                 Ref<SceneObject> part = box("Torso", {20, 1.3f, 8}, {0.5f, 1, 0.5f});
                                 part->transform().setParent(&o->transform());
                                 auto& hitBox = part->add<BodyPartHealth>();
                                 hitBox.TargetOveride = dummy;
                                 // The shot's 10 is doubled to 20, which leaves the 80 that the
                                 // row expects.
                                 hitBox.DamageScale = 2.0f;
                                 o->setActive(true);
                             },
                             [&](BulletRig&) { return dummy->Health == 80; }, 1, 0},
                         Row{"metal wall", [](BulletRig&) { box("Plate", {20, 1.5f, 8}, {4, 3, 0.4f}, true); },
                             [](BulletRig&) { return true; }, 0, 1}}) {
        SCOPED_TRACE(r.name);
        // At x 20 the line of fire runs well clear of the player at the origin.
        BulletRig b({20, 0, 0}, 0);
        r.place(b);
        b.rig.frames(1);
        ASSERT_TRUE(b.brain->SpawnBullet());
        // Covering 8 m at 120 m/s takes under 0.07 s, so the arrival is long past by the end of
        // this wait.
        b.rig.seconds(0.3);
        EXPECT_TRUE(r.damaged(b));
        EXPECT_EQ(b.activeImpacts(dirtEntry), r.dirt);
        EXPECT_EQ(b.activeImpacts(metalEntry), r.metal);
    }
}

// A launcher's onFrame returns before it counts any distance, so a rocket aimed straight at the
// player raises no arrival and is ended by age alone.
TEST(ProjectileFPS, ARocketTakesItsPushAndNeverArrives) {
    BulletRig b({0, 0, -10}, 0, {.rocket = true});
    const float before = b.player->hitPoints;
    ASSERT_TRUE(b.brain->SpawnBullet());
    ProjectileFPS* rocket = b.bullet(0);
    b.rig.frames(3);
    // Only a lower bound: the speed gained from an impulse depends on the body's mass.
    EXPECT_GT(rocket->find<engine::RigidBody>()->velocity().magnitude(), 1.0f);
    b.rig.seconds(0.35);
    EXPECT_FALSE(rocket->object().activeSelf());
    EXPECT_EQ(b.player->hitPoints, before);
    EXPECT_EQ(b.activeImpacts(dirtEntry), 0);
}

// Guards the order inside onFrame, where age is checked before movement and arrival.
TEST(ProjectileFPS, ABulletGoneAtItsTimeRaisesNothingInThatFrame) {
    // It would arrive in its fifth frame (0.083 s), the very frame its life ends.
    BulletRig b({0, 0, -10}, 0, {.destroyTime = 0.08f});
    const float before = b.player->hitPoints;
    ASSERT_TRUE(b.brain->SpawnBullet());
    ProjectileFPS* bullet = b.bullet(0);
    // Four frames make 0.067 s, still under the 0.08 s life; the fifth makes 0.083 s and ends it.
    b.rig.frames(4);
    ASSERT_TRUE(bullet->object().activeSelf());
    const Vector3 at = bullet->transform().position();
    b.rig.frames(1);
    EXPECT_FALSE(bullet->object().activeSelf());
    // An unchanged position shows that the last frame returned before the 2 m step.
    EXPECT_EQ(bullet->transform().position(), at);
    EXPECT_EQ(b.player->hitPoints, before);
}

// With a single bullet in the pool, the second launch has to reuse the one still in flight, and
// the record of the first shot must not survive that.
TEST(ProjectileFPS, ALaunchWithoutAHitCarriesNoOlderShot) {
    BulletRig b({0, 0, -10}, 0, {.bullets = 1});
    const float before = b.player->hitPoints;
    ASSERT_TRUE(b.brain->SpawnBullet());  // at the player
    ProjectileFPS* bullet = b.bullet(0);
    ASSERT_TRUE(bullet->onBulletReachEvent.shooter);
    // One frame ages the bullet without letting it arrive, so the relaunch meets a live bullet
    // that still carries its record.
    b.rig.frames(1);
    // The same bullet again, into the sky.
    b.brain->bulletDirection->setRotation(engine::Quaternion::fromEuler(-80, 0, 0));
    ASSERT_TRUE(b.brain->SpawnBullet());
    EXPECT_FALSE(bullet->Target);
    EXPECT_FALSE(bullet->onBulletReachEvent.shooter);
    EXPECT_EQ(bullet->elapsedTime, 0.0f);  // its life starts over
    // Longer than the bullet's whole life, so a leftover arrival would have shown by now.
    b.rig.seconds(0.4);
    EXPECT_EQ(b.player->hitPoints, before);
    EXPECT_EQ(b.activeImpacts(dirtEntry), 0);
}

// Breaks the bullet supply in three ways. In each, SpawnBullet reports failure and Fire counts no
// shot.
TEST(ProjectileFPS, MissingPoolPiecesLaunchNothingAndCountNothing) {
    struct Row {
        const char* name;
        PoolSetup setup;
        bool noManager;
    };
    for (const Row& r : {Row{"bullet without its component", {.projectile = false}, false},
                         Row{"empty bullet entry", {.bullets = 0}, false}, Row{"no pool manager", {}, true}}) {
        SCOPED_TRACE(r.name);
        BulletRig b({0, 0, -10}, 0, r.setup);
        // Destroyed at once, so from here on the rig's `bullet` and `activeImpacts` must not be
        // called: both go through `pools`.
        if (r.noManager) engine::destroyNow(b.pools->object());
        // A visible target with clear sight leaves the pool as the reason for the zero count.
        b.shooter->target = b.rig.playerObj->transform();
        b.shooter->targetVisible = true;
        b.shooter->sightBlocked = false;
        EXPECT_FALSE(b.brain->SpawnBullet());
        b.brain->Fire();
        EXPECT_EQ(b.brain->shotsFired, 0);
        EXPECT_TRUE(b.brain->shooting);  // the window opens all the same
    }
}

TEST(ProjectileFPS, ABulletBurstCountsItsLaunches) {
    // Six bullets for a burst of three, so no shot has to wait for one to return or take one in
    // flight.
    BulletRig b({0, 0, -10}, 0, {.bullets = 6});
    b.brain->burstShots = 3;
    b.brain->fireRate = 0.05f;
    b.shooter->target = b.rig.playerObj->transform();
    b.shooter->targetVisible = true;
    b.brain->Fire();
    // The first shot leaves within Fire itself; the other two follow during the frames below.
    EXPECT_EQ(b.brain->shotsFired, 1);
    int most = 1;
    // Three shots 0.05 s apart take about 0.1 s, and 60 frames give them a full second.
    for (int i = 0; i < 60 && !b.brain->doneShooting; ++i) {
        // Written again before each frame, so the burst goes on whatever the NPC's own frame step
        // makes of its sight.
        b.shooter->targetVisible = true;
        b.shooter->sightBlocked = false;
        b.rig.frames(1);
        // Keeps the highest count seen, which holds even if the counter starts over when the burst
        // ends.
        most = std::max(most, b.brain->shotsFired);
    }
    EXPECT_TRUE(b.brain->doneShooting);
    EXPECT_EQ(most, 3);
}

// ---------------------------------------------------------------- spread

float degreesBetween(Vector3 a, Vector3 b) {
    // Rounding can lift the dot product of two unit vectors just above 1, where acos gives NaN;
    // the clamp prevents that. The factor is 180/π.
    return std::acos(std::clamp(Vector3::dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * 57.29578f;
}

// Draws 200 directions per row and checks that each is a finite unit vector, that the widest turn
// stays within the row's limit, and that there is a turn exactly when an error is set.
TEST(AIAttackBrainSpread, StaysWithinItsErrorAndWorksStraightUp) {
    struct Row {
        const char* name;
        float error, extra;  // Error (x 0.1) and the added error, degrees
        Vector3 forward;
        // In the rows with an error this is half of 0.1 × `error` + `extra`, times √2 for the
        // corner of the square where both axes turn fully. An error of 20 gives 2, half of that is
        // 1, and the corner lies at 1.4143.
        float most;          // the largest turn expected, degrees
        bool turns;
    };
    for (const Row& r : {Row{"defaults", 1, 0.1f, {0.3f, 0.1f, 0.95f}, 0.1f * 1.4143f, true},
                         Row{"no error", 0, 0, {1, 0, 0}, 1e-3f, false},
                         Row{"straight up", 20, 0, {0, 1, 0}, 1.4143f, true},
                         Row{"straight down", 20, 0, {0, -1, 0}, 1.4143f, true},
                         // Wide errors draw again inside a much smaller square.
                         Row{"wide", 100, 0, {0, 0, 1}, 5.0f * 1.4143f, true}}) {
        SCOPED_TRACE(r.name);
        NpcRig rig;
        Ref<AIAttackBrainController> brain =
            rig.npc("Npc", {20, 0, 0}, [](AIMotorController& m) { m.activateOnStart = false; })->find<AIAttackBrainController>();
        brain->Error = r.error;
        brain->_additionalError = r.extra;
        const Vector3 f = r.forward.normalized();
        float largest = 0.0f;
        for (int i = 0; i < 200; ++i) {
            const Vector3 d = brain->SpreadDirection(f);
            // Straight up and straight down are the hard rows: a sideways axis taken from a cross
            // product with the up axis has zero length there, and normalizing it could yield NaN.
            ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
            EXPECT_NEAR(d.magnitude(), 1.0f, 1e-4f);
            largest = std::max(largest, degreesBetween(f, d));
        }
        EXPECT_LE(largest, r.most + 1e-3f);
        // Judged on the widest of all draws: one real turn is enough for a row with an error,
        // while the row without one allows none.
        EXPECT_EQ(largest > 1e-3f, r.turns);
    }
}

}  // namespace
