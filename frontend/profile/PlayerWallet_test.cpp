#include "frontend/profile/PlayerWallet.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

TEST(PlayerWallet, CoinsLiveInTheStoreUnbounded) {
    engine::test::World world;
    auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    ASSERT_TRUE(wallet);
    EXPECT_EQ(wallet->GetCoins(), 0);
    EXPECT_FALSE(engine::Prefs::hasKey("Coins"));   // reading creates nothing

    engine::LogCapture log;
    wallet->AddCoins(0);
    EXPECT_TRUE(log.contains("Current Gold == 0  Added Gold==0"));
    wallet->AddCoins(30);
    wallet->AddCoins(-50);
    EXPECT_TRUE(log.contains("Current Gold == -20  Added Gold==-50"));
    EXPECT_EQ(engine::Prefs::getInt("Coins"), -20);

    engine::Prefs::setInt("Coins", 2147483000);   // written elsewhere; the asset caches nothing
    wallet->AddCoins(1000);
    EXPECT_EQ(wallet->GetCoins(), 2147483647);   // stops at the end of the range, no wrap
}
