/*
 * Checks what a hit on one body part does to the character that owns it: how many points it costs,
 * what is recorded on the health, and when it starts slow motion. Enemy wires a head part through
 * a motor controller to a health component, so damage goes in at the part and the result is read
 * at the health. Table cases build a fresh world per row, so hit points and slow motion do not
 * carry over.
 */
#include "enemies/LocationDamage.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "player/FPSPlayer.h"

namespace {
struct Enemy {
    engine::Ref<AIDamageComponent> health;
    engine::Ref<LocationDamage> head;

    // The part is a child of the enemy's root, and its factor of 2 makes a multiplied hit differ
    // from a raw one.
    Enemy(engine::test::World& world, int hitPoints) {
        engine::Ref<engine::SceneObject> root = world.spawnObject("Enemy");
        health = root->add<AIDamageComponent>();
        health->hitPoints = hitPoints;
        auto& motor = root->add<AIMotorController>();
        motor.CharacterDamageComponent = health;
        engine::Ref<engine::SceneObject> part = engine::SceneObject::create("Head", *root);
        head = part->add<LocationDamage>();
        head->bodyHitType = HitBodyType::Head;
        head->damageMultiplier = 2.0f;
        head->AIComponent = motor;
    }
    void hit(float damage, bool isPlayer) { head->ApplyDamage(damage, {}, {}, {}, isPlayer, false, false, 0); }
};
}  // namespace

TEST(LocationDamage, PlayerHitsAreMultipliedOthersArriveRawOnTheBody) {
    engine::test::World world;
    Enemy e(world, 100);
    // 10 times the factor 2 costs 20 points, 100 to 80; the later hit costs its raw 10, 80 to 70.
    e.hit(10.0f, true);
    EXPECT_EQ(e.health->hitPoints, 80);
    EXPECT_EQ(e.health->lastBodyHit, HitBodyType::Head);
    EXPECT_TRUE(e.health->isAttackerPlayer);
    // Reset, or the value left by the first hit would satisfy the check below.
    e.health->lastBodyHit = HitBodyType::Body;
    e.hit(10.0f, false);
    EXPECT_EQ(e.health->hitPoints, 70);
    EXPECT_EQ(e.health->lastBodyHit, HitBodyType::Head);  // recorded for every hit
    EXPECT_FALSE(e.health->isAttackerPlayer);
}

TEST(LocationDamage, NonPlayerHitsUseTheHostileFactorButKillOnRawDamage) {
    struct Case {
        int hp;
        float damage;
        int after;
    };
    // 50 raw kills 40 hit points although half of it would leave 15. Against 60 it does not kill,
    // so 25 comes off and 35 remain. The last row halves 59.9 to 29.95 and expects 31, so 29 whole
    // points are taken.
    for (const Case& c : {Case{40, 50.0f, 0}, Case{60, 50.0f, 35}, Case{60, 59.9f, 31}}) {
        SCOPED_TRACE(c.hp);
        engine::test::World world;
        Enemy e(world, c.hp);
        e.health->HostileDamageFactor = 0.5f;
        e.hit(c.damage, false);
        EXPECT_EQ(e.health->hitPoints, c.after);
    }
}

TEST(LocationDamage, PartWithoutEnemyOnlyLogsAnError) {
    engine::test::World world;
    auto part = world.spawn<LocationDamage>("LoosePart");
    engine::LogCapture log;
    part->ApplyDamage(10.0f, {}, {}, {}, true, false, false, 0);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}

TEST(LocationDamage, KillingPlayerHitCanStartBulletTimeOncePerEnable) {
    struct Case {
        const char* name;
        bool isPlayer, isExplosion;
        int hp;
        bool bulletTime;
    };
    const Case cases[] = {
        {"killing player hit", true, false, 10, true},
        {"explosion", true, true, 10, false},
        {"not killing", true, false, 500, false},
        {"not the player", false, false, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto player = world.spawn<FPSPlayer>("Player");
        Enemy e(world, c.hp);
        e.head->headShot = engine::Audio::clip("Shot");
        // A chance of 1 takes luck out of the rows.
        e.head->sloMoKillChance = 1.0f;
        e.head->ApplyDamage(50.0f, {}, {}, {}, c.isPlayer, c.isExplosion, false, 0);
        EXPECT_EQ(player->bulletTimeActive, c.bulletTime);
        EXPECT_EQ(e.head->headShotState, c.bulletTime);
        if (!c.bulletTime) continue;
        const float asked = engine::time();  // the slow motion asked for lasts 0.9 s of game time
        while (engine::time() < asked + 0.8f) world.frame();
        // Checked at 0.8 s and again at 1.1 s, which leaves room for the length of a frame on
        // either side of 0.9.
        EXPECT_TRUE(player->bulletTimeActive);
        while (engine::time() < asked + 1.1f) world.frame();
        EXPECT_FALSE(player->bulletTimeActive);
    }
}
