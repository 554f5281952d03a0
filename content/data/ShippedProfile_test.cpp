// The shipped profile assets: what the game reads from them is set, and nothing a designers' tool
// would act on is left switched on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/testing/world.h"
#include "frontend/achievements/AchievementData.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"

// The rewards are pinned to exact values, so retuning them in the asset means changing this test
// as well.
TEST(ShippedProfile, WalletKeepsTheDesignerSwitchesOffAndSetsTheRewards) {
    engine::test::World world;
    auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    ASSERT_TRUE(wallet);
    EXPECT_FALSE(wallet->addInWallet);
    EXPECT_FALSE(wallet->refreshWallet);
    EXPECT_EQ(wallet->headShotReward, 30);
    EXPECT_EQ(wallet->killReward, 20);
}

TEST(ShippedProfile, RankTableHasFiftyRowsOfGrowingTargets) {
    engine::test::World world;
    auto ranks = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    ASSERT_TRUE(ranks);
    // Has to hold before the loop, which reads rows 0 to 49 by index; any other count ends the
    // test here.
    ASSERT_EQ(ranks->GetTotalRanksLimit(), 50);
    // Starting from 0 makes the first target at least 1. The comparison is strict, so two
    // neighbouring rows with the same target fail at the second one.
    int previous = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        const RankProfileInfo row = ranks->GetRankProfileInfo(i);
        EXPECT_GT(row.targetXp, previous);
        EXPECT_FALSE(row.rankName.empty());
        EXPECT_FALSE(row.rankSprite.empty());
        previous = row.targetXp;
    }
    // Pinning both ends catches a table that still grows but whose rows have been shifted or
    // renamed there.
    EXPECT_EQ(ranks->GetRankProfileInfo(0).rankName, "Recruit I");
    EXPECT_EQ(ranks->GetRankProfileInfo(49).rankName, "Marshal V");
}

TEST(ShippedProfile, EveryAchievementHasThreeGrowingStarsOnATrackedCounter) {
    engine::test::World world;
    // Built from the tracker's own constants, so a misspelt trackingKey in an asset is not found
    // below. A counter new to the tracker has to be added here before an achievement can use it.
    const std::set<std::string> counters = {
        AchievementTracker::ZOMBIE_KILLS, AchievementTracker::ZOMBIE_HEADSHOT_KILLS, AchievementTracker::ENEMY_KILLS,
        AchievementTracker::ENEMY_HEADSHOT_KILLS, AchievementTracker::ZOMBIE_BOSS_KILLED, AchievementTracker::TDM_KILLS,
        AchievementTracker::FFA_KILLS, AchievementTracker::BR_KILLS, AchievementTracker::BR_WINS,
        AchievementTracker::TDM_WINS, AchievementTracker::MISSIONS, AchievementTracker::CAR_DRIVEN_BR,
        AchievementTracker::GUNS_UNLOCKED, AchievementTracker::SKINS_UNLOCKED, AchievementTracker::PLAYER_RANK,
        AchievementTracker::EPISODES, AchievementTracker::VICTORIES, AchievementTracker::MVP,
        AchievementTracker::STREAKS, AchievementTracker::GRENADE_KILLS, AchievementTracker::TOTAL_KILLS,
        AchievementTracker::HEADSHOTS};
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(engine::Content::root() + "/data/AchievementData"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so the names are sorted before they are compared with the
    // alphabetical list.
    std::sort(names.begin(), names.end());
    // The list is exact: adding, removing or renaming an achievement asset needs a change here.
    EXPECT_EQ(names, (std::vector<std::string>{"EnemyHeadshots", "EnemyKills", "Missions", "RankUp", "ZombieKills"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto achievement = engine::AssetRef<AchievementData>::load(name);
        ASSERT_TRUE(achievement);
        EXPECT_TRUE(counters.contains(achievement->trackingKey)) << achievement->trackingKey;
        EXPECT_FALSE(achievement->achievementName.empty());
        // An assertion leaves the whole test, so achievements later in the list are not checked
        // once this one fails.
        ASSERT_EQ(achievement->stars.size(), 3u);
        // Restarts for each achievement. Targets of 10, 10 and 50 would fail at the second star,
        // and a first target of 0 at the first.
        int previous = 0;
        for (const StarInfo& star : achievement->stars) {
            EXPECT_GT(star.targetValue, previous);
            previous = star.targetValue;
        }
    }
}
