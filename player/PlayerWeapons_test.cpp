/*
 * Drives the inventory through scripted scenes in a simulated world and checks what it leaves
 * behind: the held index, active objects, stored counts, HUD texts and log lines. Two fixtures
 * build the scene. One is a bare player with five hand-made weapons; the other extends the shared
 * rig, which adds input, camera, sights and HUD. A test changes weapons, stored values or the menu
 * gun first, then begins, because the start reads them; after that it calls a method or presses an
 * input flag and runs frames until the delays have passed. Stored values and the menu selection
 * are shared state, so a test that depends on them sets them itself.
 */
#include "player/PlayerWeapons.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/core/templates.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/testing/WeaponRig.h"
#include "player/WeaponBehavior.h"

namespace {
// An inventory of: 0 empty hands, 1 pistol (M1911 asset, owned), 2 rifle (AK47 asset, not owned),
// 3 grenade (owned, throwable), 4 rifle without asset (owned, not cyclable). A bare player
// carries the walker whose lowered-weapon flag the switch reads.
struct Inventory {
    // Declared first and therefore destroyed last, so the references below are released while the
    // world still exists.
    engine::test::World world;
    engine::Ref<PlayerWeapons> weapons;
    // Runs parallel to `weaponOrder`: w[i] is the behaviour on the object at index i, so both must
    // be filled in the same order.
    std::vector<engine::Ref<WeaponBehavior>> w;
    engine::Ref<FPSRigidBodyWalker> walker;

    // Pass false to set stored values or the menu gun before the inventory starts, then call
    // begin(). Values set after the start miss the first draw.
    explicit Inventory(bool start = true) {
        engine::Ref<engine::SceneObject> playerObj = world.spawnObject("Player");
        walker = playerObj->add<FPSRigidBodyWalker>();
        playerObj->add<FPSPlayer>();
        engine::Ref<engine::SceneObject> holder = world.spawnObject("Weapons");
        // The holder stays inactive while its lists are filled; activating it in begin() is what
        // lets the component start, with the whole inventory in place.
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
        // The row order is the weapon index the tests use, so a row inserted in the middle shifts
        // the indices in the tests of this fixture.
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
            // Rows without an asset keep an empty reference, so a search by gun asset has nothing
            // to match there.
            if (s.asset) b.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(s.asset);
            o->setActive(false);
            weapons->weaponOrder.push_back(o);
            w.push_back(b);
        }
        // The same object stands in both lists: grenade 0 is weapon 3, not a second copy, and its
        // stock is read through w[3].
        weapons->grenadeOrder.push_back(weapons->weaponOrder[3]);
        if (start) begin();
    }
    void begin() {
        weapons->object().setActive(true);
        world.runFrames(40);  // start, the first draw and the primary draw at 0.5 s settle
    }
    // Starts the switch and runs long enough for the dip and the draw. It does not check the
    // outcome: after a refusal the old weapon is simply still held, so callers compare
    // `currentWeapon` themselves.
    void select(int index, bool streak = false) {
        weapons->startRoutine(weapons->SelectWeapon(index, false, false, streak));
        world.runFrames(30);
    }
};
}  // namespace

TEST(PlayerWeapons, StartDrawsTheMenuGunWithAFullUpgradedMagazine) {
    Inventory inv(false);
    // The menu gun and its upgrade are stored before begin(), because the draw during the start
    // already applies them.
    MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("M1911");
    engine::Prefs::setInt("M1911UpdatedBulletsPerCLip", 2);
    engine::Prefs::setInt("M1911_StarLevel", 0);
    inv.begin();
    EXPECT_EQ(inv.weapons->currentWeapon, 1);
    EXPECT_EQ(inv.weapons->CurrentWeaponBehaviorComponent.get(), inv.w[1].get());
    EXPECT_EQ(inv.w[1]->bulletsPerClip, 10);
    // The magazine is full at the upgraded size while the reserve below still reads 48, so the
    // rounds of the first fill are not taken from the reserve.
    EXPECT_EQ(inv.w[1]->bulletsLeft, 10);
    EXPECT_EQ(inv.w[1]->ammo, 48);  // reserve untouched
    EXPECT_EQ(inv.w[1]->defaultAmmo, 48);
    EXPECT_FALSE(inv.w[0]->haveWeapon);  // empty hands no longer owned
    EXPECT_TRUE(inv.weapons->weaponOrder[1]->activeSelf());
    EXPECT_FALSE(inv.weapons->weaponOrder[0]->activeSelf());
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "M1911Icon");
    // After the start a weapon's number equals its index in `weaponOrder`, which lets code holding
    // a behaviour get back to its slot.
    for (size_t i = 0; i < inv.w.size(); ++i) EXPECT_EQ(inv.w[i]->weaponNumber, static_cast<int>(i));
}

// A refusal logs one error line of four words, in this order: not owned, not cycle-selectable,
// weapon hidden, grenade being pulled. An index without a weapon fails the first two together,
// hence "True True False False" for both 99 and -1.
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
        // A fresh inventory per case keeps the hidden and pulling flags of one row from refusing
        // the switch of the next.
        Inventory inv;
        inv.walker->hideWeapon = c.hidden;
        inv.weapons->pullGrenadeState = c.pulling;
        if (c.hidden) inv.w[3]->ammo = 1;  // with grenades left the hidden flag stays
        // Capturing begins after the start has settled, so the count of one covers just the switch
        // under test.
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
    engine::AudioSource* sound = inv.weapons->aSource.get();
    ASSERT_NE(sound, nullptr);
    // A partly used magazine serves as a marker: if the call went through a draw or a refill, 3
    // would not be certain to survive.
    inv.w[1]->bulletsLeft = 3;
    engine::LogCapture log;
    inv.weapons->startRoutine(inv.weapons->SelectWeapon(1, false, false, false));
    // Starting a routine runs it at once up to its first wait, so the sound can be checked before
    // a frame passes. The switch to index 3 below shows the opposite result at the same point.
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
    // Index 4 is set up as not cycle-selectable, which would refuse this switch as well; the flag
    // is raised so that the streak draw goes through.
    inv.w[4]->cycleSelect = true;
    GameUtils::currentSelectedStreak = inv.w[4];
    inv.weapons->WeaponIconPng->sprite = "StreakIcon";
    inv.select(4, true);
    EXPECT_EQ(inv.weapons->currentWeapon, 4);
    EXPECT_EQ(GameUtils::currentSelectedStreak.get(), inv.w[4].get());
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "StreakIcon");

    engine::LogCapture log;
    // An ordinary switch clears the global streak and puts the gun's icon back; the streak draw
    // above left both alone.
    inv.select(1);
    EXPECT_FALSE(GameUtils::currentSelectedStreak);
    // This error line comes from a switch that succeeds, as the new icon shows. An error in the
    // log is therefore no proof of a refusal; the four True/False words are.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "M1911Icon");
}

TEST(PlayerWeapons, IconFallsBackToTheDefaultAndSkipsThrowables) {
    Inventory inv;
    inv.w[1]->weaponAssetFile->WeaponSprite.clear();
    // The empty hands come first because the pistol is already held, and selecting the held weapon
    // does nothing, so its icon would not be set again.
    inv.select(0);
    inv.select(1);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "Default");
    inv.weapons->WeaponIconPng->sprite = "Kept";
    // The grenade gets a gun asset so that a missing asset cannot be the reason the icon stays;
    // what keeps "Kept" in place is the throwable flag.
    inv.w[3]->weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load("AK47");
    inv.select(3);
    EXPECT_EQ(inv.weapons->WeaponIconPng->sprite, "Kept");
}

TEST(PlayerWeapons, WeaponIndexByAssetFallsBackToTheSidearm) {
    Inventory inv;
    engine::LogCapture log;
    EXPECT_EQ(inv.weapons->GetSelectedWeaponIndex(engine::AssetRef<CustomGunsDetail>::load("AK47")), 2);
    EXPECT_EQ(log.lines().back().text, "Selected Weapon Index==2");
    // Moved away from 1, which is both the default value and the held weapon, so that a result of
    // 4 can come from nowhere but this field.
    inv.weapons->backupWeapon = 4;
    EXPECT_EQ(inv.weapons->GetSelectedWeaponIndex({}), 4);
    EXPECT_EQ(log.lines().back().text, "returning backup Weapon");

    // The default weapon is looked up by the menu gun's asset and may differ from the one in the
    // hands. With no menu gun selected, the held weapon is the answer.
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
    // A stored count below zero starts as 0, so -2 gives no grenades, while 3 is taken over as it
    // is.
    for (const Case& c : {Case{-2, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.stored);
        Inventory inv(false);
        engine::Prefs::setInt("grenades", c.stored);
        inv.begin();
        EXPECT_EQ(inv.w[3]->ammo, c.start);
        // The stock sits in the reserve, not in the magazine: with 3 stored, `ammo` is 3 and
        // `bulletsLeft` stays 0.
        EXPECT_EQ(inv.w[3]->bulletsLeft, 0);
        EXPECT_EQ(inv.weapons->defaultGrenadesQuantity, c.start);
    }
}

TEST(PlayerWeapons, AThrowLowersTheStoredCountNeverBelowZero) {
    Inventory inv;
    inv.w[3]->ammo = 1;  // one grenade in hand, none stored
    inv.weapons->CustomGrenadeThrow();
    // The default of -1 tells a written 0 from a missing entry. The throw takes one from a stored
    // count of 0 and must store 0 rather than -1.
    EXPECT_EQ(engine::Prefs::getInt("grenades", -1), 0);
    EXPECT_TRUE(inv.weapons->pullGrenadeState);
    EXPECT_TRUE(inv.weapons->offhandThrowActive);
    // Remembers the pistol's index, which is where the inventory returns once the throw is over.
    EXPECT_EQ(inv.weapons->prevWepToGrenIndex, 1);
}

TEST(PlayerWeapons, GrenadeRefillAddsEverywhereAndHidesThePanel) {
    Inventory inv;
    engine::Ref<engine::SceneObject> panel = inv.world.spawnObject("NoGrenades");
    inv.weapons->noGrenadePanel = panel;
    engine::Prefs::setInt("grenades", 2);
    // 2 stored plus 3 gives 5, written to the stored count and to the grenade weapon alike, so the
    // two stay in step.
    inv.weapons->UpgradeGrenadesQuantity(3);
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 5);
    EXPECT_EQ(inv.w[3]->ammo, 5);
    EXPECT_FALSE(panel->activeSelf());
    // 5 + 2147483647 does not fit in an int, and signed overflow is undefined in C++, so the sum
    // has to be limited before it is formed.
    inv.weapons->UpgradeGrenadesQuantity(2147483647);  // saturates
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 2147483647);
}

TEST(PlayerWeapons, AmmoIsAddedToTheHeldWeaponAndRefilledToAFullReserve) {
    Inventory inv;
    // 48 + 12 = 60: the rounds go to the held weapon's reserve, and the starting 48 is not an
    // upper limit for them.
    inv.weapons->AddAmmo(12);
    EXPECT_EQ(inv.w[1]->ammo, 60);
    inv.w[1]->RefileAmmo();
    EXPECT_EQ(inv.w[1]->ammo, 48);  // back to the full reserve, also down from a larger one
}

TEST(PlayerWeapons, AmmoAndGrenadeChangesReachTheHud) {
    Inventory inv;
    // The HUD is created after the inventory has started, and one frame lets it set its static
    // instance. Without that frame the pointer below could still be null.
    ASSERT_TRUE(engine::create("HudHub"));
    inv.world.runFrames(1);
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    ASSERT_NE(hud, nullptr);
    // The HUD shows the magazine and the reserve in two texts, the second with a leading slash: 5
    // rounds left and 48 + 12 in reserve read "5" and "/60".
    inv.w[1]->bulletsLeft = 5;
    inv.weapons->AddAmmo(12);
    EXPECT_EQ(hud->currentAmmoTxt->text, "5");
    EXPECT_EQ(hud->totalAmmoTxt->text, "/60");
    // A refill shows the refilled weapon's numbers, held or not.
    inv.w[4]->bulletsLeft = 9;
    // Emptied so that the refill has something to restore. Weapon 4 is not held here, so its 9
    // rounds on the HUD show that the refill reports its own weapon.
    inv.w[4]->ammo = 0;
    inv.w[4]->RefileAmmo();
    EXPECT_EQ(hud->currentAmmoTxt->text, "9");
    EXPECT_EQ(hud->totalAmmoTxt->text, "/" + std::to_string(inv.w[4]->defaultAmmo));
    engine::Prefs::setInt("grenades", 1);
    inv.weapons->UpgradeGrenadesQuantity(2);
    EXPECT_EQ(hud->grenadesQuantityTxt->text, "3");
}

namespace {

using player_test::WeaponRig;

// Error lines of refused switches: four words, each "True" or "False".
int refusedSwitches(const engine::LogCapture& log) {
    int count = 0;
    for (const engine::LogLine& l : log.lines()) {
        if (l.level != engine::LogLevel::Error) continue;
        std::istringstream words(l.text);
        std::string word;
        int n = 0;
        // Starts true, so a line without words also keeps it; the count of exactly four below is
        // what rejects empty, shorter and longer lines.
        bool flags = true;
        while (words >> word) {
            ++n;
            flags = flags && (word == "True" || word == "False");
        }
        if (flags && n == 4) ++count;
    }
    return count;
}

// 0 empty hands, 1 pistol (sidearm), 2 knife (not owned), 3 rifle (not cycle-selectable),
// 4 shotgun, 5 sniper, 6 grenade (not cycle-selectable, in the grenade list).
struct Armoury : WeaponRig {
    // The order of these calls sets the indices, so the empty hands must be added first. The
    // second argument is the reserve and the third the gun asset's name; the tests rely on the 24
    // rounds of the shotgun and the 36 of the pistol.
    Armoury() {
        addWeapon("EmptyHands");
        addWeapon("Pistol", 36, "TestPistol");
        addWeapon("Knife").haveWeapon = false;
        addWeapon("Rifle", 90, "TestRifle").cycleSelect = false;
        addWeapon("Shotgun", 24);
        addWeapon("Sniper", 10).isSniper = true;
        WeaponBehavior& grenade = addWeapon("Grenade");
        grenade.cycleSelect = false;
        grenade.isThrowable = true;
        // Makes weapon 6 the one grenade type. It is not cycle-selectable, so next and previous
        // pass over it and the throw has to reach it another way.
        weapons->grenadeOrder.push_back(weapons->weaponOrder[6]);
        weapons->changesnd = engine::Audio::clip("UiConfirm");
    }
    // One frame with an input flag set, then cleared.
    void press(bool InputControlFPS::*flag) {
        // The flag holds for a single frame, like a real key press. Left set, it would count as a
        // new press in the following frame and switch again.
        input.get()->*flag = true;
        frames(1);
        input.get()->*flag = false;
    }
};

}  // namespace

TEST(PlayerWeapons, ALateSwitchSoundsDipsAndDrawsWithTheSwitchTriggers) {
    struct Case {
        const char* name;
        bool verticalOld;
        float dip;
    };
    // The outgoing weapon decides the depth: weapon 1 is the one changed, and its vertical flag
    // turns a dip of 0.4 into 1.2 even though weapon 4 is the same in both cases.
    for (const Case& c : {Case{"a level weapon dips 0.4", false, -0.4f}, Case{"a vertical one 1.2", true, -1.2f}}) {
        SCOPED_TRACE(c.name);
        Armoury rig;
        rig.sights->setEnabled(false);  // the sights would take the weapon from where the switch parks it
        rig.weapon(1).verticalWeapon = c.verticalOld;
        rig.begin(3.0);
        ASSERT_EQ(rig.weapons->currentWeapon, 1);
        rig.weapons->startRoutine(rig.weapons->SelectWeapon(4, false, false, false));
        EXPECT_TRUE(rig.weapons->aSource->isPlaying());
        EXPECT_TRUE(rig.weapons->switching);
        // Read before a frame has run: sound, switching flag, dip and both triggers are all set
        // before the routine's first wait.
        EXPECT_FLOAT_EQ(rig.sights->switchMove, c.dip);
        EXPECT_TRUE(rig.objectAnimator(1).getBool("Switch"));
        EXPECT_TRUE(rig.cameraAnimator().getBool("CamSwitch"));
        rig.frames(11);  // 0.18 s: still the dip
        EXPECT_EQ(rig.weapons->currentWeapon, 1);
        // 13 frames at 60 per second are about 0.22 s, just past the dip of 0.2 s, so the draw has
        // happened by now.
        rig.frames(2);
        EXPECT_EQ(rig.weapons->currentWeapon, 4);
        EXPECT_TRUE(rig.weapons->weaponOrder[4]->activeSelf());
        EXPECT_FALSE(rig.weapons->weaponOrder[1]->activeSelf());
        EXPECT_TRUE(rig.objectAnimator(4).getBool("SwitchReverse"));
        EXPECT_FLOAT_EQ(rig.sights->switchMove, 0.0f);
        // Camera, player and sights each keep their own link to the gun, and the draw has to move
        // all of them. One left behind would go on working with the put-away weapon.
        EXPECT_EQ(rig.camera->gun.get(), rig.weapons->weaponOrder[4].get());
        EXPECT_EQ(rig.player->WeaponBehaviorComponent.get(), &rig.weapon(4));
        EXPECT_EQ(rig.sights->WeaponBehaviorComponent.get(), &rig.weapon(4));
        EXPECT_EQ(rig.sights->gunObj.get(), rig.weapons->weaponOrder[4].get());
        EXPECT_FLOAT_EQ(rig.weapons->weaponOrder[4]->transform().localPosition().y, -0.3f) << "parked at the holder";
        rig.frames(7);  // the 0.1 s settle, then the HUD
        EXPECT_EQ(rig.hudAmmo(), "0/24");
    }
}

TEST(PlayerWeapons, EarlySwitchesAreQuietAndUndippedAndInputWaitsTwoSeconds) {
    Armoury rig;
    rig.begin(0.6);
    // Without a dip the routine reaches the draw before its first wait, so weapon 4 is held
    // although no frame has run since the call.
    rig.weapons->startRoutine(rig.weapons->SelectWeapon(4, false, false, false));
    EXPECT_EQ(rig.weapons->currentWeapon, 4) << "no dip before 2 s";
    EXPECT_FALSE(rig.weapons->aSource->isPlaying()) << "no sound in the first second";
    EXPECT_TRUE(rig.objectAnimator(4).getBool("IdleForward"));

    rig.runUntil(1.5);
    // The press at 1.5 s and the 20 frames after it, about 0.33 s, end before 2 s, so a switch
    // here could not be put down to the input having opened.
    rig.press(&InputControlFPS::selectNextPress);
    rig.frames(20);
    EXPECT_EQ(rig.weapons->currentWeapon, 4) << "weapon input waits for 2 s";
    rig.runUntil(2.5);
    rig.press(&InputControlFPS::selectNextPress);
    rig.frames(20);
    EXPECT_EQ(rig.weapons->currentWeapon, 5);
}

TEST(PlayerWeapons, PreviousNextAndNumberKeysSkipWrapAndNeverHang) {
    struct Case {
        const char* name;
        int from;
        bool InputControlFPS::*key;
        bool dropPending;
        int expected;
    };
    // Traced from weapon 1, next passes 2 (not owned) and 3 (not cycle-selectable) and lands on 4.
    // From 5 it passes 6, wraps, passes the empty hands and lands on 1. Previous from 1 makes the
    // same trip backwards and ends on 5. With a drop pending, the search from 4 may not settle on
    // sidearm 1, which leaves 5.
    const Case cases[] = {
        {"next skips the unowned and the non-cyclable", 1, &InputControlFPS::selectNextPress, false, 4},
        {"next wraps past the end", 5, &InputControlFPS::selectNextPress, false, 1},
        {"previous wraps below the start", 1, &InputControlFPS::selectPrevPress, false, 5},
        {"previous skips down", 4, &InputControlFPS::selectPrevPress, false, 1},
        {"the direction pad goes next", 1, &InputControlFPS::xboxDpadRightPress, false, 4},
        {"a pending drop skips the sidearm", 4, nullptr, true, 5},
        {"number key 4", 1, &InputControlFPS::selectWeap4Press, false, 4},
        {"number key 9 of a missing index", 1, &InputControlFPS::selectWeap9Press, false, 1},
        {"holster", 1, &InputControlFPS::holsterPress, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Armoury rig;
        rig.begin(2.5);
        // The start has already drawn the pistol, so the rows beginning at 1 need no switch.
        if (c.from != 1) rig.select(c.from);
        ASSERT_EQ(rig.weapons->currentWeapon, c.from);
        // The flag alone sets off the change of weapon; this row has no key.
        if (c.dropPending) rig.weapons->dropWeapon = true;
        rig.weapons->UpdateTotalWeapons();
        if (c.key) rig.press(c.key);
        // Half a second covers the dip of 0.2 s and the settle of 0.1 s. Adding to the current
        // time keeps the wait equally long whether or not select() ran before.
        rig.runUntil(engine::unscaledTime() + 0.5);
        EXPECT_EQ(rig.weapons->currentWeapon, c.expected);
    }
    {
        SCOPED_TRACE("nothing else eligible: no switch, no hang");
        Armoury rig;
        // With these two gone, 2 is not owned and 3 and 6 are not cycle-selectable, so nothing but
        // the held pistol is left. The search has to give up after one round.
        for (int i : {4, 5}) rig.weapon(i).haveWeapon = false;
        rig.begin(2.5);
        engine::LogCapture log;
        rig.press(&InputControlFPS::selectNextPress);
        rig.press(&InputControlFPS::selectPrevPress);
        rig.frames(30);
        EXPECT_EQ(rig.weapons->currentWeapon, 1);
        // An empty search starts no switch at all; a switch that was started and refused would
        // have left its four-word line here.
        EXPECT_EQ(refusedSwitches(log), 0);
    }
}

TEST(PlayerWeapons, StartNumbersTheWeaponsCountsThemAndDrawsThePrimaryLater) {
    Armoury rig;
    // The menu gun is matched by asset and so resolves to index 3, the rifle. It is made
    // cycle-selectable below because the draw at 0.5 s would otherwise be refused.
    MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
    rig.weapon(3).haveWeapon = false;  // the menu gun is not owned yet
    rig.weapon(3).cycleSelect = true;
    engine::Prefs::setInt("grenades", 2);
    // Stops before the primary draw at 0.5 s, so the state right after the start can be seen on
    // its own.
    rig.begin(0.2);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rig.weapon(i).weaponNumber, i);
    EXPECT_EQ(rig.weapon(4).defaultAmmo, 24);
    // The start marks the sidearm as neither droppable nor counted. That is why the total below is
    // 3: the empty hands and pistol do not count, and the knife and rifle are not owned.
    EXPECT_FALSE(rig.weapon(1).droppable);
    EXPECT_FALSE(rig.weapon(1).addsToTotalWeaps);
    EXPECT_EQ(rig.weapons->totalWeapons, 3) << "shotgun, sniper, grenade";
    EXPECT_EQ(rig.weapons->firstWeapon, 3);
    EXPECT_EQ(rig.weapons->currentWeapon, 0) << "an unowned menu gun leaves the empty hands drawn";
    EXPECT_TRUE(rig.weapons->weaponOrder[0]->activeSelf());
    EXPECT_EQ(rig.hudAmmo(), "0/0") << "the empty hands' rounds reach the HUD";

    rig.runUntil(0.7);
    EXPECT_TRUE(rig.weapon(3).haveWeapon) << "the primary draw at 0.5 s owns the menu gun";
    EXPECT_EQ(rig.weapons->currentWeapon, 3);
    // A marker no count can produce: it survives until the text is next written, which pins that
    // write between 2.9 s and 3.1 s.
    rig.hud->grenadesQuantityTxt->text = "?";
    rig.runUntil(2.9);
    EXPECT_EQ(rig.hudGrenades(), "?");
    rig.runUntil(3.1);
    EXPECT_EQ(rig.hudGrenades(), "2") << "the grenade text at 3 s";
    // The selection is shared, so it is cleared to keep the rifle from being the menu gun of a
    // later test.
    MenueSelectionStats::Shared()->selectedGun = {};
}

TEST(PlayerWeapons, WithoutGrenadeWeaponsTheGrenadeStepsAreSkippedAndTheHudShowsNone) {
    WeaponRig rig;
    rig.addWeapon("EmptyHands");
    rig.addWeapon("Pistol", 10);
    engine::Prefs::setInt("grenades", 4);
    rig.begin(3.5);
    // Four grenades are stored, but there is no grenade weapon to hold them, so the HUD shows 0
    // and the stored 4 is left alone.
    EXPECT_EQ(rig.hudGrenades(), "0");
    // The hold, the grenade selection and the button below are tried in turn; each has to cope
    // with an empty grenade list, without a stored grenade being spent or the pistol put away.
    rig.input->grenadeHold = true;
    rig.input->selectGrenPress = true;
    rig.frames(3);
    rig.weapons->CustomGrenadeThrow();
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 4);
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
}

TEST(PlayerWeapons, TheOffHandThrowSpendsOneStoredGrenadeOverBothRoads) {
    Armoury rig;
    engine::Prefs::setInt("grenades", 3);
    rig.begin(2.5);
    engine::LogCapture log;
    rig.input->grenadeHold = true;
    rig.frames(1);
    // The hold has already begun a pull, so this second request must change nothing: the count
    // goes from 3 to 2, not to 1, and the log below holds one set of lines.
    rig.weapons->CustomGrenadeThrow();  // the button in the same press: refused
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 2);
    // The order matters here. The stored count is lowered when the throw begins, while the grenade
    // weapon still has its 3; it drops later, when the grenade leaves the hand.
    EXPECT_EQ(engine::test::textsWith(log, "Grenade"),
              (std::vector<std::string>{"Grenade Thrown", "Grenade input", "Current Grenades in Vallet == 2",
                                        "GrenadeWeaponBehaviorComponent.ammo == 3"}));
    EXPECT_EQ(engine::Prefs::getInt("Tutorial_Grenade_Used", 0), 1);
    EXPECT_TRUE(rig.weapons->pullGrenadeState);
    EXPECT_TRUE(rig.weapons->offhandThrowActive);
    EXPECT_EQ(rig.weapons->prevWepToGrenIndex, 1);
    rig.frames(15);
    EXPECT_EQ(rig.weapons->currentWeapon, 6) << "the grenade is drawn though not cycle-selectable";

    // The grenade weapon's own throw ends the pull and reports the thrown state.
    rig.input->grenadeHold = false;
    // Set by hand to 3 - 1, in step with the stored count, since this test imitates the end of the
    // throw instead of waiting for it.
    rig.weapon(6).ammo = 2;
    rig.weapons->pullGrenadeState = false;
    rig.weapons->grenadeThrownState = true;
    rig.frames(1);
    EXPECT_FALSE(rig.weapons->offhandThrowActive);
    // The way back takes a delay of 0.2 s and then a dip of 0.2 s, about 0.4 s together. At 0.25 s
    // the grenade is still held; 0.3 s later the pistol is back.
    rig.runUntil(engine::unscaledTime() + 0.25);
    EXPECT_EQ(rig.weapons->currentWeapon, 6) << "the previous weapon comes 0.2 s later, after its dip";
    rig.runUntil(engine::unscaledTime() + 0.3);
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
    rig.runUntil(engine::unscaledTime() + 1.5);
    EXPECT_EQ(rig.hudGrenades(), "2") << "the grenade count 2 s after the press";
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 2) << "lowered once";
}

TEST(PlayerWeapons, AThrowWithNothingStoredOrAnUnownedGrenadeChangesNothingBad) {
    {
        SCOPED_TRACE("nothing stored: stays 0, the HUD never negative");
        Armoury rig;
        rig.begin(2.5);
        rig.weapon(6).ammo = 1;
        rig.weapons->CustomGrenadeThrow();
        EXPECT_EQ(engine::Prefs::getInt("grenades", -1), 0);
        // The count shown is limited separately from the stored one: a stock of -1 must read "0"
        // on the HUD.
        rig.weapon(6).ammo = -1;
        rig.weapons->UpdateGrenadeAmmo();
        EXPECT_EQ(rig.hudGrenades(), "0");
    }
    {
        SCOPED_TRACE("an unowned grenade weapon");
        Armoury rig;
        rig.weapon(6).haveWeapon = false;
        engine::Prefs::setInt("grenades", 3);
        rig.begin(2.5);
        // Both the button and the hold are tried, and both must be refused before the stored 3 is
        // touched.
        rig.weapons->CustomGrenadeThrow();
        rig.input->grenadeHold = true;
        rig.frames(20);
        EXPECT_EQ(engine::Prefs::getInt("grenades"), 3);
        // A pull flag left set by a refused throw would block later switches too, since a running
        // pull is one of the four reasons for refusal.
        EXPECT_FALSE(rig.weapons->pullGrenadeState);
        EXPECT_FALSE(rig.weapons->offhandThrowActive);
        rig.input->grenadeHold = false;
        rig.select(4);
        EXPECT_EQ(rig.weapons->currentWeapon, 4) << "later switches still work";
    }
}

// A dropped weapon's pick-up: a 1 kg box (a trigger, so the player's capsule does not push it).
ENGINE_TEMPLATE(TestDroppedPickup) {
    auto& box = root.add<engine::BoxCollider>();
    box.setSize({0.3f, 0.2f, 0.8f});
    box.setTrigger(true);
    // At 1 kg an impulse and the speed it causes have the same number, so the test can compare the
    // throwing force with a velocity directly.
    root.add<engine::RigidBody>().setMass(1.0f);
}
// A drop must also cope with a pick-up that has no rigid body to push.
ENGINE_TEMPLATE(TestDroppedPickupWithoutBody) { root.setTag("Untagged"); }

TEST(PlayerWeapons, DropsThrowThePickUpAndHandOverToTheNextWeapon) {
    struct Case {
        const char* name;
        bool dead;
        float forward;       // the walker's forward input
        int index;           // held and dropped
        bool othersCounted;  // the shotgun and sniper stay owned
        float force;
        int next;
    };
    // Standing still the force is 4; moving forward doubles it to 8 and moving backward halves it
    // to 2. For a dead player the values are half as large, 4 forward and 2 still, and the hands
    // end up empty instead of taking the next weapon.
    const Case cases[] = {
        {"alive, forward", false, 1.0f, 4, true, 8.0f, 5},
        {"alive, backward", false, -1.0f, 4, true, 2.0f, 5},
        {"alive, still", false, 0.0f, 4, true, 4.0f, 5},
        {"alive, the last counted weapon: the sidearm", false, 0.0f, 4, false, 4.0f, 1},
        {"dead, forward", true, 1.0f, 4, true, 4.0f, 0},
        {"dead, still", true, 0.0f, 4, true, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Armoury rig;
        rig.weapon(c.index).weaponDropObj = engine::Templates::get("TestDroppedPickup");
        // Taking away the rifle, sniper and grenade leaves the shotgun as the one counted weapon.
        // Dropping it brings the total to 0, and the sidearm takes over.
        if (!c.othersCounted)
            for (int i : {3, 5, 6}) rig.weapon(i).haveWeapon = false;
        rig.begin(2.5);
        rig.select(c.index);
        ASSERT_EQ(rig.weapons->currentWeapon, c.index);
        rig.walker->inputY = c.forward;
        if (c.dead) {
            rig.player->hitPoints = 0.0f;
            rig.weapons->deadDropped = true;
        }
        const engine::Transform& camera = rig.cam->transform();
        rig.weapons->DropWeapon(c.index);
        EXPECT_FALSE(rig.weapon(c.index).haveWeapon);
        EXPECT_EQ(rig.weapons->totalWeapons, c.othersCounted ? 3 : 0) << "rifle, sniper, grenade";
        engine::SceneObject* pickup = engine::findObject("TestDroppedPickup (Clone)");
        ASSERT_NE(pickup, nullptr);
        const engine::Vector3 forward = rig.playerObj->transform().forward();
        // The position starts at the camera but moves along the player's forward direction: 0.25
        // ahead and 0.25 below. The rotation checked next is the camera's.
        const engine::Vector3 expected = camera.position() + forward * 0.25f - engine::Vector3::up() * 0.25f;
        EXPECT_LT((pickup->transform().position() - expected).magnitude(), 1e-4f);
        EXPECT_LT(engine::Quaternion::angle(pickup->transform().rotation(), camera.rotation()), 0.01f);
        if (!c.dead) rig.player->hitPoints = 100.0f;
        rig.frames(2);  // the impulses act in the next physics step
        const engine::RigidBody& body = *pickup->find<engine::RigidBody>();
        // Projecting onto the forward direction picks out the throw and leaves aside motion across
        // it, such as the fall.
        EXPECT_NEAR(engine::Vector3::dot(body.velocity(), forward), c.force, 0.05f);
        EXPECT_GT(body.spin().magnitude(), 1.0f);
        if (c.dead) rig.player->hitPoints = 0.0f;
        rig.runUntil(engine::unscaledTime() + 0.6);
        EXPECT_EQ(rig.weapons->currentWeapon, c.next);
    }
    {
        SCOPED_TRACE("a pick-up without a body, an unowned and an unknown index");
        Armoury rig;
        rig.weapon(4).weaponDropObj = engine::Templates::get("TestDroppedPickupWithoutBody");
        rig.begin(2.5);
        // The shotgun is owned but not held, and its pick-up still appears: a drop does not need
        // the weapon in the hands.
        rig.weapons->DropWeapon(4);
        EXPECT_NE(engine::findObject("TestDroppedPickupWithoutBody (Clone)"), nullptr);
        rig.weapons->DropWeapon(2);
        rig.weapons->DropWeapon(42);
        rig.weapons->DropWeapon(-1);
        // The sniper, untouched by the calls above, shows that the unowned and the two impossible
        // indices took nothing away.
        EXPECT_TRUE(rig.weapon(5).haveWeapon);
    }
}

TEST(PlayerWeapons, RefillsDoublesAndGrantsByTable) {
    struct Case {
        const char* name;
        bool throwable, rpg;
        int number;
        bool heldRefilled;
    };
    const Case cases[] = {
        {"a gun refills itself", false, false, 4, true},
        {"a throwable refills the default weapon", true, false, 4, false},
        {"a launcher refills the default weapon", false, true, 4, false},
        {"weapon number 7", false, false, noRefillWeaponNumber, false},
        {"weapon number 27", false, false, otherNoRefillWeaponNumber, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Armoury rig;
        MenueSelectionStats::Shared()->selectedGun = engine::AssetRef<CustomGunsDetail>::load("TestPistol");
        rig.begin(2.5);
        rig.select(4);
        WeaponBehavior& held = rig.weapon(4);
        // The flags are changed after the draw, so the same shotgun plays each role in the table
        // without the draw itself being affected.
        held.isThrowable = c.throwable;
        held.isRPG = c.rpg;
        held.weaponNumber = c.number;
        // Reserves of 1 and 2 show which weapon was refilled: either the shotgun returns to 24 and
        // the pistol stays at 2, or the shotgun stays at 1 and the pistol, here the menu gun,
        // returns to 36.
        held.ammo = 1;
        rig.weapon(1).ammo = 2;
        engine::LogCapture log;
        rig.weapons->RefilDefaultWeaponAmmo();
        // The refill reports itself at error level although it succeeds, so this line is expected
        // exactly once.
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Refilling default Ammo"), 1);
        EXPECT_EQ(held.ammo, c.heldRefilled ? 24 : 1);
        EXPECT_EQ(rig.weapon(1).ammo, c.heldRefilled ? 2 : 36);
        MenueSelectionStats::Shared()->selectedGun = {};
    }
    Armoury rig;
    rig.begin(2.5);
    rig.select(4);
    // Doubles the held weapon's reserve, 24 to 48, and updates the HUD in the same call; no frame
    // runs before the text is read.
    rig.weapons->DoubleAmmo();
    EXPECT_EQ(rig.weapon(4).ammo, 48);
    EXPECT_EQ(rig.hudAmmo(), "0/48");
    rig.weapons->GiveAllWeaponsAndAmmo();
    EXPECT_TRUE(rig.weapon(2).haveWeapon);
    EXPECT_EQ(rig.weapon(2).ammo, rig.weapon(2).maxAmmo);
    // Knife, rifle, shotgun, sniper and grenade make 5. The empty hands and the sidearm stay out
    // of the count even when everything is owned.
    EXPECT_EQ(rig.weapons->totalWeapons, 5);
}

TEST(PlayerWeapons, TheHolderFollowsTheMainCameraAfterEveryFrame) {
    Armoury rig;
    rig.begin(0.5);
    // Moved away on purpose: one frame has to bring the holder back to the camera, so the position
    // is set anew each frame and not just at the start.
    rig.weapons->transform().setPosition({5, 5, 5});
    rig.frames(1);
    EXPECT_LT((rig.weapons->transform().position() - rig.cam->transform().position()).magnitude(), 1e-5f);
}
