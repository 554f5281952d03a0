#include "enemies/AIDamageComponent.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

namespace {
void hit(AIDamageComponent& npc, float damage, bool isPlayer, engine::Ref<engine::Transform> attacker = {}) {
    npc.ApplyDamage(damage, {}, {}, attacker, isPlayer, false, {}, 0.0f, HitBodyType::Body, false, 0);
}
}  // namespace

TEST(AIDamageComponent, DamageIsTruncatedAndTheFactorOnlyScalesOtherHits) {
    struct Case {
        const char* name;
        int hp;
        float damage;
        bool isPlayer;
        int after;
    };
    const Case cases[] = {
        {"player hit, raw and truncated", 100, 12.9f, true, 88},
        {"other hit, halved", 100, 12.9f, false, 94},
        {"exactly the remaining points kills", 40, 40.0f, false, 0},
        {"player overkill", 5, 500.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto npc = world.spawn<AIDamageComponent>("Npc");
        npc->hitPoints = c.hp;
        npc->HostileDamageFactor = 0.5f;
        hit(*npc, c.damage, c.isPlayer);
        EXPECT_EQ(npc->hitPoints, c.after);
    }
}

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
