/*
 * Drives AIDamageComponent with direct hits and simulated time, then reads back hit points,
 * events, log lines, scene objects and achievement counters. The plain World serves where the
 * component can stand alone; NpcRig adds what a full character needs, such as the motor, the
 * player and the registry. A rig test sets its designer data in the setup callback, runs some
 * frames so start-up finishes, hits the NPC, and steps the clock to just before and just after a
 * deadline. Exact hit points are written after start-up, because activation works them out again
 * from the difficulty tier. A new world or rig per table row keeps one row's deaths out of the
 * next.
 */
#include "enemies/AIDamageComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/AimIkReferencesController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCRegistry.h"
#include "enemies/Timed.h"
#include "enemies/testing/NpcRig.h"
#include "frontend/achievements/AchievementTracker.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/feedback/KillStreaksController.h"
#include "missions/KillEffectController.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Enters at the character's root, not through a body part, so no part multiplier applies and
// `lastBodyHit` keeps whatever value it had. A test that needs a head kill must set that field
// itself or call the part.
void hit(AIDamageComponent& npc, float damage, bool isPlayer, Ref<engine::Transform> attacker = {},
         Ref<engine::RigidBody> body = {}, bool explosion = false, bool special = false) {
    // Force 0 and `HitBodyType::Body` are fillers, as the damage entry uses neither. The direction
    // and the position are fixed too, so tests built on this helper can't tell hits apart by where
    // they come from.
    npc.ApplyDamage(damage, {0, 0, 1}, {0, 1, -5}, attacker, isPlayer, explosion, body, 0.0f, HitBodyType::Body,
                    special, 0);
}

// Dereferences the lookup unchecked: the motor's object must carry an AIDamageComponent, also
// inside a setup callback.
AIDamageComponent& health(AIMotorController& motor) { return *motor.object().find<AIDamageComponent>(); }

// A six-body ragdoll under the NPC: the bodies are kinematic parts on layer 13, one named "Chest",
// the head a head part.
void addRagdoll(AIMotorController& motor, int count = 6) {
    // Index 2 must stay "Head", because the loop picks the head's type and multiplier by index and
    // the tests look parts up by these names. With a count of 2 only "Hips" and "Chest" are made,
    // so such a rig has no head.
    const char* names[] = {"Hips", "Chest", "Head", "LeftLeg", "RightLeg", "Arm"};
    for (int i = 0; i < count; ++i) {
        Ref<SceneObject> part = SceneObject::create(names[i % 6], motor.object());
        // The same layer as the component's default `raymask`.
        part->setLayer(13);
        part->transform().setLocalPosition({0, 0.5f + 0.25f * static_cast<float>(i), 0});
        part->add<engine::BoxCollider>().setSize({0.3f, 0.2f, 0.3f});
        // Kinematic bodies stay out of the simulation while the character lives. The ragdoll tests
        // read this flag to see whether physics has taken over.
        part->add<engine::RigidBody>().setKinematic(true);
        auto& location = part->add<LocationDamage>();
        // The part needs its motor to pass a hit on to the character it belongs to.
        location.AIComponent = motor;
        location.bodyHitType = i == 2 ? HitBodyType::Head : HitBodyType::Body;
        // Damage through the head counts double: 60 on the part becomes 120 on the character.
        location.damageMultiplier = i == 2 ? 2.0f : 1.0f;
    }
}

Ref<engine::RigidBody> bodyNamed(AIMotorController& motor, const char* name) {
    // A missing child gives an empty reference, not a failure, so a misspelt name would quietly
    // turn a body-part hit into a hit without a body.
    engine::Transform* t = motor.transform().find(name);
    return t ? Ref<engine::RigidBody>(t->object().find<engine::RigidBody>()) : Ref<engine::RigidBody>();
}

// What a subscriber sees of one NPC's death, in order.
struct Recorder {
    // Both handlers append to this one list, which is what makes the order between the two events
    // visible; the counters only tell how often each fired.
    std::vector<std::string> steps;
    int deaths = 0, dies = 0;
    void watch(AIDamageComponent& npc) {
        // The handlers hold a pointer to this recorder, so it must stay at its address and outlive
        // the last event the NPC can raise.
        npc.onDeath.add([this](Ref<AIDamageComponent>) { ++deaths; steps.push_back("onDeath"); });
        npc.onDie.add([this] { ++dies; steps.push_back("onDie"); });
    }
};

}  // namespace

// The rows separate two decisions. Whether a hit kills is judged on the raw damage: 40 from a
// non-player kills 40 points although the factor would leave 20. Only a hit that is survived gets
// the factor, so 50 on 60 points becomes 25 and leaves 35.
TEST(AIDamageComponent, DamageIsTruncatedAndTheFactorOnlyScalesOtherHits) {
    struct Case {
        const char* name;
        int hp;
        float damage;
        bool isPlayer;
        int after;
    };
    // It is the damage that is truncated, not the remaining health: 12.9 becomes 12 and leaves 88,
    // where cutting 87.1 would leave 87. For the other attacker 12.9 * 0.5 = 6.45 becomes 6 and
    // leaves 94. Overkill stops at 0 and never goes negative.
    const Case cases[] = {
        {"player hit, raw and truncated", 100, 12.9f, true, 88},
        {"other hit, halved", 100, 12.9f, false, 94},
        {"exactly the remaining points kills", 40, 40.0f, false, 0},
        {"other hit above the points kills whatever the factor", 40, 50.0f, false, 0},
        {"the same hit on 60 leaves 35", 60, 50.0f, false, 35},
        {"player overkill", 5, 500.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto npc = world.spawn<AIDamageComponent>("Npc");
        // Written after the spawn, since activation would otherwise scale or replace the value.
        npc->hitPoints = c.hp;
        npc->HostileDamageFactor = 0.5f;
        hit(*npc, c.damage, c.isPlayer);
        EXPECT_EQ(npc->hitPoints, c.after);
    }
}

// The first hit leaves 20 points and records the shooter, and the second kills with the player
// flag off. The third comes from the player again, so a flag that stays off shows that a hit on
// the dead returns before the attacker is recorded.
TEST(AIDamageComponent, RecordsTheAttackerAndIgnoresHitsOnTheDead) {
    engine::test::World world;
    auto npc = world.spawn<AIDamageComponent>("Npc");
    engine::Ref<engine::SceneObject> shooter = world.spawnObject("Shooter");
    npc->hitPoints = 30;
    hit(*npc, 10.0f, true, shooter->transform());
    EXPECT_EQ(npc->attacker.get(), &shooter->transform());
    EXPECT_TRUE(npc->isAttackerPlayer);
    hit(*npc, 100.0f, false);
    EXPECT_EQ(npc->hitPoints, 0);
    EXPECT_FALSE(npc->isAttackerPlayer);
    hit(*npc, 10.0f, true, shooter->transform());  // already dead
    EXPECT_EQ(npc->hitPoints, 0);
    EXPECT_FALSE(npc->isAttackerPlayer);
}

// Goes through LocationDamage to cover the whole chain: the part doubles 60 to 120, notes the head
// as the last body hit, then calls the character's damage entry, which kills 100 points. The noted
// part decides which achievement the death counts.
TEST(AIDamageComponent, HeadShotThroughThePartKillsCountsAndSoundsOnce) {
    npc_test::NpcRig rig;
    auto zombie = rig.npc("Zombie", {0, 0, 5}, [](AIMotorController& m) {
        addRagdoll(m);
        health(m).isZombie = true;
        m.activateOnStart = false;
    });
    rig.frames(2);
    LocationDamage& head = *bodyNamed(*zombie, "Head")->object().find<LocationDamage>();
    head.headShot = engine::AudioClip::find("CompanionStay1");
    head.ApplyDamage(60.0f, {0, 0, 1}, {0, 1, 0}, rig.playerObj->transform(), true, false, false, 0);
    AIDamageComponent& hp = health(*zombie);
    EXPECT_EQ(hp.hitPoints, 0);
    EXPECT_EQ(hp.lastBodyHit, HitBodyType::Head);
    EXPECT_TRUE(head.headShotState);
    EXPECT_EQ(AchievementTracker::GetProgress("headshot_zombie"), 1);
    // A head kill counts as a headshot instead of a plain kill, never as both.
    EXPECT_EQ(AchievementTracker::GetProgress("kill_zombie"), 0);
}

// The 65 % check looks at the points before the hit is taken off. The first hit finds 100 of 100
// and lowers them to 60, so nothing turns; the second finds 60 % and may turn the NPC. One huge
// hit on a healthy NPC therefore doesn't redirect it.
TEST(AIDamageComponent, TurnsOnTheAttackerOnlyOnceAlreadyBelowSixtyFivePercent) {
    struct Case {
        const char* name;
        bool fromPlayer, ignoreFriendlyFire, explosion, zeroInitial;
        bool turns;
    };
    const Case cases[] = {
        {"player hit turns it on the player", true, false, false, false, true},
        {"an NPC of another side becomes the target", false, false, false, false, true},
        {"friendly-fire immunity keeps the target", true, true, false, false, false},
        {"explosions never turn it", true, false, true, false, false},
        {"no initial points: never hurt enough", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc_test::NpcRig rig;
        auto npc = rig.npc("Npc", {0, 0, 5}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            m.ignoreFriendlyFire = c.ignoreFriendlyFire;
        });
        auto other = rig.npc("Other", {3, 0, 5}, [](AIMotorController& m) {
            m.activateOnStart = false;
            // A faction of its own makes this NPC a valid enemy for the one being hit.
            m.factionNum = 3;
        });
        rig.frames(2);
        AIDamageComponent& hp = health(*npc);
        // Cleared after start-up, because activation fills the field. With a starting value of 0
        // the 60 points left never count as below the threshold.
        if (c.zeroInitial) hp.initialHitPoints = 0.0f;
        Ref<engine::Transform> by = c.fromPlayer ? rig.playerObj->transform() : other->transform();
        hp.ApplyDamage(40.0f, {}, {}, by, c.fromPlayer, c.explosion, {}, 0, HitBodyType::Body, false, 0);
        EXPECT_FALSE(npc->damaged) << "the hit that goes below 65 % does not turn it";
        hp.ApplyDamage(10.0f, {}, {}, by, c.fromPlayer, c.explosion, {}, 0, HitBodyType::Body, false, 0);
        EXPECT_EQ(npc->damaged, c.turns);
        if (c.turns) {
            EXPECT_EQ(npc->target.get(), by.get());
            EXPECT_EQ(npc->playerAttacked, c.fromPlayer);
            // A player target has no motor, so this link must be emptied; otherwise the brain
            // would keep an NPC's motor beside a target that is the player.
            EXPECT_EQ(npc->TargetAIComponent.get(), c.fromPlayer ? nullptr : other.get());
        }
    }
}

// Counters owned by other systems are read inside the event handlers, which proves the order from
// within: a count already at 1 happened before the event, one still at 0 comes after it.
// Subscribers may rely on this order, so moving a step in the death sequence can break them.
TEST(AIDamageComponent, DeathStepsRunInTheirFixedOrder) {
    npc_test::NpcRig rig;
    engine::test::LogCapture log;
    Ref<SceneObject> services = rig.world.spawnObject("Services");
    auto waves = services->add<EnemyWaveController>().self();
    auto tutorial = services->add<GameplayTutorialManager>().self();
    auto indicator = rig.world.spawnObject("Indicator");
    auto npc = rig.npc("Soldier", {0, 0, 5}, [&](AIMotorController& m) {
        m.activateOnStart = false;
        health(m).IndicatorComponent = indicator;
    });
    rig.frames(2);
    AIDamageComponent& hp = health(*npc);
    EXPECT_TRUE(indicator->activeSelf());
    // Filled by the handlers below instead of `watch`, because they also check the state at the
    // moment of the call; only `steps` is used here.
    Recorder seen;
    hp.onDeath.add([&](Ref<AIDamageComponent> who) {
        EXPECT_EQ(who.get(), &hp);
        EXPECT_EQ(waves->currentKills, 1) << "the battle-royale count comes first";
        EXPECT_FALSE(indicator->activeSelf()) << "the indicator is hidden before the events";
        EXPECT_EQ(tutorial->killCount, 0) << "the tutorial hears of it after the events";
        seen.steps.push_back("onDeath");
    });
    hp.onDie.add([&] {
        EXPECT_EQ(tutorial->killCount, 0);
        seen.steps.push_back("onDie");
    });
    int damageCalls = 0;
    hp.onCharacterDamage.add([&](float health, float) {
        ++damageCalls;
        // Notes only the killing hit, so the survived one doesn't appear in the list.
        if (health <= 0) seen.steps.push_back("damage event");
    });
    hit(hp, 30.0f, true, rig.playerObj->transform());
    EXPECT_EQ(damageCalls, 1);
    hit(hp, 500.0f, true, rig.playerObj->transform());
    EXPECT_EQ(damageCalls, 2) << "the killing hit raises the damage event too";
    EXPECT_EQ(tutorial->killCount, 1);
    // The damage event comes last because the death runs to its end inside the damage entry before
    // that event is raised. A health bar is thus told of 0 points after the death handlers have
    // run.
    EXPECT_EQ(seen.steps, (std::vector<std::string>{"onDeath", "onDie", "damage event"}));
    const auto lines = log.lines();
    // Gives the index of the first line containing the text, or -1 when there is none.
    auto at = [&](std::string_view text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    // This check anchors the chain. A missing first line would give -1 and pass as "earlier"; once
    // it is known to exist, each following comparison also fails if its later line is missing. The
    // odd spellings are the logged texts and must match them exactly.
    EXPECT_GE(at("Enemy Died"), 0);
    EXPECT_LT(at("Enemy Died"), at("GameplayTutorialManager Enemies kiled==1"));
    EXPECT_LT(at("GameplayTutorialManager Enemies kiled==1"), at("Noraml Die"));
    EXPECT_LT(at("Noraml Die"), at("Attacker Is player"));
}

// The streak time doubles as the signal: it is set to 0 before the kill, and a value above 0
// afterwards means the kill was announced.
TEST(AIDamageComponent, KillStreakNeedsTheKillEffectControllerAndThePlayerAsAttacker) {
    struct Case {
        const char* name;
        bool controller, playerAttacker;
        bool announced;
    };
    for (const Case& c : {Case{"both", true, true, true}, Case{"no kill-effect controller", false, true, false},
                          Case{"another attacker", true, false, false}}) {
        SCOPED_TRACE(c.name);
        npc_test::NpcRig rig;
        Ref<SceneObject> services = rig.world.spawnObject("Services");
        auto streaks = services->add<KillStreaksController>().self();
        streaks->initialPoolSize = 0;
        if (c.controller) services->add<KillEffectController>();
        // With the object inactive, FPSPlayer can be added and switched off before it is ever
        // enabled, so its own start-up stays out of the test while the component can still be
        // found.
        rig.playerObj->setActive(false);
        rig.playerObj->add<FPSPlayer>().setEnabled(false);
        rig.playerObj->setActive(true);
        auto npc = rig.npc("Soldier", {0, 0, 5}, [](AIMotorController& m) { m.activateOnStart = false; });
        rig.frames(2);
        streaks->currentStreakTime = 0.0f;
        // The player flag of the hit is true in all three rows. In the last one only the
        // attacker's transform differs, which shows that the flag alone doesn't earn a streak.
        Ref<engine::Transform> by = c.playerAttacker ? rig.playerObj->transform() : npc->transform();
        hit(health(*npc), 500.0f, true, by);
        EXPECT_EQ(streaks->currentStreakTime > 0.0f, c.announced);
    }
}

// Covers both ways a second death could start: another hit in the frame of the kill, and hits on a
// body that lies there until its removal.
TEST(AIDamageComponent, DiesOncePerLife) {
    npc_test::NpcRig rig;
    auto single = rig.npc("Single", {0, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        health(m).hitPoints = 10;
    });
    auto animated = rig.npc("Animated", {3, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        addRagdoll(m);
        health(m).deathByAnimation = true;
    });
    auto shooter = rig.npc("Shooter", {6, 0, 5}, [](AIMotorController& m) { m.activateOnStart = false; });
    rig.frames(2);
    // Repeated after the start-up frames so that a hit of 10 kills exactly, whatever activation
    // made of the value from the setup.
    health(*single).hitPoints = 10;

    Recorder one, two;
    one.watch(health(*single));
    two.watch(health(*animated));
    hit(health(*single), 10.0f, true);
    hit(health(*single), 10.0f, true);  // the same frame, already dead
    EXPECT_EQ(one.deaths, 1);
    EXPECT_EQ(one.dies, 1);

    AIDamageComponent& corpse = health(*animated);
    hit(corpse, 500.0f, true, {}, bodyNamed(*animated, "Chest"));
    // Gives the shooter the corpse as its target, so the later hit has something to clear. The
    // player's hit in between has no attacker, and only the NPC's hit names the shooter whose
    // target is dropped.
    shooter->target = animated->transform();
    hit(corpse, 10.0f, true);
    hit(corpse, 10.0f, false, shooter->transform());
    EXPECT_EQ(two.deaths, 1) << "no hit on the corpse reruns the death";
    EXPECT_EQ(two.dies, 1);
    EXPECT_FALSE(shooter->target) << "an NPC hitting a corpse drops it as its target";
    EXPECT_FALSE(animated->enabled());
    // The draw runs from 1 to 8, as the upper bound of 9 is exclusive.
    EXPECT_GE(animated->AnimatorComponent->getInt("Death"), 1);
    EXPECT_LT(animated->AnimatorComponent->getInt("Death"), 9);
    // A ragdoll is available and the hit even names one of its bodies, yet `deathByAnimation`
    // takes precedence over it.
    EXPECT_TRUE(bodyNamed(*animated, "Chest")->isKinematic()) << "the animation, not the ragdoll, lays it down";
    rig.seconds(3.9);
    EXPECT_TRUE(animated->object().activeSelf());
    rig.seconds(0.2);
    EXPECT_FALSE(animated->object().activeSelf()) << "removed 4 s after the death";
}

// Follows one corpse along its timers: drop at 0.25 s, dissolve at 1.5 s, removal at 4 s. The
// waits add up to 0.2, 0.3, 1.4, 1.6, 3.9 and 4.1 s after the death, so each deadline is looked at
// once before and once after. Changing one wait shifts the checks behind it.
TEST(AIDamageComponent, SingleBodyDeathCopiesTheBodyThenDropsDissolvesAndRecycles) {
    for (const bool destroyOnDeath : {false, true}) {
        SCOPED_TRACE(destroyOnDeath ? "destroyed" : "recycled");
        npc_test::NpcRig rig;
        Ref<SceneObject> copyTemplate = rig.world.spawnObject("DeadTemplate");
        // Templates are kept inactive, so an active clone can only have been made and switched on
        // by the death.
        copyTemplate->setActive(false);
        Ref<SceneObject> copyChest = SceneObject::create("Chest", *copyTemplate);
        copyChest->add<engine::BoxCollider>();
        copyChest->add<engine::RigidBody>();
        Ref<SceneObject> drop = rig.world.spawnObject("Drop");
        drop->setActive(false);
        auto npc = rig.npc("Single", {2, 0, 5}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            AIDamageComponent& hp = health(m);
            hp.deadReplacement = copyTemplate;
            hp.destroyOnDeath = destroyOnDeath;
            hp.dropableItems = {drop};
            // One entry for one item, so the table is kept and not rebuilt, which would bring the
            // chance down to 6 %. At 100 the drop is certain, and although the entry names no
            // item, the template still comes from `dropableItems`.
            hp.weightedDropItems = {{{}, 100.0f}};  // same length: the designer's chance stays
            // The template's own "Chest" sits at height 0, so finding the copy's at 1.2 proves
            // that the pose was carried over.
            SceneObject::create("Chest", m.object())->transform().setLocalPosition({0, 1.2f, 0});
            // Starts switched off; the death turns it on, which is how the test sees the dissolve
            // begin.
            m.object().add<Timed>().setEnabled(false);
        });
        rig.seconds(0.3);  // registered
        npc->transform().setRotation(engine::Quaternion::fromEuler(0, 90, 0));
        // Read after the wait, since the NPC must be in the registry before its removal from it
        // can be seen.
        const int registered = static_cast<int>(rig.registry->Npcs.size());
        hit(health(*npc), 500.0f, true, rig.playerObj->transform());
        ASSERT_TRUE(health(*npc).dead);
        engine::Transform& copy = *health(*npc).dead;
        EXPECT_NE(&copy.object(), copyTemplate.get());
        EXPECT_TRUE(copy.object().activeSelf());
        EXPECT_NEAR(copy.find("Chest")->position().y, 1.2f, 1e-4f) << "posed by child names";
        EXPECT_NEAR(copy.euler().y, 90.0f, 1e-3f);

        auto drops = [&] {
            int n = 0;
            // Counts active clones at the scene root. The template itself has neither the suffix
            // nor the active state, so it doesn't add to the result.
            for (size_t i = 0; i < engine::Scenes::active()->rootCount(); ++i)
                n += engine::Scenes::active()->root(i).name() == "Drop (Clone)" && engine::Scenes::active()->root(i).activeSelf();
            return n;
        };
        rig.seconds(0.2);
        EXPECT_EQ(drops(), 0);
        rig.seconds(0.1);
        EXPECT_EQ(drops(), 1) << "the drop comes at 0.25 s";
        rig.seconds(1.1);
        EXPECT_FALSE(npc->object().find<Timed>()->enabled());
        rig.seconds(0.2);
        EXPECT_TRUE(npc->object().find<Timed>()->enabled()) << "the dissolve starts at 1.5 s";
        rig.seconds(2.3);
        // The reference becomes empty once its object is destroyed, so it is checked before it is
        // used.
        ASSERT_TRUE(npc);
        EXPECT_TRUE(npc->object().activeSelf());
        rig.seconds(0.2);
        if (destroyOnDeath) {
            EXPECT_FALSE(npc) << "destroyed at 4 s";
            EXPECT_LT(static_cast<int>(rig.registry->Npcs.size()), registered) << "and unregistered";
        } else {
            ASSERT_TRUE(npc);
            EXPECT_FALSE(npc->object().activeSelf()) << "recycled at 4 s";
        }
        EXPECT_EQ(drops(), 1) << "never two drops";
    }
}

// No animation is asked for and the character has bodies, so the ragdoll takes the death. Motor,
// animator and agent must be off within the hit itself, or they would go on moving a body that
// physics now owns.
TEST(AIDamageComponent, RagdollDeathHandsOverToThePhysicsAndDropsTheGun) {
    npc_test::NpcRig rig;
    Ref<SceneObject> looseGun = rig.world.spawnObject("LooseGun");
    looseGun->setActive(false);
    looseGun->add<engine::BoxCollider>();
    auto npc = rig.npc("Soldier", {0, 0, 5}, [&](AIMotorController& m) {
        m.activateOnStart = false;
        m.factionNum = 2;
        addRagdoll(m);
        Ref<SceneObject> gun = SceneObject::create("Gun", m.object());
        gun->transform().setLocalPosition({0.3f, 1.2f, 0.2f});
        health(m).gunObj = gun->transform();
        health(m).gunItem = looseGun;
    });
    rig.seconds(0.3);  // registered
    AIDamageComponent& hp = health(*npc);
    ASSERT_EQ(hp.bodies.size(), 6u);
    EXPECT_TRUE(hp.ragdollState);
    // Noted while the NPC still stands, as the dropped copy has to appear where the hands held the
    // gun, moved 0.45 forward.
    const Vector3 gunAt = hp.gunObj->position();
    Ref<SceneObject> aimTarget = rig.world.spawnObject("AimTarget");
    // Marked as taken, the way a target in use looks. If the death didn't release it, it would
    // stay occupied for good.
    aimTarget->add<AimIkRef>().IsAvailable = false;
    npc->NPCAttackComponent->AIMIK = aimTarget;
    const size_t enemies = rig.registry->enemyNPCs.size();
    ASSERT_GT(enemies, 0u);
    hit(hp, 500.0f, true, rig.playerObj->transform(), bodyNamed(*npc, "Chest"));
    EXPECT_TRUE(hp.ragdollActive);
    EXPECT_FALSE(npc->enabled());
    EXPECT_FALSE(npc->AnimatorComponent->enabled());
    EXPECT_FALSE(npc->agent->enabled());
    EXPECT_EQ(rig.registry->enemyNPCs.size(), enemies - 1);
    EXPECT_TRUE(aimTarget->find<AimIkRef>()->IsAvailable) << "the aim target goes back to its pool";
    // The switches above are expected inside the hit, whereas the bodies and the dropped gun are
    // only looked at a frame later.
    rig.frames(1);
    for (const auto& body : hp.bodies) EXPECT_FALSE(body->isKinematic());
    ASSERT_TRUE(hp.gunInst);
    EXPECT_FALSE(hp.gunObj->object().activeSelf());
    const Vector3 expected = gunAt + npc->transform().forward() * 0.45f;
    EXPECT_NEAR((hp.gunInst->transform().position() - expected).magnitude(), 0.0f, 1e-3f);
    // The extra turn is the default `gunItemRotation`, applied on the right and so about the gun's
    // own axes.
    const engine::Quaternion turned =
        hp.gunObj->rotation() * engine::Quaternion::fromEuler(0, 180, 180);
    EXPECT_NEAR(engine::Quaternion::angle(hp.gunInst->transform().rotation(), turned), 0.0f, 0.1f);
    rig.seconds(2.8);
    EXPECT_TRUE(npc->object().activeSelf());
    rig.seconds(0.3);
    EXPECT_FALSE(npc->object().activeSelf()) << "a body-part kill is recycled 3 s later";
}

// Without a hit body the removal depends on Timed. If the component is there, the dissolve owns
// the end of the corpse and the 3 s recycling must not cut it short; if not, the timer is the only
// thing that removes it.
TEST(AIDamageComponent, RagdollDeathWithoutAHitBodyIsRemovedByTheDissolveOrAfterThreeSeconds) {
    struct Case {
        const char* name;
        bool timed, special;
        float removedBy;  // s after the death
    };
    const Case cases[] = {
        {"with a dissolve only the dissolve removes it", true, false, -1.0f},
        {"without a dissolve it is recycled at 3 s", false, false, 3.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc_test::NpcRig rig;
        auto npc = rig.npc("Soldier", {0, 0, 5}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            addRagdoll(m);
            if (c.timed) m.object().add<Timed>().setEnabled(false);
        });
        rig.frames(2);
        hit(health(*npc), 500.0f, false, {}, {}, true);  // an explosion on the root
        rig.seconds(3.1);
        // A negative `removedBy` stands for "no timed removal", so that row expects the body to be
        // still active at 3.1 s.
        EXPECT_EQ(npc->object().activeSelf(), c.removedBy < 0) << "state 3.1 s after the death";
        if (c.timed) {
            EXPECT_TRUE(npc->object().find<Timed>()->enabled());
        }
    }
}

// Two frames are far less than the usual 1.5 s delay, so an enabled Timed can only come from the
// special effect.
TEST(AIDamageComponent, SpecialKillEffectStartsTheDissolveAtOnce) {
    npc_test::NpcRig rig;
    auto npc = rig.npc("Soldier", {0, 0, 5}, [&](AIMotorController& m) {
        m.activateOnStart = false;
        addRagdoll(m);
        m.object().add<Timed>().setEnabled(false);
    });
    rig.frames(2);
    hit(health(*npc), 500.0f, true, rig.playerObj->transform(), bodyNamed(*npc, "Chest"), false, true);
    rig.frames(2);
    EXPECT_TRUE(npc->object().find<Timed>()->enabled());
}

// One kill goes to one kind, tested in a fixed order: zombie, then boss, then ordinary enemy, with
// a head hit replacing the plain kill for zombies and enemies. Only an enemy's ragdoll body kill
// with a hub goes to the mode counters instead, and it counts in both when both modes are set.
TEST(AIDamageComponent, AchievementsCountThePlayersKillsByKindPathAndMode) {
    struct Case {
        const char* name;
        bool zombie, boss, head, ragdoll, hub, player;
        std::vector<const char*> counted;
    };
    const Case cases[] = {
        {"zombie head, body death", true, false, true, false, false, true, {"headshot_zombie"}},
        {"zombie head, ragdoll", true, false, true, true, true, true, {"headshot_zombie"}},
        {"zombie body", true, false, false, true, false, true, {"kill_zombie"}},
        {"boss (not a zombie)", false, true, false, false, false, true, {"zombieboss_defeated"}},
        {"zombie flag before boss", true, true, false, false, false, true, {"kill_zombie"}},
        {"enemy head", false, false, true, true, true, true, {"headshot_enemy"}},
        {"enemy body, body death, hub", false, false, false, false, true, true, {"kill_enemy"}},
        {"enemy body, ragdoll, no hub", false, false, false, true, false, true, {"kill_enemy"}},
        {"enemy body, ragdoll, hub in BR and TDM", false, false, false, true, true, true, {"br_Kills", "tdm_Kills"}},
        {"not the player's kill", true, false, true, true, true, false, {}},
    };
    const char* keys[] = {"headshot_zombie", "kill_zombie", "zombieboss_defeated", "headshot_enemy",
                          "kill_enemy",      "br_Kills",    "tdm_Kills",           "ffa_Kills"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same key is expected to read exactly 1 in several rows, which works only because
        // progress starts from 0 with every rig.
        npc_test::NpcRig rig(npc_test::RigOptions{.hub = c.hub});
        if (c.hub) {
            rig.hub->isBR = true;
            rig.hub->isTDM = true;
        }
        auto npc = rig.npc("Npc", {0, 0, 5}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            // Having bodies is what selects the ragdoll path here; the hit itself names none.
            if (c.ragdoll) addRagdoll(m);
            health(m).isZombie = c.zombie;
            health(m).isBoss = c.boss;
        });
        rig.frames(2);
        // Written by hand because the hit goes to the root, where no body part records itself.
        health(*npc).lastBodyHit = c.head ? HitBodyType::Head : HitBodyType::Body;
        hit(health(*npc), 500.0f, c.player, rig.playerObj->transform());
        // Goes through the whole list, including `ffa_Kills`, which no row expects, so a kill that
        // lands on a wrong key fails too.
        for (const char* key : keys) {
            const bool expected = std::find_if(c.counted.begin(), c.counted.end(), [&](const char* k) {
                                      // Compares the text; comparing the two `const char*` would
                                      // compare addresses.
                                      return std::string_view(k) == key;
                                  }) != c.counted.end();
            EXPECT_EQ(AchievementTracker::GetProgress(key), expected ? 1 : 0) << key;
        }
    }
}

// Draws that the drop roll will see, from a seed searched for them.
std::uint64_t seedFor(const std::vector<std::pair<float, float>>& ranges) {
    // Tries candidates until the successive draws fall into the wanted ranges, and gives 0 when
    // none fits, which the caller must check. The test can thus say which outcome each roll has
    // without knowing the generator's sequence.
    for (std::uint64_t i = 1; i < 100000; ++i) {
        std::uint64_t seed = i * 0x9E3779B97F4A7C15ull;  // spread over the state space
        seed = (seed ^ (seed >> 31)) * 0xBF58476D1CE4E5B9ull;
        engine::Random::setState(seed);
        bool ok = true;
        for (const auto& [low, high] : ranges) {
            // Drawn even after an earlier range has failed, so each range is always compared with
            // the draw of its own position.
            const float r = engine::Random::range(0.0f, 100.0f);
            // Open below and closed above, to match a roll that hits when it is at most the
            // chance: for a chance of 5, the range 0 to 5 is a hit and 6 to 100 a miss.
            ok = ok && r > low && r <= high;
        }
        // The search has already used up draws from this state, so the caller must set the seed
        // again before the roll.
        if (ok) return seed;
    }
    return 0;
}

// Each entry takes a fresh draw and the first hit ends the roll, so earlier entries have the
// better position. The chances are not shares of a single draw, and together they may leave
// nothing.
TEST(AIDamageComponent, DropRollTakesTheFirstEntryWhoseChanceMeetsItsOwnDraw) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> draws;  // ranges the successive draws fall in
        bool firstHasTemplate;
        bool mismatchedTable;
        const char* dropped;
    };
    // In the second row a skipped entry must not consume a draw. If it did, the grenade would get
    // the second one, which lies above 6 and misses its 5 %.
    const Case cases[] = {
        {"rolls 50 then 4: the grenade", {{6, 100}, {0, 5}}, true, false, "Grenade"},
        {"an entry without template takes no roll", {{0, 5}, {6, 100}}, false, false, "Grenade"},
        {"a mismatched table is built from the four chances", {{0, 6}}, true, true, "Ammo"},
        {"nothing when every roll misses", {{6, 100}, {5, 100}, {3, 100}, {1, 100}}, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc_test::NpcRig rig;
        std::vector<Ref<SceneObject>> items;
        // This order must match that of the built chances: ammo 6, grenade 5, medkit 3, gold 1.
        for (const char* name : {"Ammo", "Grenade", "Med", "Gold"}) {
            items.push_back(rig.world.spawnObject(name));
            items.back()->setActive(false);
        }
        auto npc = rig.npc("Npc", {0, 0, 5}, [&](AIMotorController& m) {
            m.activateOnStart = false;
            AIDamageComponent& hp = health(m);
            hp.dropableItems = items;
            if (!c.firstHasTemplate) hp.dropableItems[0] = nullptr;
            // One entry against four items is a mismatch, so its 100 must be thrown away. In the
            // other rows the table is empty, which differs from four as well, so every row ends
            // with the built one.
            if (c.mismatchedTable) hp.weightedDropItems = {{{}, 100.0f}};
        });
        rig.frames(2);
        AIDamageComponent& hp = health(*npc);
        ASSERT_EQ(hp.weightedDropItems.size(), 4u);
        EXPECT_FLOAT_EQ(hp.weightedDropItems[0].dropChance, 6.0f);
        EXPECT_FLOAT_EQ(hp.weightedDropItems[3].dropChance, 1.0f);
        const std::uint64_t seed = seedFor(c.draws);
        ASSERT_NE(seed, 0u);
        // Set directly before the call, and the drop is called by hand instead of waiting for its
        // delay, so nothing else can draw from the generator in between.
        engine::Random::setState(seed);
        hp.ShowDropable();
        int shown = 0;
        std::string which;
        for (size_t i = 0; i < engine::Scenes::active()->rootCount(); ++i) {
            const SceneObject& o = engine::Scenes::active()->root(i);
            const std::string& name = o.name();
            if (o.activeSelf() && name.ends_with(" (Clone)")) {
                ++shown;
                // Cuts off the 8 characters of " (Clone)" to get back the template's name.
                which = name.substr(0, name.size() - 8);
            }
        }
        EXPECT_EQ(shown, c.dropped[0] ? 1 : 0);
        EXPECT_EQ(which, c.dropped);
    }
}

// Each life must start from the same base: 100 * 1.2 = 120. Scaling the already scaled points
// would give 144 in the second life, and a handler added at every enable would show as a growing
// listener count.
TEST(AIDamageComponent, ReusesStartFromTheRestoredPointsAndAddTheBarHandlerOnce) {
    npc_test::NpcRig rig;
    Ref<SceneObject> services = rig.world.spawnObject("Difficulty");
    // Inactive until its configuration and level are in place, so the scaler wakes with both.
    services->setActive(false);
    auto& scaler = services->add<DifficultyScaler>();
    scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
    scaler.currentLevel = 6;
    // The multiplier is changed on the loaded asset itself, so the old value is kept and put back
    // at the end for whoever loads it next.
    const float shipped = scaler.config->tiers[1].healthMultiplier;
    scaler.config->tiers[1].healthMultiplier = 1.2f;
    services->setActive(true);
    auto npc = rig.npc("Npc", {0, 0, 5}, [](AIMotorController& m) { m.activateOnStart = false; });
    rig.frames(2);
    for (int life = 0; life < 5; ++life) {
        SCOPED_TRACE(life);
        AIDamageComponent& hp = health(*npc);
        EXPECT_EQ(hp.hitPoints, 120);
        EXPECT_FLOAT_EQ(hp.maxHitPoint, 120.0f);
        EXPECT_EQ(hp.onCharacterDamage.listenerCount(), 1u);
        hit(hp, 500.0f, true, rig.playerObj->transform());
        // A body without a ragdoll is recycled after 4 s. The object is then switched on again by
        // hand, as a pool would do.
        rig.seconds(4.1);
        ASSERT_FALSE(npc->object().activeSelf());
        npc->object().setActive(true);
        rig.frames(2);
    }
    scaler.config->tiers[1].healthMultiplier = shipped;
}

// Whatever is left set here would show up in the next life. A real death first switches off the
// agent and frees the bodies, then the test dirties the brain, motor and animator so that each
// reset has something to undo.
TEST(AIDamageComponent, DisableMeResetsTheCharacterForItsPool) {
    npc_test::NpcRig rig;
    auto npc = rig.npc("Npc", {0, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        addRagdoll(m);
    });
    rig.frames(2);
    AIDamageComponent& hp = health(*npc);
    hit(hp, 500.0f, true, rig.playerObj->transform(), bodyNamed(*npc, "Chest"));
    rig.frames(2);
    AIAttackBrainController& brain = *npc->NPCAttackComponent;
    brain.shooting = true;
    brain.doneShooting = false;
    brain.randBurstState = true;
    npc->behaviorSpawned = true;
    npc->AnimatorComponent->setRootMotion(true);
    // Called at once instead of waiting for the timed removal, so the values set just above can't
    // change in between.
    hp.DisableMe();
    EXPECT_FALSE(npc->object().activeSelf());
    EXPECT_EQ(hp.hitPoints, hp.tempMaxHp);
    EXPECT_FALSE(hp.ragdollActive);
    for (const auto& body : hp.bodies) EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(brain.shooting);
    EXPECT_TRUE(brain.doneShooting);
    EXPECT_FALSE(brain.randBurstState);
    EXPECT_FALSE(npc->behaviorSpawned);
    EXPECT_TRUE(npc->agent->enabled());
    EXPECT_FALSE(npc->AnimatorComponent->rootMotion());
}

// The gain is truncated to whole points in each frame and the fraction is not carried over, so the
// speed depends on the frame rate: 20 per second gives 0.33, hence 0, at 60 Hz, but 2 at 10 Hz.
TEST(AIDamageComponent, RegeneratesWholePointsPerFrameOnlyAfterTheQuietTime) {
    struct Case {
        const char* name;
        double frame;
        int frames;
        int expected;
    };
    // The first row runs 7 s, 2 s past the quiet time, so a carried fraction would show as some 40
    // points. The last row has 150 frames of 2 points, far more than the 50 missing, and must stop
    // at 100.
    const Case cases[] = {
        {"60 Hz frames add nothing", 1.0 / 60.0, 60 * 7, 50},
        {"10 Hz frames add 2 each after 5 s", 0.1, 60, 50 + 2 * 10},
        {"up to the maximum", 0.1, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc_test::NpcRig rig;
        auto npc = rig.npc("Npc", {0, 0, 5}, [](AIMotorController& m) {
            m.activateOnStart = false;
            health(m).UseRegenerateHealth = true;
        });
        rig.frames(2);
        hit(health(*npc), 50.0f, true);
        for (int i = 0; i < c.frames; ++i) engine::Engine::frame(c.frame);
        // 10 Hz: 50 frames of quiet time (the 50th reaches 5 s), then 2 per frame.
        EXPECT_NEAR(health(*npc).hitPoints, c.expected, 2);
    }
}

// Two recoveries run side by side. The layer weight falls from 1 to 0 in 2 s and is thus 0.5 after
// 1 s. The speeds climb from 0 at about 1 per second, each up to its own default: walking is back
// after 1 s, running needs about 6.
TEST(AIDamageComponent, HitReactionStopsTheNpcThenSpeedsItUpAgain) {
    npc_test::NpcRig rig;
    auto npc = rig.npc("Npc", {0, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        AIDamageComponent& hp = health(m);
        hp.useHitReaction = true;
        hp.stopOnHit = true;
        hp.hitLayerIndex = 1;
        // The two defaults differ widely, so the test can see one speed reach its limit while the
        // other still climbs.
        m.runSpeed = 6.0f;
        m.walkSpeed = 1.0f;
    });
    rig.frames(2);
    hit(health(*npc), 10.0f, true);
    EXPECT_EQ(npc->runSpeed, 0.0f);
    EXPECT_EQ(npc->walkSpeed, 0.0f);
    EXPECT_FLOAT_EQ(health(*npc).hitReactionLayerWeight, 1.0f);
    rig.seconds(1.0);
    EXPECT_NEAR(health(*npc).hitReactionLayerWeight, 0.5f, 0.03f);
    EXPECT_NEAR(npc->runSpeed, 1.0f, 0.03f);
    EXPECT_FLOAT_EQ(npc->walkSpeed, 1.0f);
    rig.seconds(1.1);
    EXPECT_EQ(health(*npc).hitReactionLayerWeight, 0.0f);
    EXPECT_NEAR(npc->AnimatorComponent->layerWeight(1), 0.0f, 1e-6f);
    // By now 7.1 s have passed, so a climb without a limit would have gone beyond 6.
    rig.seconds(5.0);
    EXPECT_FLOAT_EQ(npc->runSpeed, 6.0f) << "back to the default, no further";
}

// The component sits alone on its object, without motor, brain or agent. The death must still
// raise its events and remove the body, as otherwise a badly set up character would stay in the
// scene for good.
TEST(AIDamageComponent, MissingLinksSkipTheirStepsOnly) {
    npc_test::NpcRig rig;
    engine::test::LogCapture log;
    auto root = rig.world.spawnObject("Bare");
    // Kept inactive while it is filled, so the first enable already sees the drop table and is the
    // one that reports the missing motor.
    root->setActive(false);
    auto& hp = root->add<AIDamageComponent>();
    hp.IndicatorComponent = nullptr;
    Ref<SceneObject> drop = rig.world.spawnObject("Drop");
    drop->setActive(false);
    hp.dropableItems = {drop};
    hp.weightedDropItems = {{{}, 100.0f}};
    root->setActive(true);
    rig.frames(2);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no motor"), 1);
    Recorder seen;
    seen.watch(hp);
    hit(hp, 500.0f, true, rig.playerObj->transform());
    EXPECT_EQ(seen.deaths, 1);
    rig.seconds(4.1);
    EXPECT_TRUE(drop) << "the template stays";
    EXPECT_FALSE(root->activeSelf()) << "removal still runs";
    root->setActive(true);
    // Checked without running a frame, so the line has to come from the enable itself.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no motor"), 2) << "one line per enable";
}

// Reaches the body part's collision hook, which the physics calls.
struct PartContact : LocationDamage {
    static void touch(LocationDamage& part, engine::Collider& other) {
        engine::Collision collision;
        collision.collider = &other;
        collision.object = &other.object();
        // A derived class may name a protected member through its own type. The member is declared
        // in LocationDamage, so the pointer has that type and can be called on an ordinary part
        // that is no PartContact at all.
        void (LocationDamage::*enter)(const engine::Collision&) = &PartContact::onCollisionEnter;
        (part.*enter)(collision);
    }
};

// The pair is ignored at the moment of contact, not at the death: nothing is set up in advance,
// and each touch asks anew whether the other side is dead. Touching before and after the kill
// shows both answers for the same two colliders.
TEST(AIDamageComponent, ALivePartIgnoresTheDeadPartsThatTouchIt) {
    npc_test::NpcRig rig;
    auto live = rig.npc("Live", {0, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        addRagdoll(m, 2);
    });
    auto corpse = rig.npc("Corpse", {1, 0, 5}, [](AIMotorController& m) {
        m.activateOnStart = false;
        addRagdoll(m, 2);
    });
    rig.frames(2);
    LocationDamage& livePart = *bodyNamed(*live, "Chest")->object().find<LocationDamage>();
    engine::Collider& liveCollider = *livePart.object().find<engine::Collider>();
    engine::Collider& deadCollider = *bodyNamed(*corpse, "Chest")->object().find<engine::Collider>();
    PartContact::touch(livePart, deadCollider);
    EXPECT_FALSE(engine::Physics::pairIgnored(liveCollider, deadCollider)) << "both alive";
    // No frame runs after this, so the corpse is still active and its colliders are still there to
    // be touched.
    hit(health(*corpse), 500.0f, true);
    PartContact::touch(livePart, deadCollider);
    EXPECT_TRUE(engine::Physics::pairIgnored(liveCollider, deadCollider));
}

// Eight NPCs are hit in the same frame, every 20 frames. The first 60 frames are a warm-up of
// three hits each, in which things built once, such as the health bar's fade, may allocate; the
// 300 counted frames then bring 15 more hits each and must not allocate at all.
TEST(AIDamageComponent, HitsOnLiveNpcsAllocateNothingPerFrame) {
    npc_test::NpcRig rig;
    std::vector<Ref<AIMotorController>> npcs;
    for (int i = 0; i < 8; ++i)
        npcs.push_back(rig.npc("Npc " + std::to_string(i), {-4.0f + static_cast<float>(i), 0, 6}, [](AIMotorController& m) {
            m.activateOnStart = false;
            health(m).UseRegenerateHealth = true;
            health(m).HealthRegenerateTime = 0.5f;
        }));
    rig.seconds(1.5);
    auto frameOfHits = [&](int frame) {
        for (const auto& npc : npcs)
            if (frame % 20 == 0) hit(health(*npc), 1.0f, true, rig.playerObj->transform());
        rig.frames(1);
    };
    for (int i = 0; i < 60; ++i) frameOfHits(i);
    engine::test::AllocationScope scope;
    for (int i = 0; i < 300; ++i) frameOfHits(i);
    EXPECT_EQ(scope.count(), 0u);
    // 18 points of damage can't kill 100, so a death here would mean that the loop measured
    // something other than hits on the living.
    for (const auto& npc : npcs) EXPECT_GT(health(*npc).hitPoints, 0);
}

// At speed 1 the amount follows the time: about 1.0 after 1 s, and past the limit of 1.5 by 1.6 s.
// At the end the component also clears its time and amount and switches itself off, so a recycled
// object comes back whole and does not dissolve again until asked.
TEST(Timed, DissolvesUpToOneAndAHalfThenSwitchesItsObjectOff) {
    engine::test::World world;
    Ref<SceneObject> body = world.spawnObject("Body");
    // The renderer sits on a child, so the dissolve has to search below its own object.
    Ref<SceneObject> model = SceneObject::create("Model", *body);
    auto& renderer = model->add<engine::MeshRenderer>();
    renderer.setMaterial(std::make_shared<engine::Material>());
    auto& dissolve = body->add<Timed>();
    dissolve.m_fDestruktionSpeed = 1.0f;
    world.runUntil(1.0);
    EXPECT_NEAR(engine::Renderer::effectiveFloat(renderer, "_Amount"), 1.0f, 0.05f);
    // The amount is set per renderer. Written to the material, it would dissolve every other
    // object that shares it.
    EXPECT_EQ(renderer.material()->getFloat("_Amount"), 0.0f) << "the shared material stays whole";
    world.runUntil(1.6);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_FALSE(dissolve.enabled());
    EXPECT_EQ(dissolve.m_fTime, 0.0f);
    EXPECT_EQ(engine::Renderer::effectiveFloat(renderer, "_Amount"), 0.0f);
}
