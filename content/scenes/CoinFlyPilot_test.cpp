// The coin-fly of the player scene's HUD costs no allocation while coins are in the air.
#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/render/screen.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "services/util/CoinsManager.h"

TEST(CoinFlyPilot, PlayerSceneCoinsInTheAirAllocateNothingBetweenLandings) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runUntil(3.0);   // past the level's fade-in
    ASSERT_TRUE(CoinsManager::instance);
    CoinsManager& coins = *CoinsManager::instance;
    coins.AddCoins({engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0.0f}, 8, 103);
    world.runFrames(2);

    int quietFrames = 0;
    for (int frame = 0; frame < 120 && coins.Coins() < 8; ++frame) {
        const int landedBefore = coins.Coins();
        engine::test::AllocationScope scope;
        world.frame();
        if (coins.Coins() != landedBefore) continue;   // a landing writes its wallet line
        EXPECT_EQ(scope.count(), 0u) << "frame " << frame;
        ++quietFrames;
    }
    EXPECT_EQ(coins.Coins(), 8);
    EXPECT_GT(quietFrames, 20);   // flights last at least 0.5 s
}
