/*
 * Checks which weapon the ammunition tile feeds and what the HUD and the log show afterwards. The
 * fixture loads a scene, levels the magazine size and puts marker texts into the ammo display, so
 * that a push to the HUD can be told from none. The tests then put a weapon, or nothing, in the
 * hands, buy, and compare the rounds in reserve with a count taken before.
 */
#include "hud/AmmoComponentUI.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

// The test scene: the HUD, the player's weapons and the ammunition tile (quantity 3).
struct Shop {
    engine::test::World world;
    AmmoComponentUI* tile = nullptr;
    PlayerWeapons* weapons = nullptr;
    GamePlayUIController* hub = nullptr;

    Shop() {
        engine::Scenes::load("HudHubTest");
        world.runFrames(30);  // the start-up weapon switch is over
        tile = engine::findObject("AmmoTile")->find<AmmoComponentUI>();
        weapons = tile->playerWeaponsComponent.get();
        hub = GamePlayUIController::instance.get();
        // Every weapon with a magazine takes 30 rounds.
        for (const auto& w : weapons->weaponBehaviors)
            if (w->bulletsPerClip > 0) w->bulletsPerClip = 30;
        // An ammo push writes numbers, so a text that still reads this was not pushed to.
        hub->currentAmmoTxt->text = "untouched";
        hub->totalAmmoTxt->text = "untouched";
    }
    // The index is a place in weaponOrder and is not range-checked here; the first test asserts
    // that the place equals the held weapon's number.
    WeaponBehavior* slot(int index) const {
        return weapons->weaponOrder[static_cast<size_t>(index)]->find<WeaponBehavior>();
    }
};

constexpr int rifle = 1, defaultGun = 2, grenade = 3, launcher = 4, knife = 5;
// Not a place in weaponOrder: it must not reach slot(), where the cast to size_t would make it a
// huge index.
constexpr int none = -1;

TEST(AmmoComponentUI, MagazinesGoToTheHeldWeaponOrElseToTheDefaultWeapon) {
    struct Case {
        const char* name;
        int held;
        int target;
    };
    const Case cases[] = {
        {"a rifle in the hands", rifle, rifle},
        {"the default weapon in the hands", defaultGun, defaultGun},
        {"a throwable", grenade, defaultGun},
        {"a launcher", launcher, defaultGun},
        {"no magazines", knife, defaultGun},
        {"weapon number 7", noRefillWeaponNumber, defaultGun},
        {"weapon number 27", otherNoRefillWeaponNumber, defaultGun},
        {"nothing in the hands", none, defaultGun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shop for each row, so that rounds bought in one row do not count in the next.
        Shop shop;
        WeaponBehavior* held = c.held == none ? nullptr : shop.slot(c.held);
        if (held) {
            // A row named after a weapon number tests that number only if the slot really holds
            // it.
            ASSERT_EQ(held->weaponNumber, c.held);
        }
        shop.weapons->CurrentWeaponBehaviorComponent = held;
        WeaponBehavior* target = shop.slot(c.target);
        const int before = target->ammo;
        const int heldBefore = held ? held->ammo : 0;
        // Differs from the magazine size of 30, so "17" on the HUD shows that the loaded rounds
        // were pushed as they were and not refilled.
        target->bulletsLeft = 17;

        engine::LogCapture log;
        shop.tile->BuyItem();

        // 3 magazines of 30 rounds add 3 * 30 = 90 to the reserve.
        EXPECT_EQ(target->ammo, before + 90);
        // The HUD shows the weapon in the hands, so rounds bought for the default weapon must
        // leave both texts alone.
        if (held == target) {
            EXPECT_EQ(shop.hub->currentAmmoTxt->text, "17");
            EXPECT_EQ(shop.hub->totalAmmoTxt->text, "/" + std::to_string(before + 90));
        } else {
            EXPECT_EQ(shop.hub->currentAmmoTxt->text, "untouched");
            EXPECT_EQ(shop.hub->totalAmmoTxt->text, "untouched");
            if (held) {
                EXPECT_EQ(held->ammo, heldBefore);
            }
        }
        // The message counts magazines, +3, not the 90 rounds.
        EXPECT_EQ(shop.tile->messageTxt->text, "<color=white><size=70>+3</size></color> Mags Added");
        EXPECT_TRUE(log.contains("Item Bought Requested + Ammo"));
        EXPECT_FALSE(log.contains("no valid target"));
    }
}

TEST(AmmoComponentUI, WithoutAWeaponThatTakesMagazinesNothingChanges) {
    Shop shop;
    // No chosen gun: the default weapon is the one in the hands, a knife.
    MenueSelectionStats::Shared()->selectedGun = {};
    shop.weapons->CurrentWeaponBehaviorComponent = shop.slot(knife);
    // Summing over the weapons also catches rounds that went to some weapon other than the knife.
    int totalBefore = 0;
    for (const auto& w : shop.weapons->weaponBehaviors) totalBefore += w->ammo;

    engine::LogCapture log;
    shop.tile->BuyItem();

    int totalAfter = 0;
    for (const auto& w : shop.weapons->weaponBehaviors) totalAfter += w->ammo;
    EXPECT_EQ(totalAfter, totalBefore);
    EXPECT_TRUE(log.contains("AmmoComponentUI.BuyItem: no valid target weapon to add ammo to."));
    EXPECT_EQ(shop.hub->totalAmmoTxt->text, "untouched");
}

TEST(AmmoComponentUI, WithoutTheWeaponsComponentItLogsAndGrantsNothing) {
    Shop shop;
    // Kept in a local because the tile's reference is cleared below. The rifle in the hands could
    // take magazines, so the missing reference is what stops the purchase.
    PlayerWeapons* weapons = shop.weapons;
    const int before = shop.slot(rifle)->ammo;
    shop.tile->playerWeaponsComponent = nullptr;
    weapons->CurrentWeaponBehaviorComponent = shop.slot(rifle);
    engine::LogCapture log;
    shop.tile->BuyItem();
    EXPECT_TRUE(log.contains("AmmoComponentUI.BuyItem: playerWeaponsComponent is not set"));
    EXPECT_EQ(shop.slot(rifle)->ammo, before);
}

}  // namespace
