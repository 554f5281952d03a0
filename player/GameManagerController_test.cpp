#include "player/GameManagerController.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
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

TEST(GameManagerController, WakingSetsTheDifficultyToTheStoredRank) {
    struct Case {
        const char* name;
        bool rankTable;
        int storedRank;  // -1: no stored rank
        int expectedLevel;
    };
    for (const Case& c : {Case{"no stored rank", true, -1, 0}, Case{"rank 12", true, 12, 12},
                          Case{"rank 48", true, 48, 48}, Case{"rank 55 caps at 49", true, 55, 49},
                          Case{"no rank table keeps the scene value", false, 30, 7}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        if (c.storedRank >= 0) engine::Prefs::setInt("PLAYER_RANK", c.storedRank);
        auto difficulty = world.spawn<DifficultyScaler>("Difficulty");
        difficulty->currentLevel = 7;
        engine::Ref<engine::SceneObject> hubObject = world.spawnObject("Hub");
        hubObject->setActive(false);
        auto& hub = hubObject->add<GameManagerController>();
        if (c.rankTable) hub.rankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        hubObject->setActive(true);
        EXPECT_EQ(difficulty->currentLevel, c.expectedLevel);
    }
}
