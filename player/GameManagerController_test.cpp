#include "player/GameManagerController.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"

TEST(GameManagerController, ALaterHubReplacesTheEarlierAtOnce) {
    engine::test::World world;
    auto first = world.spawn<GameManagerController>("Hub");
    world.frame();
    EXPECT_EQ(GameManagerController::instance.get(), first.get());
    auto second = world.spawn<GameManagerController>("Hub2");
    EXPECT_FALSE(first);  // destroyed at once
    EXPECT_EQ(GameManagerController::instance.get(), second.get());
}

TEST(GameManagerController, MainCameraLeadsToThePlayer) {
    engine::test::World world;
    auto player = world.spawn<FPSPlayer>("Player");
    engine::Ref<engine::SceneObject> cam = world.spawnObject("Main Camera");
    auto& camera = cam->add<engine::Camera>();
    cam->add<PlayerCameraControl>().playerObj = player->object();
    auto hub = world.spawn<GameManagerController>("Hub");
    hub->mainCamera = camera;
    world.frame();
    auto* look = GameManagerController::instance->mainCamera->find<PlayerCameraControl>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->playerObj->find<FPSPlayer>(), FPSPlayer::instance.get());
}

TEST(GameManagerController, CanShowAdIsCreatedOnlyWhenAbsent) {
    for (const bool stored : {false, true}) {
        engine::test::World world;
        if (stored) engine::Prefs::setInt("canshowad", 0);
        world.spawn<GameManagerController>("Hub");
        EXPECT_EQ(engine::Prefs::getInt("canshowad"), stored ? 0 : 1);
    }
}
