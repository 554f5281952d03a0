/*
 * Checks which character a hit box hurts and by how much, on a root with a spine below it and a
 * head below that.
 */
#include "missions/BodyPartHealth.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"
#include "missions/CharacterHealth.h"

namespace {

struct Character {
    // Members are built in this order, and each needs the one before it, so the world stays first.
    engine::test::World world;
    engine::Ref<CharacterHealth> root = world.spawn<CharacterHealth>("Enemy");
    engine::Ref<engine::SceneObject> spine = engine::SceneObject::create("Spine", root->object());
    engine::Ref<engine::SceneObject> head = engine::SceneObject::create("Head", *spine);
};

TEST(BodyPartHealth, HitBoxDealsScaledDamageToTheCharacterAboveIt) {
    Character c;
    auto& box = c.head->add<BodyPartHealth>();
    box.IsHead = true;
    box.DamageScale = 2.0f;
    ASSERT_EQ(box.Target(), c.root.get());
    // 40 × 2 takes 80 off 100.
    box.TakeDamage(40.0f, nullptr, engine::Hit{});
    EXPECT_EQ(c.root->Health, 20);
    EXPECT_TRUE(c.root->isHeadshot);
    // The default scale of 1 applies here, so 20 drops to 10.
    auto& body = c.spine->add<BodyPartHealth>();
    body.TakeDamage(10.0f, nullptr, engine::Hit{});
    EXPECT_EQ(c.root->Health, 10);
    EXPECT_FALSE(c.root->isHeadshot);  // the last hit box decides
}

TEST(BodyPartHealth, OverrideNamesTheOwnerAndNoOwnerTakesNothing) {
    Character c;
    auto other = c.world.spawn<CharacterHealth>("Other");
    auto& box = c.head->add<BodyPartHealth>();
    // Target reads the override on each call, so it wins over the character found on waking.
    box.TargetOveride = other;
    box.TakeDamage(40.0f, nullptr, engine::Hit{});
    EXPECT_EQ(other->Health, 60);
    EXPECT_EQ(c.root->Health, 100);

    auto& loose = c.world.spawnObject("Loose")->add<BodyPartHealth>();
    EXPECT_EQ(loose.Target(), nullptr);
    loose.TakeDamage(40.0f, nullptr, engine::Hit{});  // nothing to hurt, nothing breaks
    // Registration depends on being enabled, not on having an owner.
    EXPECT_EQ(BodyPartHealth::Get(loose.object()), &loose);
}

}  // namespace
