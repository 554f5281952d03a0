/*
 * Checks who hears the damage event and how an indicator follows its sender. The first test
 * switches a manager on and off and reads the event's result. The second moves and then destroys
 * the sender, running frames between the steps because angles are worked out in the late frame.
 */
#include "engine/kits/overlays/damage_indicators.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsDamageIndicators, ListensOnlyWhileActiveAndEnabled) {
    test::World world;
    auto enemy = world.spawnObject("Enemy");
    EXPECT_FALSE(raisePlayerDamage(10.0f, enemy.get()));
    auto manager = world.spawn<DamageIndicatorManager>("HUD");
    EXPECT_TRUE(raisePlayerDamage(10.0f, enemy.get()));
    manager->object().setActive(false);
    EXPECT_FALSE(playerDamageHasListeners());
    // The object is switched back on first, so that the last check depends on the disabled
    // component alone.
    manager->object().setActive(true);
    manager->setEnabled(false);
    EXPECT_FALSE(raisePlayerDamage(10.0f, enemy.get()));
}

TEST(KitsDamageIndicators, FollowsTheSenderAndKeepsItsLastPositionWhenItDies) {
    test::World world;
    auto camera = world.spawnObject("Camera");
    auto manager = world.spawn<DamageIndicatorManager>("HUD");
    manager->playerCamera = camera->transform().self();
    auto enemy = world.spawnObject("Enemy");
    enemy->transform().setPosition({10, 0, 0});
    raisePlayerDamage(5.0f, enemy.get());
    world.frame();
    // Kept now, as the id is still needed to find the indicator after the enemy is destroyed.
    const std::uint64_t key = enemy->id();
    ASSERT_NE(manager->indicators().find(key), nullptr);
    EXPECT_NEAR(manager->indicators().find(key)->angle, 90.0f, 1e-3f);
    enemy->transform().setPosition({0, 0, -10});
    world.frame();
    // Directly behind can come out as 180 or -180, depending on the sign of a zero, hence the
    // absolute value.
    EXPECT_NEAR(std::fabs(manager->indicators().find(key)->angle), 180.0f, 1e-3f);
    destroy(*enemy);
    world.frame();
    world.frame();
    ASSERT_NE(manager->indicators().find(key), nullptr);
    EXPECT_NEAR(std::fabs(manager->indicators().find(key)->angle), 180.0f, 1e-3f);
    // Past the default display time of 2 seconds, counted from a hit near the start.
    world.runUntil(3.0);
    EXPECT_EQ(manager->indicators().activeCount(), 0);
}

}  // namespace
}  // namespace engine
