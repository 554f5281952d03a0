/*
 * The tests shoot pooled arrows through ArrowRig, run frames until `hit` turns true, and check the
 * arrow, its parent and the thing struck. The parent matters throughout: an arrow starts under the
 * pool, stays there after hitting a plain collider, and moves onto a holder object below the host
 * when the host has a rigid body. The stuck tests then switch off or free the host, relaunch the
 * arrow or let its time run out, and check that it is back under the pool. A pooled arrow must not
 * be destroyed along with its host.
 */
#include "player/ArrowObject.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "player/AmmoPickup.h"
#include "player/AppleFall.h"
#include "player/BreakableObject.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"
#include "player/testing/EffectsRig.h"

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using player_test::EffectsRig;

struct ArrowRig : EffectsRig {
    ArrowRig() { begin(1.0); }

    ArrowObject& launch(Vector3 from, Vector3 dir = {0, 0, 1}, float speed = 20.0f, float visibleDelay = 0.0f) {
        return launchArrow(from, dir, speed, visibleDelay);
    }
    // Runs until the arrow struck something, at most `seconds`.
    void flyUntilHit(const ArrowObject& arrow, double seconds = 2.0) {
        // The limit ends the loop for an arrow that misses and leaves `hit` false, so check `hit`
        // before using `hitCol` or `hitTime`.
        const double until = engine::unscaledTime() + seconds;
        while (!arrow.hit && engine::unscaledTime() < until) frames(1);
    }
    bool underPool(const ArrowObject& arrow) const { return arrow.transform().parent() == &pool->transform(); }
    // An arrow shot 5 m into a kinematic wood crate, flown until it struck.
    struct Stuck {
        Ref<SceneObject> crate;
        ArrowObject& arrow;
    };
    Stuck stuckInCrate() {
        Ref<SceneObject> crate = box("Crate", {0, 1.89f, 6}, 0, "Wood");
        // The body makes the arrow stick on a holder instead of staying under the pool; being
        // kinematic, the crate is not moved by the push.
        crate->add<engine::RigidBody>().setKinematic(true);
        ArrowObject& arrow = launch({0, 1.89f, 1});
        flyUntilHit(arrow);
        return {crate, arrow};
    }

    struct Enemy {
        Ref<SceneObject> root, part;
        Ref<AIDamageComponent> health;
        Ref<AIMotorController> motor;
    };
    // A root collider with health and motor (layer 13) and a body-part collider in front of it with
    // a kinematic body and the part receiver.
    Enemy enemy(float distance) {
        Enemy e;
        e.root = box("Enemy", {0, 1.2f, distance + 1.0f}, 13, "Flesh");
        e.health = e.root->add<AIDamageComponent>();
        // Far above the 60 of one arrow, so the enemy survives and 1000 minus the rest is the
        // damage taken.
        e.health->hitPoints = 1000;
        e.motor = e.root->add<AIMotorController>();
        e.motor->activateOnStart = false;
        e.motor->CharacterDamageComponent = e.health;
        e.part = SceneObject::create("Body", *e.root);
        // With a distance of 6 the part's front face is at 6 - 0.15 = 5.85 and the root's centre
        // at 7, so a level shot at height 1.89 meets the part first.
        e.part->transform().setPosition({0, 1.89f, distance});
        e.part->setLayer(13);
        e.part->setTag("Flesh");
        e.part->add<engine::BoxCollider>().setSize({0.6f, 0.6f, 0.3f});
        e.part->add<engine::RigidBody>().setKinematic(true);
        auto& receiver = e.part->add<LocationDamage>();
        // Damage to the part goes from the receiver to the motor and on to `health` on the root.
        receiver.AIComponent = e.motor;
        return e;
    }
};

TEST(ArrowLaunch, HiddenAtFirstATriggerUntaggedAndNotCollectable) {
    ArrowRig rig;
    ArrowObject& arrow = rig.launch({0, 3, 2}, {0, 0, 1}, 20.0f, 0.2f);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(arrow.myMeshRenderer->enabled());
    EXPECT_TRUE(arrow.myBoxCol->isTrigger());
    EXPECT_EQ(arrow.myBoxCol->size(), (Vector3{0.05f, 0.05f, 0.6f}));
    EXPECT_TRUE(arrow.object().compareTag("Untagged"));
    EXPECT_FALSE(arrow.AmmoPickupComponent->enabled());
    EXPECT_FALSE(arrow.myRigidbody->isKinematic());
    const double launched = engine::time();
    // The checks stand on either side of the 0.2 s delay: hidden at 0.18 s, visible at 0.18 + 0.05
    // = 0.23 s.
    rig.runUntil(engine::unscaledTime() + 0.18);
    EXPECT_FALSE(arrow.myMeshRenderer->enabled());
    rig.runUntil(engine::unscaledTime() + 0.05);
    EXPECT_TRUE(arrow.myMeshRenderer->enabled());
    EXPECT_FALSE(arrow.hit);
    // The arrow flies while hidden: 0.23 s at 20 m/s puts it near 2 + 4.6 = 6.6, and half a metre
    // of lag is allowed.
    EXPECT_GT(arrow.transform().position().z, 2.0f + 20.0f * static_cast<float>(engine::time() - launched) - 0.5f);
}

TEST(ArrowHits, AWallHoldsItCollectableUntilItGoesBackAfterThirtySeconds) {
    ArrowRig rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.89f, 6}, 0, "Stone");
    ArrowObject& arrow = rig.launch({0, 1.89f, 1});
    rig.flyUntilHit(arrow);
    ASSERT_TRUE(arrow.hit);
    EXPECT_EQ(arrow.hitCol.get(), wall->find<engine::Collider>());
    EXPECT_TRUE(arrow.myRigidbody->isKinematic());
    EXPECT_TRUE(arrow.object().compareTag("Usable"));
    EXPECT_EQ(arrow.myBoxCol->size(), (Vector3{0.1f, 0.1f, 0.6f}));
    EXPECT_TRUE(arrow.AmmoPickupComponent->enabled());
    // The wall's centre is at 6 and its near face at 5.5, so the arrow's origin rests on the
    // surface.
    EXPECT_NEAR(arrow.transform().position().z, 5.5f, 1e-3f);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(arrow.emptyObject);
    EXPECT_EQ(rig.effects->impactObj.get(), rig.effects->stoneImpact.get());  // melee lists for arrows
    EXPECT_EQ(rig.effects->hitSound.name(), "EnemyShot");
    const double struck = arrow.hitTime;
    // `hitTime` is game time but runUntil takes unscaled time, so the time left is worked out in
    // game time and added to the unscaled clock. The checks fall 29.9 s and 30.1 s after the
    // strike.
    rig.runUntil(engine::unscaledTime() + (struck + 29.9 - engine::time()));
    EXPECT_TRUE(arrow.object().activeSelf());
    rig.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_FALSE(arrow.object().activeSelf());
    EXPECT_TRUE(rig.underPool(arrow));
}

TEST(ArrowHits, ARigidBodyIsPushedAndCarriesTheArrowOnAHolder) {
    ArrowRig rig;
    Ref<SceneObject> crate = rig.box("Crate", {0, 1.89f, 6}, 0, "Wood");
    auto& body = crate->add<engine::RigidBody>();
    // With mass 1 and no gravity, the 3 m/s read later comes from the arrow's push alone.
    body.setMass(1.0f);
    body.setUseGravity(false);
    ArrowObject& arrow = rig.launch({0, 1.89f, 1});
    rig.flyUntilHit(arrow);
    ASSERT_TRUE(arrow.hit);
    // A copy of the arrow's reference that turns false once the holder object itself is destroyed.
    const Ref<SceneObject> holder = arrow.emptyObject;
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->transform().parentObject(), crate.get());
    EXPECT_EQ(arrow.transform().parentObject(), holder.get());
    rig.frames(2);
    EXPECT_LT((body.velocity() - Vector3{0, 0, 3.0f}).magnitude(), 0.05f);
    rig.runUntil(engine::unscaledTime() + (arrow.hitTime + 30.1 - engine::time()));
    EXPECT_FALSE(arrow.object().activeSelf());
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(holder);
    // The arrow was the holder's child; destroying the holder before moving the arrow out would
    // leave a dead entry in the pool.
    for (const auto& o : rig.entry(EffectsRig::Arrows).pooledObjs) EXPECT_TRUE(o);
}

TEST(ArrowHits, ArrowsAndThePlayersCapsuleLetItFlyOn) {
    ArrowRig rig;
    Ref<SceneObject> wall = rig.box("Wall", {0, 1.2f, 8}, 0, "Stone");
    // A dropped arrow lying across the path, and the player standing in it.
    ArrowObject& dropped = rig.launch({0, 1.2f, 4}, {0, 0, 1}, 0.0f);
    dropped.Drop();
    // Without gravity the dropped arrow stays at height 1.2, so the second arrow has to pass it at
    // z = 4 to reach the wall.
    dropped.myRigidbody->setUseGravity(false);
    ArrowObject& arrow = rig.launch({0, 1.2f, -3});
    rig.flyUntilHit(arrow);
    ASSERT_TRUE(arrow.hit);
    EXPECT_EQ(arrow.hitCol.get(), wall->find<engine::Collider>());
}

TEST(ArrowHits, EnemyBodiesTakeTheDrawnDamageFromTheArrow) {
    // Two healths are told apart: a receiver on the target passes damage to `e.health` on the
    // enemy's root, while a motor on the target itself uses `ownHealth`. With both present, one
    // arrow takes 60 from each.
    struct Case {
        const char* what;
        bool onPart, onRoot, motorOn;
        int partDamage, rootDamage;
    };
    const Case cases[] = {
        {"a body part", true, false, true, 60, 0},
        {"the root", false, true, true, 0, 60},
        {"both on one object", true, true, true, 60, 60},
        {"a switched-off motor", true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrowRig rig;
        ArrowRig::Enemy e = rig.enemy(6.0f);
        // The struck object: the part with its receiver, the root's health and motor, or both.
        Ref<SceneObject> target = rig.box("Target", {0, 1.89f, 5.0f}, 13, "Flesh");
        target->transform().setLocalScale({0.6f, 0.6f, 0.3f});
        Ref<AIDamageComponent> ownHealth;
        if (c.onRoot) {
            ownHealth = target->add<AIDamageComponent>();
            ownHealth->hitPoints = 1000;
            auto& motor = target->add<AIMotorController>();
            motor.activateOnStart = false;
            motor.CharacterDamageComponent = ownHealth;
            motor.setEnabled(c.motorOn);
        }
        if (c.onPart) target->add<LocationDamage>().AIComponent = e.motor;
        e.motor->setEnabled(c.motorOn);
        // Removes the enemy's own part, so a receiver is in the arrow's path only where the case
        // puts one.
        engine::destroyNow(*e.part);
        rig.frames(1);
        ArrowObject& arrow = rig.launch({0, 1.89f, 1});
        rig.flyUntilHit(arrow);
        ASSERT_TRUE(arrow.hit);
        EXPECT_EQ(1000 - e.health->hitPoints, c.partDamage);
        if (c.partDamage) {
EXPECT_EQ(e.health->attacker.get(), &arrow.transform());
}
        if (ownHealth) {
            EXPECT_EQ(1000 - ownHealth->hitPoints, c.rootDamage);
            if (c.rootDamage) {
EXPECT_EQ(ownHealth->attacker.get(), &arrow.transform());
}
        }
        if (c.partDamage || c.rootDamage) {
EXPECT_NEAR(rig.player->hitTime, arrow.hitTime, 1e-6f);
}
        // The target is 0.3 deep, so the middle of its front face, where the arrow rests, is 0.15
        // from its centre.
        EXPECT_NEAR((arrow.transform().position() - target->transform().position()).magnitude(), 0.15f, 1e-4f);
    }
}

TEST(ArrowHits, PropsTakeOneHitOnTheFirstDamageableFoundOtherLayersNone) {
    struct Case {
        int layer;
        bool breakable, explosive;
        float breakableDamage, explosiveDamage;
    };
    // On layer 0 with both present, the breakable takes the 60 and falls from 150 to 90, while the
    // explosive keeps its full points.
    const Case cases[] = {
        {1, true, false, 60.0f, 0.0f},
        {0, true, true, 60.0f, 0.0f},
        {0, false, true, 0.0f, 60.0f},
        {19, true, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layer " + std::to_string(c.layer));
        ArrowRig rig;
        Ref<SceneObject> prop = rig.box("Prop", {0, 1.89f, 6}, c.layer, "Wood");
        BreakableObject* breakable = c.breakable ? &prop->add<BreakableObject>() : nullptr;
        ExplosiveObject* explosive = c.explosive ? &prop->add<ExplosiveObject>() : nullptr;
        const float breakableStart = breakable ? breakable->hitPoints : 0.0f;
        const float explosiveStart = explosive ? explosive->hitPoints : 0.0f;
        ArrowObject& arrow = rig.launch({0, 1.89f, 1});
        rig.flyUntilHit(arrow);
        ASSERT_TRUE(arrow.hit);
        // Runs on a little, so that damage applied twice or late would show in the difference.
        rig.frames(3);
        if (breakable) {
EXPECT_FLOAT_EQ(breakableStart - breakable->hitPoints, c.breakableDamage);
}
        if (explosive) {
EXPECT_FLOAT_EQ(explosiveStart - explosive->hitPoints, c.explosiveDamage);
}
    }
}

TEST(ArrowStuck, AnEnemyThatSwitchesOffItsCollidersDropsTheArrowToBeCollected) {
    ArrowRig rig;
    ArrowRig::Enemy e = rig.enemy(6.0f);
    ArrowObject& arrow = rig.launch({0, 1.89f, 1});
    rig.flyUntilHit(arrow);
    ASSERT_TRUE(arrow.hit);
    ASSERT_EQ(arrow.hitCol->object().name(), "Body");
    const Ref<SceneObject> holder = arrow.emptyObject;
    ASSERT_TRUE(holder);
    const Vector3 where = arrow.transform().position();
    e.part->find<engine::Collider>()->setEnabled(false);
    rig.frames(1);
    EXPECT_TRUE(arrow.falling);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(holder);
    // Leaving the holder keeps the world position; one frame of falling moves the arrow less than
    // 5 cm.
    EXPECT_LT((arrow.transform().position() - where).magnitude(), 0.05f);
    EXPECT_FALSE(arrow.myRigidbody->isKinematic());
    EXPECT_FALSE(arrow.myBoxCol->isTrigger());
    EXPECT_TRUE(arrow.object().compareTag("Usable"));
    // The arrow is no longer below the root, so destroying the enemy must not take it along.
    engine::destroyNow(*e.root);
    rig.frames(1);
    EXPECT_TRUE(arrow.object().activeSelf());
}

TEST(ArrowStuck, ASwitchedOffHostGivesItsArrowsBackNextFrameTenTimesOver) {
    ArrowRig rig;
    ArrowRig::Enemy e = rig.enemy(6.0f);
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        ArrowObject& arrow = rig.launch({0, 1.89f, 1});
        rig.flyUntilHit(arrow);
        ASSERT_TRUE(arrow.hit);
        const Ref<SceneObject> holder = arrow.emptyObject;
        ASSERT_TRUE(holder);
        e.root->setActive(false);
        // Switching off the host moves nothing by itself; the arrow stays below the enemy until
        // the next frame.
        EXPECT_FALSE(rig.underPool(arrow));
        rig.frames(1);
        EXPECT_TRUE(rig.underPool(arrow));
        EXPECT_FALSE(arrow.object().activeSelf());
        EXPECT_FALSE(holder);
        // The body returns as a reused enemy would, and is destroyed on one cycle by other code.
        e.root->setActive(true);
        rig.frames(1);
    }
    // Three entries still live after ten launches show that no cycle destroyed a pooled arrow with
    // its holder.
    int live = 0;
    for (const auto& o : rig.entry(EffectsRig::Arrows).pooledObjs) live += o ? 1 : 0;
    EXPECT_EQ(live, 3);
}

TEST(ArrowStuck, TheLateCleanUpReturnsAnArrowStillOnItsHolder) {
    ArrowRig rig;
    auto [crate, arrow] = rig.stuckInCrate();
    ASSERT_TRUE(arrow.emptyObject);
    const Ref<SceneObject> holder = arrow.emptyObject;
    arrow.setEnabled(false);  // its own clock stops; the late clean-up still runs
    // 31.1 s is past the arrow's own return at 30 s, which leaves the late clean-up time to act.
    rig.runUntil(engine::unscaledTime() + (arrow.hitTime + 31.1 - engine::time()));
    EXPECT_FALSE(holder);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(arrow.object().activeSelf());
    engine::destroyNow(*crate);
    for (const auto& o : rig.entry(EffectsRig::Arrows).pooledObjs) EXPECT_TRUE(o);
}

TEST(ArrowStuck, RelaunchingDestroysTheOldHolderAtOnce) {
    ArrowRig rig;
    auto [crate, arrow] = rig.stuckInCrate();
    const Ref<SceneObject> holder = arrow.emptyObject;
    ASSERT_TRUE(holder);
    // No frame runs before the checks, so the relaunch itself must move the arrow out and destroy
    // the holder.
    arrow.InitializeProjectile();
    EXPECT_FALSE(holder);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_FALSE(arrow.hit);
    // Relaunched into the open sky: no late clean-up of the old holder takes it.
    arrow.transform().setPositionAndRotation({0, 10, 0}, engine::Quaternion::lookRotation({0, 1, 0}, {0, 0, 1}));
    // 32 s outlasts both the 30 s return and the late clean-up counted from the first strike.
    rig.runUntil(engine::unscaledTime() + 32.0);
    EXPECT_FALSE(arrow.hit);
    EXPECT_TRUE(arrow.object().activeSelf());
}

TEST(ArrowStuck, FreeingAHostDropsItsArrows) {
    ArrowRig rig;
    auto [crate, arrow] = rig.stuckInCrate();
    ASSERT_TRUE(arrow.emptyObject);
    // Must come before the crate is destroyed, while the arrow is still below it; the arrow drops
    // without waiting for a frame.
    WeaponEffects::FreePooledObjects(*crate);
    engine::destroyNow(*crate);
    EXPECT_TRUE(arrow.falling);
    EXPECT_TRUE(rig.underPool(arrow));
    EXPECT_TRUE(arrow.object().compareTag("Usable"));
    EXPECT_FALSE(arrow.myBoxCol->isTrigger());
}

}  // namespace
