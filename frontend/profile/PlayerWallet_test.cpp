/*
 * Drives the wallet through its methods and checks the result directly in the preference store,
 * since the asset keeps no balance. The cases cover first reads, adds and debits, both ends of the
 * 32-bit range, values of another type, and the rule that nothing is saved. A world is made for
 * each test or case, because many checks depend on which wallet keys exist.
 */
#include "frontend/profile/PlayerWallet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
    // Adding nothing is still logged, with the balance of a key that did not exist before.
    EXPECT_TRUE(log.contains("Current Gold == 0  Added Gold==0"));
    wallet->AddCoins(30);
    wallet->AddCoins(-50);
    // 0 + 30 - 50 = -20: a negative amount may take the balance below zero.
    EXPECT_TRUE(log.contains("Current Gold == -20  Added Gold==-50"));
    EXPECT_EQ(engine::Prefs::getInt("Coins"), -20);

    engine::Prefs::setInt("Coins", 2147483000);   // written elsewhere; the asset caches nothing
    // The plain sum would be 2147484000, which is 353 above the largest int.
    wallet->AddCoins(1000);
    EXPECT_EQ(wallet->GetCoins(), 2147483647);   // stops at the end of the range, no wrap
}

namespace {

using engine::Prefs;

// The order matters to the comparisons with storedWalletKeys, which lists its findings in this
// order.
const char* const walletKeys[] = {"Coins", "Diamonds", "medics", "grenades", "gunnerstreak", "launcherstreak"};

// The keys of the wallet that hold something, in the order above.
std::vector<std::string> storedWalletKeys() {
    std::vector<std::string> keys;
    for (const char* key : walletKeys)
        if (Prefs::hasKey(key)) keys.push_back(key);
    return keys;
}

// Pairs a key with its getter and adder, so the four consumables run through the same checks and a
// getter wired to the wrong key is caught.
struct Counter {
    const char* key;
    int (PlayerWallet::*get)() const;
    void (PlayerWallet::*add)(int);
};
const Counter counters[] = {{"medics", &PlayerWallet::GetMedics, &PlayerWallet::AddMedics},
                            {"grenades", &PlayerWallet::GetGrenades, &PlayerWallet::AddGrenades},
                            {"gunnerstreak", &PlayerWallet::GetGunnerStreak, &PlayerWallet::AddGunnerStreak},
                            {"launcherstreak", &PlayerWallet::GetLauncherStreak, &PlayerWallet::AddLauncherStreak}};

}  // namespace

TEST(PlayerWallet, FreshInstallBalancesReadZeroWithoutKeys) {
    engine::test::World world;
    auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    ASSERT_TRUE(wallet);
    EXPECT_EQ(wallet->GetCoins(), 0);
    EXPECT_EQ(wallet->GetDiamonds(), 0);
    EXPECT_EQ(storedWalletKeys(), std::vector<std::string>{});

    wallet->AddCoins(0);   // rewrites the unchanged balance
    EXPECT_EQ(storedWalletKeys(), std::vector<std::string>{"Coins"});
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::getInt("Coins", -1), 0);
}

TEST(PlayerWallet, CountersStartAtTwoWhenReadButAddFromZero) {
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.key);
        {
            engine::test::World world;
            PlayerWallet wallet;
            EXPECT_EQ((wallet.*c.get)(), 2);
            // Exactly one key: reading one counter must not create the stock of the others.
            EXPECT_EQ(storedWalletKeys(), std::vector<std::string>{c.key});   // created with 2
            EXPECT_EQ(Prefs::getInt(c.key), 2);
            (wallet.*c.add)(3);
            // The add builds on the 2 stored by the read: 2 + 3 = 5.
            EXPECT_EQ((wallet.*c.get)(), 5);
        }
        {
            engine::test::World world;
            PlayerWallet wallet;
            (wallet.*c.add)(3);   // the starting stock belongs to reads only
            // A new world without a read first, so the add counts from 0 and gives 3.
            EXPECT_EQ(Prefs::getInt(c.key), 3);
            Prefs::setInt(c.key, -4);   // lowered below 0 by match code: read and added as stored
            // A stored value below 0 is still a stored value, so the getter must not replace it
            // with 2.
            EXPECT_EQ((wallet.*c.get)(), -4);
            (wallet.*c.add)(1);
            EXPECT_EQ(Prefs::getInt(c.key), -3);
        }
    }
}

TEST(PlayerWallet, DebitsIgnoreTheBalanceAndOnlyAddCoinsLogs) {
    engine::test::World world;
    auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    Prefs::setInt("Coins", 300);
    Prefs::setInt("Diamonds", 10);
    engine::LogCapture log;
    wallet->BuyItemFromCoins(500);
    wallet->BuyItemFromDiamonds(4);
    wallet->AddCash(20);
    // 300 - 500 = -200: the debit goes through although the coins do not cover it.
    EXPECT_EQ(wallet->GetCoins(), -200);
    // 10 - 4 + 20 = 26.
    EXPECT_EQ(wallet->GetDiamonds(), 26);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PlayerWallet, EveryCopyAndDirectReaderSeesOneValue) {
    engine::test::World world;
    auto first = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    // Loaded under the same name as the first, so each change made through one must show through
    // the other.
    auto second = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    first->AddCash(5);
    first->AddCoins(40);
    EXPECT_EQ(second->GetDiamonds(), 5);
    EXPECT_EQ(second->GetCoins(), 40);
    EXPECT_EQ(Prefs::getInt("Diamonds"), 5);
    Prefs::setInt("medics", 7);   // a match used and rewarded kits directly
    EXPECT_EQ(first->GetMedics(), 7);
    second->AddMedics(1);
    EXPECT_EQ(first->GetMedics(), 8);
}

TEST(PlayerWallet, NoOperationSavesTheStore) {
    engine::test::World world;
    PlayerWallet wallet;
    // The order matters: every counter is read before it is added to. The first read writes the
    // starting 2 and so counts as a change; after an add the key would exist and the read would
    // change nothing.
    const std::function<void()> operations[] = {
        [&] { wallet.AddCoins(1); },          [&] { wallet.AddCash(1); },
        [&] { wallet.BuyItemFromCoins(1); },  [&] { wallet.BuyItemFromDiamonds(1); },
        [&] { wallet.GetMedics(); },          [&] { wallet.GetGrenades(); },
        [&] { wallet.GetGunnerStreak(); },    [&] { wallet.GetLauncherStreak(); },
        [&] { wallet.AddMedics(1); },         [&] { wallet.AddGrenades(1); },
        [&] { wallet.AddGunnerStreak(1); },   [&] { wallet.AddLauncherStreak(1); },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        // Empties the list of pending changes, so the single one found afterwards belongs to this
        // operation and shows that it did not save.
        ASSERT_TRUE(Prefs::save());
        operations[i]();
        EXPECT_EQ(Prefs::pendingChanges(), 1);
    }
}

TEST(PlayerWallet, AddsAndDebitsStopAtTheEndsOfTheRange) {
    struct Case {
        const char* name;
        const char* key;
        int stored;
        std::function<void(PlayerWallet&)> change;
        int expect;
    };
    // Most cases pass one end of the range and must stop there. The lowest price is the exception:
    // -5 + 2147483648 = 2147483643 still fits, so it must come out exactly, which fails if the
    // price is negated as an int.
    const Case cases[] = {
        {"cash past the top", "Diamonds", INT32_MAX, [](PlayerWallet& w) { w.AddCash(1); }, INT32_MAX},
        {"diamond debit past the bottom", "Diamonds", -2147483646, [](PlayerWallet& w) { w.BuyItemFromDiamonds(5); },
         INT32_MIN},
        {"medics past the top", "medics", 5, [](PlayerWallet& w) { w.AddMedics(INT32_MAX); }, INT32_MAX},
        {"negative price past the top", "Coins", 2147483640, [](PlayerWallet& w) { w.BuyItemFromCoins(-10); },
         INT32_MAX},
        {"the lowest price is taken exactly", "Coins", -5, [](PlayerWallet& w) { w.BuyItemFromCoins(INT32_MIN); },
         2147483643},
        {"grenades past the bottom", "grenades", -1, [](PlayerWallet& w) { w.AddGrenades(INT32_MIN); }, INT32_MIN},
        {"streak uses past the top", "gunnerstreak", 2, [](PlayerWallet& w) { w.AddGunnerStreak(INT32_MAX); },
         INT32_MAX},
        {"launcher uses past the bottom", "launcherstreak", INT32_MIN,
         [](PlayerWallet& w) { w.AddLauncherStreak(-1); }, INT32_MIN},
        {"coins past the bottom", "Coins", INT32_MIN + 3, [](PlayerWallet& w) { w.AddCoins(-4); }, INT32_MIN},
        {"within the range nothing changes", "Coins", 100, [](PlayerWallet& w) { w.BuyItemFromCoins(30); }, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        PlayerWallet wallet;
        Prefs::setInt(c.key, c.stored);
        c.change(wallet);
        EXPECT_EQ(Prefs::getInt(c.key), c.expect);
        // The change must land on the seeded key and create no other.
        EXPECT_EQ(storedWalletKeys().size(), 1u);
    }
}

TEST(PlayerWallet, ValuesOfAnotherTypeCountAsAbsent) {
    {
        engine::test::World world;
        PlayerWallet wallet;
        Prefs::setString("Coins", "abc");
        EXPECT_EQ(wallet.GetCoins(), 0);
        // The text counts as 0, so the sum is 5 and the key changes its type.
        wallet.AddCoins(5);
        EXPECT_EQ(Prefs::getInt("Coins", -1), 5);   // a whole number now
        EXPECT_EQ(storedWalletKeys(), std::vector<std::string>{"Coins"});
    }
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.key);
        engine::test::World world;
        PlayerWallet wallet;
        Prefs::setFloat(c.key, 1.5f);
        // 1.5 is not rounded to a whole number; the key counts as unset and gets the starting
        // stock.
        EXPECT_EQ((wallet.*c.get)(), 2);
        EXPECT_EQ(Prefs::getInt(c.key, -1), 2);
        Prefs::setString(c.key, "9");
        (wallet.*c.add)(4);
        // The text "9" is not read as a number: the add starts from 0 and gives 4, not 13.
        EXPECT_EQ(Prefs::getInt(c.key, -1), 4);
        EXPECT_EQ(storedWalletKeys(), std::vector<std::string>{c.key});
    }
}
