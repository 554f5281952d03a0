#include "player/PlayerWeapons.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/core/templates.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/WeaponBehavior.h"

namespace {
// An inventory of: 0 empty hands, 1 pistol (M1911 asset, owned), 2 rifle (AK47 asset, not owned),
// 3 grenade (owned, throwable), 4 rifle without asset (owned, not cyclable). A bare player
// carries the walker whose lowered-weapon flag the switch reads.
struct Inventory {
    engine::test::World world;
    engine::Ref<PlayerWeapons> weapons;
    std::vector<engine::Ref<WeaponBehavior>> w;
    engine::Ref<FPSRigidBodyWalker> walker;

    explicit Inventory(bool start = true) {
        engine::Ref<engine::SceneObject> playerObj = world.spawnObject("Player");
        walker = playerObj->add<FPSRigidBodyWalker>();
        playerObj->add<FPSPlayer>();
        engine::Ref<engine::SceneObject> holder = world.spawnObject("Weapons");
        holder->setActive(false);
        weapons = holder->add<PlayerWeapons>();
        weapons->menueStats = MenueSelectionStats::Shared();
        weapons->DefaultSprite = "Default";
        weapons->WeaponIconPng = world.spawn<engine::Image>("WeaponIcon");
        struct WeaponSetup {
            const char* name;
            const char* asset;
            bool owned;
            int reserve;
            bool throwable;
            bool cyclable;
        };
        const WeaponSetup setups[] = {{"Hands", nullptr, true, 0, false, true},
                              {"Pistol", "M1911", true, 48, false, true},
                              {"Rifle", "AK47", false, 120, false, true},
                              {"Grenade", nullptr, true, 0, true, true},
                              {"Plain", nullptr, true, 60, false, false}};
        for (const WeaponSetup& s : setups) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create(s.name, *holder);
            auto& b = o->add<WeaponBehavior>();
            b.haveWeapon = s.owned;
            b.ammo = s.reserve;
            b.isThrowable = s.throwable;
            b.cycleSelect = s.cyclable;
            if (s.asset) b.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(s.asset);
            o->setActive(false);
            weapons->weaponOrder.push_back(o);
            w.push_back(b);
        }
        weapons->grenadeOrder.push_back(weapons->weaponOrder[3]);
        if (start) begin();
    }
    void begin() {
        weapons->object().setActive(true);
        world.runFrames(20);  // start and the first draw settle
    }
    void select(int index, bool streak = false) {
        weapons->startRoutine(weapons->SelectWeapon(index, false, false, streak));
        world.runFrames(30);
    }
};
}  // namespace

TEST(PlayerWeapons, StartDrawsTheMenuGunWithAFullUpgradedMagazine) {
    Inventory inv(false);
    MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("M1911");
    engine::Prefs::setInt("M1911UpdatedBulletsPerCLip", 2);
    engine::Prefs::setInt("M1911_StarLevel", 0);
    inv.begin();
    EXPECT_EQ(inv.weapons->currentWeapon, 1);
    EXPECT_EQ(inv.weapons->CurrentWeaponBehaviorComponent.get(), inv.w[1].get());
    EXPECT_EQ(inv.w[1]->bulletsPerClip, 10);
    EXPECT_EQ(inv.w[1]->bulletsLeft, 10);
    EXPECT_EQ(inv.w[1]->ammo, 48);  // reserve untouched
    EXPECT_EQ(inv.w[1]->defaultAmmo, 48);
    EXPECT_FALSE(inv.w[0]->haveWeapon);  // empty hands no longer owned
    EXPECT_TRUE(inv.weapons->weaponOrder[1]->activeSelf());
    EXPECT_FALSE(inv.weapons->weaponOrder[0]->activeSelf());
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "M1911Icon");
    for (size_t i = 0; i < inv.w.size(); ++i) EXPECT_EQ(inv.w[i]->weaponNumber, static_cast<int>(i));
}

TEST(PlayerWeapons, RefusedSwitchesLogTheirFourConditions) {
    struct Case {
        const char* name;
        int index;
        bool hidden, pulling;
        const char* line;
    };
    const Case cases[] = {
        {"not owned", 2, false, false, "True False False False"},
        {"not cyclable", 4, false, false, "False True False False"},
        {"hidden", 3, true, false, "False False True False"},
        {"pulling a grenade", 3, false, true, "False False False True"},
        {"outside the list", 99, false, false, "True True False False"},
        {"negative", -1, false, false, "True True False False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inventory inv;
        inv.walker->hideWeapon = c.hidden;
        inv.weapons->pullGrenadeState = c.pulling;
        if (c.hidden) inv.w[3]->ammo = 1;  // with grenades left the hidden flag stays
        engine::LogCapture log;
        inv.select(c.index);
        ASSERT_EQ(log.count(engine::LogLevel::Error), 1);
        for (const engine::LogLine& l : log.lines())
            if (l.level == engine::LogLevel::Error) {
                EXPECT_EQ(l.text, c.line);
            }
        EXPECT_EQ(inv.weapons->currentWeapon, 1);
    }
}

TEST(PlayerWeapons, SelectingTheHeldWeaponDoesNothingNotEvenTheSound) {
    Inventory inv;
    inv.world.runUntil(3.0);  // past the quiet start, where a switch sounds
    inv.weapons->changesnd = engine::Audio::clip("UiConfirm");
    auto* sound = inv.weapons->object().find<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    inv.w[1]->bulletsLeft = 3;
    engine::LogCapture log;
    inv.weapons->startRoutine(inv.weapons->SelectWeapon(1, false, false, false));
    EXPECT_FALSE(sound->isPlaying());
    inv.world.runFrames(30);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(inv.w[1]->bulletsLeft, 3);

    inv.weapons->startRoutine(inv.weapons->SelectWeapon(3, false, false, false));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(inv.weapons->switching);
    inv.world.runFrames(6);  // the 0.2 s dip after the start: still the pistol
    EXPECT_EQ(inv.weapons->currentWeapon, 1);
    inv.world.runFrames(30);
    EXPECT_EQ(inv.weapons->currentWeapon, 3);
    EXPECT_FALSE(inv.weapons->switching);
}

TEST(PlayerWeapons, StreakDrawKeepsTheStreakAndIcon) {
    Inventory inv;
    inv.w[4]->cycleSelect = true;
    GameUtils::currentSelectedStreak = inv.w[4];
    inv.weapons->WeaponIconPng->sprite = "StreakIcon";
    inv.select(4, true);
    EXPECT_EQ(inv.weapons->currentWeapon, 4);
    EXPECT_EQ(GameUtils::currentSelectedStreak.get(), inv.w[4].get());
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "StreakIcon");

    engine::LogCapture log;
    inv.select(1);
    EXPECT_FALSE(GameUtils::currentSelectedStreak);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "M1911Icon");
}

TEST(PlayerWeapons, IconFallsBackToTheDefaultAndSkipsThrowables) {
    Inventory inv;
    inv.w[1]->weaponAssetFile->WeaponSprite.clear();
    inv.select(0);
    inv.select(1);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "Default");
    inv.weapons->WeaponIconPng->sprite = "Kept";
    inv.w[3]->weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("AK47");
    inv.select(3);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "Kept");
}

TEST(PlayerWeapons, WeaponIndexByAssetFallsBackToTheSidearm) {
    Inventory inv;
    engine::LogCapture log;
    EXPECT_EQ(inv.weapons->GetSelectedWeaponIndex(engine::AssetRef<CustomGunsDetail>::load("AK47")), 2);
    EXPECT_EQ(log.lines().back().text, "Selected Weapon Index==2");
    inv.weapons->backupWeapon = 4;
    EXPECT_EQ(inv.weapons->GetSelectedWeaponIndex({}), 4);
    EXPECT_EQ(log.lines().back().text, "returning backup Weapon");

    MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("AK47");
    EXPECT_EQ(inv.weapons->GetDefaultWeapon(), inv.w[2].get());
    MenueSelectionStats::Shared()->selectedGun = {};
    EXPECT_EQ(inv.weapons->GetDefaultWeapon(), inv.weapons->CurrentWeaponBehaviorComponent.get());
}

TEST(PlayerWeapons, GrenadeStockFollowsTheStoredCount) {
    struct Case {
        int stored;
        int start;
    };
    for (const Case& c : {Case{-2, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.stored);
        Inventory inv(false);
        engine::Prefs::setInt("grenades", c.stored);
        inv.begin();
        EXPECT_EQ(inv.w[3]->ammo, c.start);
        EXPECT_EQ(inv.w[3]->bulletsLeft, 0);
        EXPECT_EQ(inv.weapons->defaultGrenadesQuantity, c.start);
    }
}

TEST(PlayerWeapons, AThrowLowersTheStoredCountNeverBelowZero) {
    Inventory inv;
    inv.w[3]->ammo = 1;  // one grenade in hand, none stored
    inv.weapons->CustomGrenadeThrow();
    EXPECT_EQ(engine::Prefs::getInt("grenades", -1), 0);
    EXPECT_TRUE(inv.weapons->pullGrenadeState);
    EXPECT_TRUE(inv.weapons->offhandThrowActive);
    EXPECT_EQ(inv.weapons->prevWepToGrenIndex, 1);
}

TEST(PlayerWeapons, GrenadeRefillAddsEverywhereAndHidesThePanel) {
    Inventory inv;
    engine::Ref<engine::SceneObject> panel = inv.world.spawnObject("NoGrenades");
    inv.weapons->noGrenadePanel = panel;
    engine::Prefs::setInt("grenades", 2);
    inv.weapons->UpgradeGrenadesQuantity(3);
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 5);
    EXPECT_EQ(inv.w[3]->ammo, 5);
    EXPECT_FALSE(panel->activeSelf());
    inv.weapons->UpgradeGrenadesQuantity(2147483647);  // saturates
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 2147483647);
}

TEST(PlayerWeapons, AmmoIsAddedToTheHeldWeaponAndRefilledToAFullReserve) {
    Inventory inv;
    inv.weapons->AddAmmo(12);
    EXPECT_EQ(inv.w[1]->ammo, 60);
    inv.w[1]->RefileAmmo();
    EXPECT_EQ(inv.w[1]->ammo, 48);  // back to the full reserve, also down from a larger one
}

TEST(PlayerWeapons, AmmoAndGrenadeChangesReachTheHud) {
    Inventory inv;
    ASSERT_TRUE(engine::create("HudHub"));
    inv.world.runFrames(1);
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    ASSERT_NE(hud, nullptr);
    inv.w[1]->bulletsLeft = 5;
    inv.weapons->AddAmmo(12);
    EXPECT_EQ(hud->currentAmmoTxt->text, "5");
    EXPECT_EQ(hud->totalAmmoTxt->text, "/60");
    // A refill shows the refilled weapon's numbers, held or not.
    inv.w[4]->bulletsLeft = 9;
    inv.w[4]->ammo = 0;
    inv.w[4]->RefileAmmo();
    EXPECT_EQ(hud->currentAmmoTxt->text, "9");
    EXPECT_EQ(hud->totalAmmoTxt->text, "/" + std::to_string(inv.w[4]->defaultAmmo));
    engine::Prefs::setInt("grenades", 1);
    inv.weapons->UpgradeGrenadesQuantity(2);
    EXPECT_EQ(hud->grenadesQuantityTxt->text, "3");
}
