#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/ZirObjectPool.h"

// The rig is a template: every link of the copy must point into the copy, not the prototype.
TEST(PlayerCoreTest, LoadsByNameWithAWorkingPlayerRig) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(3);
    ASSERT_TRUE(FPSPlayer::instance);
    FPSPlayer& player = *FPSPlayer::instance;
    EXPECT_FLOAT_EQ(player.hitPoints, 100.0f);
    EXPECT_FALSE(engine::Physics::layersCollide(8, 13));
    EXPECT_FALSE(engine::Physics::layersCollide(11, 12));
    EXPECT_TRUE(engine::Physics::layersCollide(11, 13));
    ASSERT_TRUE(player.PlayerWeaponsComponent);
    EXPECT_TRUE(player.PlayerWeaponsComponent->object().activeInHierarchy());
    ASSERT_TRUE(player.levelLoadFadeObj);
    EXPECT_TRUE(player.levelLoadFadeObj->activeInHierarchy());

    ASSERT_TRUE(ZirObjectPool::instance);
    EXPECT_EQ(ZirObjectPool::instance->objRegistry[0].pooledObjs.size(), 4u);

    world.runUntil(0.75);
    EXPECT_EQ(player.levelLoadFadeObj->find<engine::Image>()->color.a, 1.0f);  // black until 0.8 s
    world.runUntil(1.8);
    EXPECT_NEAR(player.levelLoadFadeObj->find<engine::Image>()->color.a, 0.5f, 0.03f);
    world.runUntil(2.9);
    EXPECT_FALSE(player.levelLoadFadeObj->activeSelf());  // faded in from black over 2 s

    player.ApplyDamage(150, nullptr, false);
    EXPECT_TRUE(player.TPSDeathModel->activeInHierarchy());
    EXPECT_TRUE(player.FinalDealthCam->object().activeInHierarchy());
    EXPECT_EQ(player.FinalDealthCam->lookAt->name(), "UpperChest");
    world.runUntil(engine::unscaledTime() + 1.0);
    EXPECT_EQ(player.PlayerWeaponsComponent->currentWeapon, 0);
}
