/*
 * Tests the star queries and ClaimStar() against a preference store that each case fills by hand
 * inside its own world. zombieSlayer() supplies the achievement, claimed() plants flags without
 * paying anything, and claimState() takes a snapshot of the keys so a test can compare the store
 * before and after a claim. The cases cover refusals, payouts, the rank counter, the menu's top
 * bar, the top of the integer range and flags with unexpected contents.
 */
#include "frontend/achievements/AchievementData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/menu/MainMenueController.h"

namespace {

using engine::Prefs;

// Targets 10, 50 and 100 on "kill_zombie": star 0 pays coins and XP, star 1 diamonds only.
AchievementData zombieSlayer() {
    AchievementData a;
    a.achievementName = "Zombie Slayer";
    a.trackingKey = "kill_zombie";
    // The numbers in each star are target, diamonds, coins and XP, in that order.
    a.stars = {{10, 0, 100, 50}, {50, 25, 0, 0}, {100, 10, 500, 200}};
    return a;
}

void claimed(int star) { Prefs::setInt("kill_zombie_STAR_" + std::to_string(star), 1); }

// The keys a claim may touch, with their values ("-" when absent).
std::vector<std::string> claimState() {
    std::vector<std::string> state;
    // The order matters: the payout test lists its expected values by position. Telling an absent
    // key from a stored 0 shows that a claim creates no key for a reward it does not pay.
    for (const char* key : {"Coins", "Diamonds", "XP", "PLAYER_RANK", "kill_zombie", "kill_zombie_STAR_0",
                            "kill_zombie_STAR_1", "kill_zombie_STAR_2"})
        state.push_back(Prefs::hasKey(key) ? std::to_string(Prefs::getInt(key)) : "-");
    return state;
}

}  // namespace

TEST(AchievementData, StarQueriesFollowTheCounterAndTheFlags) {
    struct Case {
        const char* name;
        int progress;
        std::vector<int> claimedStars;
        int highestClaimable, claimedCount, nextUnclaimed, nextTarget;
        bool completed;
    };
    // With a counter of 60 the stars at 10 and 50 are reached. Claiming star 0 leaves star 1 as
    // both the highest claimable and the next, with target 50. Claiming star 1 instead leaves star
    // 0 for both, so the next target falls back to 10.
    for (const Case& c : {Case{"fresh", 0, {}, -1, 0, 0, 10, false},
                          Case{"first star reached", 10, {}, 0, 0, 0, 10, false},
                          Case{"two reached", 60, {}, 1, 0, 0, 10, false},
                          Case{"first claimed, second reached", 60, {0}, 1, 1, 1, 50, false},
                          Case{"only the second claimed", 60, {1}, 0, 1, 0, 10, false},
                          Case{"all claimed", 100, {0, 1, 2}, -1, 3, -1, 100, true}}) {
        SCOPED_TRACE(c.name);
        // A new world per case starts with an empty store, so flags from one row do not leak into
        // the next.
        engine::test::World world;
        Prefs::setInt("kill_zombie", c.progress);
        for (int star : c.claimedStars) claimed(star);
        const AchievementData a = zombieSlayer();
        EXPECT_EQ(a.GetProgress(), c.progress);
        EXPECT_EQ(a.GetHighestClaimableStarIndex(), c.highestClaimable);
        EXPECT_EQ(a.GetClaimedStarCount(), c.claimedCount);
        EXPECT_EQ(a.GetNextUnclaimedStarIndex(), c.nextUnclaimed);
        EXPECT_EQ(a.GetNextTarget(), c.nextTarget);
        EXPECT_EQ(a.IsCompleted(), c.completed);
        EXPECT_FALSE(a.IsStarReached(-1));
        EXPECT_FALSE(a.IsStarReached(3));
        EXPECT_FALSE(a.IsStarClaimed(3));
    }
}

TEST(AchievementData, TheRankCountsInShownRankNumbers) {
    engine::test::World world;
    AchievementData rank;
    rank.trackingKey = "PLAYER_RANK";
    rank.stars = {{5, 0, 100, 50}, {10, 5, 250, 100}, {20, 10, 500, 200}};
    // Stored 3 is shown rank 4, one short of the first target of 5; stored 4 below reaches it.
    Prefs::setInt("PLAYER_RANK", 3);
    EXPECT_EQ(rank.GetHighestClaimableStarIndex(), -1);
    Prefs::setInt("PLAYER_RANK", 4);
    engine::LogCapture log;
    EXPECT_EQ(rank.GetProgress(), 5);
    // The log line carries the stored index, not the shown rank of 5.
    EXPECT_TRUE(log.contains("PLAYER_RANK===4"));
    EXPECT_EQ(rank.GetHighestClaimableStarIndex(), 0);
    Prefs::setInt("PLAYER_RANK", INT32_MAX);   // no wrap past the top
    EXPECT_EQ(rank.GetProgress(), INT32_MAX);
}

TEST(AchievementData, AnAchievementWithoutStarsIsCompleteAndClaimsNothing) {
    engine::test::World world;
    AchievementData a = zombieSlayer();
    // Needed because a default AchievementData starts with three stars, not none.
    a.stars.clear();
    // Well above the old targets, so the refusal below comes from the missing stars and not from a
    // low counter.
    Prefs::setInt("kill_zombie", 500);
    EXPECT_EQ(a.GetNextTarget(), 0);
    EXPECT_EQ(a.GetNextUnclaimedStarIndex(), -1);
    EXPECT_EQ(a.GetHighestClaimableStarIndex(), -1);
    EXPECT_EQ(a.GetClaimedStarCount(), 0);
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_FALSE(a.IsStarReached(0));
    EXPECT_EQ(a.ClaimStar(0), 0);
    EXPECT_FALSE(Prefs::hasKey("kill_zombie_STAR_0"));
}

TEST(AchievementData, RefusedClaimsChangeNothing) {
    struct Case { const char* name; int progress; std::vector<int> claimedStars; int star; };
    // 200 passes all three targets, so the first three rows fail for the index or the flag alone.
    // In the last row 49 is one short of star 1's target of 50.
    for (const Case& c : {Case{"below the stars", 200, {}, -1}, Case{"past the stars", 200, {}, 3},
                          Case{"already claimed", 200, {0}, 0}, Case{"not reached", 49, {}, 1}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Prefs::setInt("kill_zombie", c.progress);
        for (int star : c.claimedStars) claimed(star);
        AchievementData a = zombieSlayer();
        // Taken after the flags are planted, so any later difference comes from the claim itself.
        const std::vector<std::string> before = claimState();
        engine::LogCapture log;
        EXPECT_EQ(a.ClaimStar(c.star), 0);
        EXPECT_EQ(claimState(), before);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(AchievementData, AClaimPaysItsStarAndSaves) {
    struct Case {
        const char* name;
        int star;
        std::vector<std::string> after;   // as claimState()
        const char* line;
        int returned;
    };
    // Both rows start from 1000 coins, 300 XP and a counter of 60. Star 0 gives 1000 + 100 = 1100
    // coins and 300 + 50 = 350 XP and sets the first flag. Star 1 creates the diamonds key with
    // 25, leaves coins and XP alone and returns 0 although it paid.
    const Case cases[] = {
        {"coins and XP", 0, {"1100", "-", "350", "-", "60", "1", "-", "-"},
         "[Achievement] Claimed 'Zombie Slayer' Star 1 | +100 Coins, +0 Cash, +50 XP", 100},
        {"diamonds only, before the lower star", 1, {"1000", "25", "300", "-", "60", "-", "1", "-"},
         "[Achievement] Claimed 'Zombie Slayer' Star 2 | +0 Coins, +25 Cash, +0 XP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Prefs::setInt("kill_zombie", 60);
        Prefs::setInt("Coins", 1000);
        Prefs::setInt("XP", 300);   // above the first rank's target: the claim runs no rank-up
        AchievementData a = zombieSlayer();
        engine::LogCapture log;
        EXPECT_EQ(a.ClaimStar(c.star), c.returned);
        EXPECT_EQ(claimState(), c.after);
        // No change may be left waiting, which shows that the claim saved the store itself.
        EXPECT_EQ(Prefs::pendingChanges(), 0);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_FALSE(log.contains("Current Gold"));   // not the wallet's credit line
        EXPECT_TRUE(a.IsStarClaimed(c.star));
        EXPECT_EQ(a.ClaimStar(c.star), 0);   // once only
    }
}

TEST(AchievementData, AClaimRefreshesTheMenuTopBarOnlyForMoney) {
    engine::test::World world;
    auto menu = world.spawn<MainMenueController>("MainMenue");
    menu->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    auto coins = world.spawnObject("Coins")->add<engine::Text>().self();
    auto cash = world.spawnObject("Cash")->add<engine::Text>().self();
    menu->coinsTxt = coins;
    menu->cashTxt = cash;
    Prefs::setInt("kill_zombie", 100);

    AchievementData xpOnly = zombieSlayer();
    // Keeps the target of 100 but pays XP alone, so neither branch that refreshes the bar runs.
    xpOnly.stars[2] = {100, 0, 0, 200};
    xpOnly.ClaimStar(2);
    EXPECT_EQ(coins->text, "");   // nothing of the bar's changed
    EXPECT_EQ(Prefs::getInt("XP"), 200);

    // Shares its keys with xpOnly, so star 2 is already claimed for it too; stars 0 and 1 are
    // still free.
    AchievementData a = zombieSlayer();
    a.ClaimStar(0);
    EXPECT_EQ(coins->text, "100");
    a.ClaimStar(1);
    EXPECT_EQ(cash->text, "25");
}

TEST(AchievementData, CreditsStopAtTheTopOfTheRange) {
    engine::test::World world;
    Prefs::setInt("kill_zombie", 100);
    // Star 2 adds 500 coins, 10 diamonds and 200 XP, and each of these would overflow from the
    // values set here.
    Prefs::setInt("Coins", INT32_MAX - 10);
    Prefs::setInt("Diamonds", INT32_MAX);
    Prefs::setInt("XP", INT32_MAX - 1);
    AchievementData a = zombieSlayer();
    // The result is the star's full reward, even though only 10 coins fitted.
    EXPECT_EQ(a.ClaimStar(2), 500);
    EXPECT_EQ(Prefs::getInt("Coins"), INT32_MAX);
    EXPECT_EQ(Prefs::getInt("Diamonds"), INT32_MAX);
    EXPECT_EQ(Prefs::getInt("XP"), INT32_MAX);
}

TEST(AchievementData, OnlyAFlagOfOneCountsAsClaimed) {
    struct Case { const char* name; void (*store)(); };
    for (const Case& c : {Case{"a flag of 2", [] { Prefs::setInt("kill_zombie_STAR_0", 2); }},
                          Case{"a text flag", [] { Prefs::setString("kill_zombie_STAR_0", "1"); }},
                          Case{"a counter stored as text", [] { Prefs::setString("kill_zombie", "50"); }}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        // Set before store() runs, so the last row replaces this counter with text while the flag
        // rows keep it at 10.
        Prefs::setInt("kill_zombie", 10);
        c.store();
        AchievementData a = zombieSlayer();
        EXPECT_FALSE(a.IsStarClaimed(0));
        // Taken from what the store reads back, so the row with the text counter expects a payout
        // only if that text reads as 10 or more. The flag rows read 10 and expect 100 coins.
        const bool reached = Prefs::getInt("kill_zombie") >= 10;
        EXPECT_EQ(a.ClaimStar(0), reached ? 100 : 0);
        // A successful claim overwrites the odd flag with 1, and from then on the star counts as
        // claimed.
        EXPECT_EQ(a.IsStarClaimed(0), reached);
        EXPECT_FALSE(Prefs::hasKey("kill_zombie_STAR_1"));
    }
}
