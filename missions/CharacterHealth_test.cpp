#include "missions/CharacterHealth.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace {

TEST(CharacterHealth, DealLosesWholePointsWithinItsRange) {
    struct Case {
        const char* name;
        int health;
        float amount, multiplier;
        bool takesDamage;
        int left;
    };
    for (const Case& c : {Case{"a player shot", 100, 40.0f, 1.0f, true, 60},
                          Case{"half a point still costs a whole one", 100, 0.5f, 1.0f, true, 99},
                          Case{"the multiplier scales every amount", 100, 40.0f, 2.0f, true, 20},
                          Case{"never below 0", 30, 40.0f, 1.0f, true, 0},
                          Case{"healing through damage stops at the maximum", 90, -40.0f, 1.0f, true, 100},
                          Case{"immune", 100, 40.0f, 1.0f, false, 100},
                          Case{"below 1 nothing more happens", 0, -40.0f, 1.0f, true, 0}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto character = world.spawn<CharacterHealth>("Character");
        character->Health = c.health;
        character->DamageMultiplier = c.multiplier;
        character->IsTakingDamage = c.takesDamage;
        character->Deal(c.amount, nullptr, engine::Hit{});
        EXPECT_EQ(character->Health, c.left);
    }
}

TEST(CharacterHealth, GetFindsOnlyEnabledCharacters) {
    engine::test::World world;
    auto character = world.spawn<CharacterHealth>("Character");
    engine::Ref<engine::SceneObject> plain = world.spawnObject("Plain");
    EXPECT_EQ(CharacterHealth::Get(character->object()), character.get());
    EXPECT_FALSE(CharacterHealth::Contains(*plain));
    character->setEnabled(false);
    EXPECT_FALSE(CharacterHealth::Contains(character->object()));
    character->setEnabled(true);
    EXPECT_TRUE(CharacterHealth::Contains(character->object()));
}

}  // namespace
