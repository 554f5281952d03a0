/*
 * Drives the death panel's reward in a headless world, first by calling the grant directly and
 * then through a rewarded video whose outcome the test decides. The video tests swap the ads core
 * for one that keeps the reward callback, so asking, earning and granting become separate steps
 * with assertions between them. An earned reward is reported from another thread and reaches the
 * inventory only when a later frame runs. The last test follows the same path on the player scene,
 * up to the weapon switch at the reset.
 */
#include "services/ads/RewardedOnDeath.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_core_stand_in.h"

namespace {

using Gun = engine::AssetRef<CustomGunsDetail>;

// Holds the reward callback of the last rewarded show until the test says the user earned it;
// the SDK reports that on its own thread.
class DeathRewardAdsCore : public AdsCoreStandIn {
    ENGINE_COMPONENT(DeathRewardAdsCore, AdsCoreStandIn)

public:
    bool ready = true;
    int shows = 0;
    std::function<void()> held;

    void ShowRewarded(std::function<void()> callback) override {
        ++shows;
        // With no ad ready the callback is dropped, though the show is still counted, so a test
        // can tell a refused show from one that was never asked for.
        if (ready) held = std::move(callback);
    }
    // Joining means the report has been made when this returns, so whatever still has to happen
    // waits for the main thread's next frame. The thread gets its own copy of the callback.
    void EarnReward() {
        std::thread sdk([callback = held] { GrantOnMainThread(callback); });
        sdk.join();
    }
};

// The death panel beside an inventory of its own.
struct Panel {
    // Declared first, so the world outlives the references below it when the panel is torn down.
    engine::test::World world;
    engine::Ref<RewardedOnDeath> reward;
    engine::Ref<PlayerWeapons> inventory;

    Panel() {
        inventory = world.spawn<PlayerWeapons>("Weapons");
        reward = world.spawn<RewardedOnDeath>("RewardPanel");
        reward->weapons = {Gun::load("AK47"), Gun::load("M1911")};
        reward->PlayerWeaponsComponent = inventory;
        world.frame();
    }
};

TEST(RewardedOnDeath, WeaponRewardHandsTheOfferedWeaponToTheInventory) {
    Panel p;
    p.reward->weaponIndex = 1;
    p.reward->WeaponReward();
    EXPECT_EQ(p.inventory->rewardWeapon.get(), Gun::load("M1911").get());
    EXPECT_TRUE(p.inventory->doGiveRewardWeapon);
}

TEST(RewardedOnDeath, NothingToOfferOrNoInventoryGrantsNothing) {
    struct Case {
        const char* name;
        int index;
        bool emptyList, withInventory;
    };
    // Index 2 is the first one past the two-entry list. The first three cases stop at the offer
    // check, while the last passes it with index 0 and stops in Grant; each path logs exactly one
    // error.
    const Case cases[] = {
        {"index past the list", 2, false, true},
        {"negative index", -1, false, true},
        {"empty list", 0, true, true},
        {"no inventory", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.reward->weaponIndex = c.index;
        if (c.emptyList) p.reward->weapons.clear();
        if (!c.withInventory) p.reward->PlayerWeaponsComponent = nullptr;
        engine::LogCapture log;
        p.reward->WeaponReward();
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        // The inventory is read through the fixture's own reference, which still works in the case
        // that unlinks it from the panel.
        EXPECT_FALSE(p.inventory->doGiveRewardWeapon);
        EXPECT_FALSE(p.inventory->rewardWeapon.get());
    }
}

// The facade of the app services, with a core that holds rewarded shows.
struct VideoPanel : Panel {
    engine::Ref<DeathRewardAdsCore> core;

    // The frame has to come between creating the services and swapping the core, because the swap
    // needs a running facade and returns an empty reference without one.
    VideoPanel() {
        engine::create("AppServices");
        world.frame();
        core = standInForAdsCore<DeathRewardAdsCore>();
    }
};

TEST(RewardedOnDeath, OnlyAnEarnedVideoRewardGrantsTheWeaponOfferedAtTheShow) {
    VideoPanel p;
    int slotRuns = 0;
    AdsHandler::OnRewardedAdCompleteEvent.add([&] { ++slotRuns; });
    p.reward->weaponIndex = 1;
    p.reward->WatchVideoForWeapon();
    ASSERT_EQ(p.core->shows, 1);
    // The callback already holds its copy of entry 1, so moving the index to 0 must not turn the
    // M1911 into the AK47.
    p.reward->weaponIndex = 0;   // the panel shows another weapon while the video plays
    p.world.runFrames(3);
    EXPECT_FALSE(p.inventory->doGiveRewardWeapon) << "asking for the video grants nothing";

    p.core->EarnReward();
    EXPECT_FALSE(p.inventory->doGiveRewardWeapon) << "not on the SDK's thread";
    p.world.frame();
    EXPECT_TRUE(p.inventory->doGiveRewardWeapon);
    EXPECT_EQ(p.inventory->rewardWeapon.get(), Gun::load("M1911").get());
    EXPECT_EQ(slotRuns, 0) << "the menu's completion slot is left alone";
}

TEST(RewardedOnDeath, NoVideoNoRewardAndAGonePanelGrantsNothing) {
    {
        VideoPanel p;
        p.core->ready = false;
        p.reward->WatchVideoForWeapon();
        p.world.runFrames(3);
        EXPECT_FALSE(p.inventory->doGiveRewardWeapon);
    }
    {
        VideoPanel p;
        p.reward->WatchVideoForWeapon();
        // The frame completes the destruction before the reward arrives, so the held callback
        // outlives its panel and must find nothing to grant to.
        engine::destroy(p.reward->object());
        p.world.frame();
        p.core->EarnReward();
        p.world.runFrames(2);
        EXPECT_FALSE(p.inventory->doGiveRewardWeapon);
    }
    {
        Panel p;   // no facade in the scene
        engine::LogCapture log;
        p.reward->WatchVideoForWeapon();
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        EXPECT_FALSE(p.inventory->doGiveRewardWeapon);
    }
}

// The whole road on the player scene: the earned video equips the sidearm at the next reset.
TEST(RewardedOnDeath, ThePlayersResetEquipsTheRewardedWeapon) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(40);  // past the inventory's primary draw at 0.5 s
    ASSERT_TRUE(FPSPlayer::instance);
    FPSPlayer& player = *FPSPlayer::instance;
    engine::Ref<RewardedOnDeath> reward = world.spawn<RewardedOnDeath>("RewardPanel");
    reward->weapons = {Gun::load("M1911")};
    reward->PlayerWeaponsComponent = player.PlayerWeaponsComponent;
    engine::create("AppServices");
    world.frame();
    engine::Ref<DeathRewardAdsCore> core = standInForAdsCore<DeathRewardAdsCore>();

    player.ApplyDamage(500, nullptr, false);
    world.runUntil(engine::unscaledTime() + 1.0);
    // Slot 0 before the reward makes the later change to slot 1 evidence of the grant.
    EXPECT_EQ(player.PlayerWeaponsComponent->currentWeapon, 0);
    reward->WatchVideoForWeapon();
    core->EarnReward();
    world.runUntil(engine::unscaledTime() + 2.5);
    player.DelayedReset();
    world.runUntil(engine::unscaledTime() + 1.5);
    EXPECT_EQ(player.PlayerWeaponsComponent->currentWeapon, 1);   // the sidearm carries that asset
    // The reset clears the request, so one earned video equips the weapon once.
    EXPECT_FALSE(player.PlayerWeaponsComponent->doGiveRewardWeapon);
}

}  // namespace
