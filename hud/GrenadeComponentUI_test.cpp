/*
 * Buys grenades through the tile of a loaded scene and checks the weapon's count, the HUD text,
 * the message, the log and the stored count. GrenadeShop loads the scene and picks up the tile and
 * the weapons it refers to, and each case builds a new one.
 */
#include "hud/GrenadeComponentUI.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

struct GrenadeShop {
    engine::test::World world;
    GrenadeComponentUI* tile = nullptr;
    PlayerWeapons* weapons = nullptr;

    GrenadeShop() {
        // Differs from the counts expected on the weapon, so a purchase that wrote to the store
        // would show: it must still read 4 afterwards.
        engine::Prefs::setInt("grenades", 4);
        engine::Scenes::load("HudHubTest");
        world.runFrames(30);
        tile = engine::findObject("GrenadeTile")->find<GrenadeComponentUI>();
        weapons = tile->playerWeaponsComponent.get();
    }
};

TEST(GrenadeComponentUI, AddsGrenadesForTheMatchOnly) {
    GrenadeShop shop;
    WeaponBehavior* grenadeGun = shop.weapons->GrenadeWeaponBehaviorComponent.get();
    ASSERT_NE(grenadeGun, nullptr);
    // 2 held plus the tile's 3 gives the 5 expected below.
    grenadeGun->ammo = 2;
    engine::LogCapture log;
    shop.tile->BuyItem();
    EXPECT_EQ(grenadeGun->ammo, 5);
    EXPECT_EQ(GamePlayUIController::instance->grenadesQuantityTxt->text, "5");
    EXPECT_EQ(shop.tile->messageTxt->text, "<color=white><size=70>+3</size></color> Grenade Added");
    EXPECT_TRUE(log.contains("Item Bought Requested + Grenades"));
    EXPECT_EQ(engine::Prefs::getInt("grenades", 0), 4);
}

TEST(GrenadeComponentUI, MissingWeaponsOrGrenadeWeaponGrantsNothing) {
    struct Case {
        const char* name;
        bool dropWeaponsComponent;
        const char* line;
    };
    const Case cases[] = {
        {"no weapons component", true, "GrenadeComponentUI.BuyItem: playerWeaponsComponent is not set"},
        {"no grenade weapon", false, "GrenadeComponentUI.BuyItem: the player has no grenade weapon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrenadeShop shop;
        // Fetched before a reference is cut, because the second case clears the very one it is
        // read from.
        WeaponBehavior* grenadeGun = shop.weapons->GrenadeWeaponBehaviorComponent.get();
        grenadeGun->ammo = 2;
        // A text no purchase would write, so finding it again proves that the HUD was not updated.
        GamePlayUIController::instance->grenadesQuantityTxt->text = "untouched";
        if (c.dropWeaponsComponent) shop.tile->playerWeaponsComponent = nullptr;
        else shop.weapons->GrenadeWeaponBehaviorComponent = nullptr;
        engine::LogCapture log;
        shop.tile->BuyItem();
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(grenadeGun->ammo, 2);
        EXPECT_EQ(GamePlayUIController::instance->grenadesQuantityTxt->text, "untouched");
    }
}

}  // namespace
