// The shipped profile assets: what the game reads from them is set, and nothing a designers' tool
// would act on is left switched on.
#include <gtest/gtest.h>

#include "engine/data/assets.h"
#include "engine/testing/world.h"
#include "frontend/profile/PlayerWallet.h"

TEST(ShippedProfile, WalletKeepsTheDesignerSwitchesOffAndSetsTheRewards) {
    engine::test::World world;
    auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    ASSERT_TRUE(wallet);
    EXPECT_FALSE(wallet->addInWallet);
    EXPECT_FALSE(wallet->refreshWallet);
    EXPECT_EQ(wallet->headShotReward, 30);
    EXPECT_EQ(wallet->killReward, 20);
}
