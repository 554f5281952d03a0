/*
 * Drives the weapon and character screens of the MainMenue scene through their own buttons, then
 * compares what they show, what Prefs stores and what a player built for a match holds.
 * armouryMenu loads the scene and returns its router, armouryTap presses a button by its path
 * below that router, and armouryShown reads back which screen is active. Starting coins or a rank
 * go into Prefs before the menu loads. A missing scene, router or button throws out of these
 * helpers, so a case stops there instead of going on with a null pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "content/scenes/match/match_rig.h"
#include "content/scenes/menu/armoury_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/enum_names.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CharacterSelectionBtn.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/GunComponentUI.h"
#include "frontend/shop/GunsSelectionController.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace armoury_screens_test {

using T = MenueScreenType;

// Fatal gtest assertions compile only in functions returning void, so this helper, which returns
// the router, reports failure by throwing. The router is looked up after 0.7 seconds of frames,
// counted from the current clock value.
MenueScreensController& armouryMenu(engine::test::World& world) {
    if (!engine::Scenes::load("MainMenue")) throw std::runtime_error("no scene MainMenue");
    world.runUntil(engine::unscaledTime() + 0.7);
    MenueScreensController* router = MenueScreensController::instance.get();
    if (!router) throw std::runtime_error("no router");
    return *router;
}

// Raises the click event directly, so it works even on a hidden button: a tap that succeeds does
// not prove the player could have reached it. Visibility needs its own check. The three frames let
// the handlers' effects settle before the caller looks.
void armouryTap(engine::test::World& world, const MenueScreensController& router, const std::string& path) {
    engine::SceneObject* o = menu_kit::child(router.object(), path);
    engine::Button* b = o ? o->find<engine::Button>() : nullptr;
    if (!b) throw std::runtime_error("no button " + path);
    b->onClick.raise();
    world.runFrames(3);
}

// Returns the first active screen in the router's list order, so with two active at once the
// earlier one wins. UnKnown means that none is active.
T armouryShown(const MenueScreensController& router) {
    for (const auto& s : router.availableScreens)
        if (s->object().activeSelf()) return s->screenType;
    return T::UnKnown;
}

// Every model under a showroom object draws a mesh with a material.
void expectDrawn(const engine::SceneObject& model) {
    std::vector<engine::MeshRenderer*> looks;
    model.findAllInChildren(looks, true);
    // Without this check an empty list would pass, because the loop below would test nothing. A
    // failure here leaves only this helper; the calling test runs on to its next model.
    ASSERT_FALSE(looks.empty()) << model.name();
    for (const engine::MeshRenderer* look : looks) {
        EXPECT_TRUE(look->mesh()) << model.name();
        EXPECT_TRUE(look->material()) << model.name();
    }
}

TEST(ArmouryScreens, TheMainScreenOpensBothScreensEachWithItsWholeCatalogue) {
    engine::test::World world;
    MenueScreensController& router = armouryMenu(world);
    armouryTap(world, router, "MainGearScreen/Weapons");
    ASSERT_EQ(armouryShown(router), T::WeaponSelectionScreen);
    const auto& weapons = *router.GetScreen(T::WeaponSelectionScreen)->object().find<GunsSelectionController>();
    // Compared with the armoury's own list, so a weapon added there without a matching entry on
    // the screen fails here.
    ASSERT_EQ(weapons.gunUIcomponents.size(), armoury_menu::listedWeapons().size()) << "every listed weapon has its asset";
    for (size_t i = 0; i < weapons.weaponsList.size(); ++i) {
        EXPECT_EQ(weapons.weaponsList[i]->gunFile, weapons.gunUIcomponents[i]->gunFile) << "parallel lists";
        expectDrawn(weapons.weaponsList[i]->object());
    }
    // Nothing was written to Prefs before the menu loaded, so this is the choice the screen makes
    // without a stored one.
    EXPECT_EQ(weapons.currentnGun.name(), "M1911") << "a first launch takes the first free weapon";
    // The showroom is reached as the parent of the first model. The reference is kept from before
    // Back, so the same object can be checked once the screen has closed.
    const engine::SceneObject& room = weapons.weaponsList[0]->object().transform().parent()->object();
    EXPECT_TRUE(room.activeSelf()) << "the showroom shows with its screen";
    armouryTap(world, router, "WeaponSelectionScreen/Back");
    EXPECT_FALSE(room.activeSelf());
    ASSERT_NE(engine::findObject("MainShowroom"), nullptr);

    armouryTap(world, router, "MainGearScreen/Skins");
    ASSERT_EQ(armouryShown(router), T::CharacterSelection);
    const auto& characters = *router.GetScreen(T::CharacterSelection)->object().find<CharacterSelectionController>();
    ASSERT_EQ(characters.CharacterSelectionBtns.size(), armoury_menu::listedSkins().size());
    for (const auto& model : characters.Character3DSelection) expectDrawn(model->object());
    // With no skin stored, the screen starts on its default, whose asset must already report
    // itself equipped.
    EXPECT_EQ(characters.CurrentSelectedCharacter, characters.DefaultCharacterSkin);
    EXPECT_TRUE(characters.DefaultCharacterSkin->AssetFile->IsEquipped());
}

// What the armoury stores is what the next match takes: the menu's weapon (with its bought star)
// is the one the first-person player draws, and the skin stays equipped across the scene change.
TEST(ArmouryScreens, TheMatchTakesTheEquippedWeaponWithItsStarAndTheEquippedSkin) {
    engine::test::World world;
    // Pays for both purchases: 2000 less 400 for the star leaves 1600, and less 1200 for the skin
    // leaves the 400 checked further down.
    engine::Prefs::setInt("Coins", 2000);
    MenueScreensController& router = armouryMenu(world);
    armouryTap(world, router, "MainGearScreen/Weapons");
    armouryTap(world, router, "WeaponSelectionScreen/Tabs/Sidearms");
    armouryTap(world, router, "WeaponSelectionScreen/Sidearms/M1911-Btn");
    armouryTap(world, router, "WeaponSelectionScreen/UpgradeCoins");
    armouryTap(world, router, "WeaponSelectionScreen/Equip");
    // Equip closes the weapon screen by itself, so no Back is needed before the Skins tap.
    EXPECT_EQ(armouryShown(router), T::MainGearScreen);
    EXPECT_EQ(engine::Prefs::getInt("Coins"), 1600);
    EXPECT_EQ(engine::Prefs::getInt("M1911_StarLevel"), 1);
    EXPECT_EQ(engine::Prefs::getInt("M1911Equipped"), 1);
    armouryTap(world, router, "MainGearScreen/Skins");
    armouryTap(world, router, "CharacterSelection/Skins/Character-Selection-Btn-Commando");
    armouryTap(world, router, "CharacterSelection/Buy");
    // Buying does not equip, so the skin needs both taps; only the first costs coins.
    armouryTap(world, router, "CharacterSelection/Equip");
    EXPECT_EQ(engine::Prefs::getInt("Coins"), 400);

    engine::Ref<engine::SceneObject> spawn = engine::SceneObject::create("Spawn");
    // Nothing from the armoury is passed in here, so the weapon, star and skin can only come from
    // state the menu left behind.
    engine::Ref<engine::SceneObject> player = match::buildPlayer(spawn->transform(), false);
    ASSERT_TRUE(player);
    world.runUntil(engine::unscaledTime() + 1.0);
    const PlayerWeapons& weapons = *player->find<FPSPlayer>()->PlayerWeaponsComponent;
    // Checked before it is used as an index into weaponOrder, where a negative value would read
    // outside the list.
    ASSERT_GE(weapons.currentWeapon, 0);
    const WeaponBehavior* held = weapons.weaponOrder[weapons.currentWeapon]->find<WeaponBehavior>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->weaponAssetFile.name(), "M1911");
    EXPECT_FLOAT_EQ(held->damage, 29.0f) << "25 and the first star's 4";
    EXPECT_EQ(held->bulletsPerClip, 9);
    // Both skins are checked, because equipping one must also release the other.
    EXPECT_TRUE(engine::AssetRef<SkinsAssetFile>::load("UrbanCommando")->IsEquipped());
    EXPECT_FALSE(engine::AssetRef<SkinsAssetFile>::load("DesertRanger")->IsEquipped());
}

// The video buttons' counters are bound to the unlocks: the weapon's last video unlocks it for the
// run (the store keeps no ownership), the skin's last video owns it for good, neither costs coins.
TEST(ArmouryScreens, TheLastVideoOfACounterUnlocksItsWeaponOrSkin) {
    // No coins are set, so the zero checked at the end shows that neither unlock needed or touched
    // a purse.
    engine::test::World world;
    MenueScreensController& router = armouryMenu(world);
    armouryTap(world, router, "MainGearScreen/Weapons");
    armouryTap(world, router, "WeaponSelectionScreen/Primary/Mp5_1-Btn");
    engine::SceneObject* video = menu_kit::child(router.object(), "WeaponSelectionScreen/Mp5_1 watchVideo-New");
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->activeSelf()) << "offered while not owned";
    GetFreeGun& weaponCounter = *video->find<GetFreeGun>();
    // HasGun is read before each call, so it must still be false after zero, one and two videos
    // and turn true only with the third.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(engine::AssetRef<CustomGunsDetail>::load("Mp5_1")->HasGun()) << i;
        weaponCounter.VideoWatched();
    }
    EXPECT_TRUE(engine::AssetRef<CustomGunsDetail>::load("Mp5_1")->HasGun());
    // The ownership key stays 0 while HasGun is true, so the unlock is held outside that key; the
    // video count of 3 is what gets stored.
    EXPECT_EQ(engine::Prefs::getInt("Mp5_1"), 0);
    EXPECT_EQ(engine::Prefs::getInt("Mp5_1WVIDEO"), 3);
    EXPECT_FALSE(video->activeSelf()) << "re-selected: the weapon is owned";
    armouryTap(world, router, "WeaponSelectionScreen/Back");

    armouryTap(world, router, "MainGearScreen/Skins");
    armouryTap(world, router, "CharacterSelection/Skins/Character-Selection-Btn-Commando");
    engine::SceneObject* skinVideo = menu_kit::child(router.object(), "CharacterSelection/WatchVideo");
    ASSERT_TRUE(skinVideo && skinVideo->activeSelf());
    GetFreeGun& skinCounter = *skinVideo->find<GetFreeGun>();
    // The skin's counter needs two videos: still locked after the first, unlocked after the
    // second.
    skinCounter.VideoWatched();
    EXPECT_FALSE(engine::AssetRef<SkinsAssetFile>::load("UrbanCommando")->IsUnlocked());
    skinCounter.VideoWatched();
    EXPECT_TRUE(engine::AssetRef<SkinsAssetFile>::load("UrbanCommando")->IsUnlocked());
    EXPECT_EQ(engine::Prefs::getInt("Coins"), 0);
    EXPECT_FALSE(skinVideo->activeSelf());
    EXPECT_TRUE(menu_kit::child(router.object(), "CharacterSelection/Equip")->activeSelf());
}

// The shipped gates: the sniper and the last skin wait for rank index 4.
TEST(ArmouryScreens, TheShippedRankGatesHoldUntilTheRankIsReached) {
    // The two ranks sit on either side of the gate: 3 < 4 shows the notice and hides Buy, 4 does
    // the reverse. Each pass builds its own World and stores the rank before loading the menu, so
    // the second does not reuse the first one's screens.
    for (int rank : {3, 4}) {
        SCOPED_TRACE(rank);
        engine::test::World world;
        engine::Prefs::setInt("PLAYER_RANK", rank);
        MenueScreensController& router = armouryMenu(world);
        armouryTap(world, router, "MainGearScreen/Weapons");
        armouryTap(world, router, "WeaponSelectionScreen/Primary/Barret_1-Btn");
        // The notice and Buy are checked as exact opposites, so a screen showing both, or neither,
        // fails at either rank.
        EXPECT_EQ(menu_kit::child(router.object(), "WeaponSelectionScreen/RankNotice")->activeSelf(), rank < 4);
        EXPECT_EQ(menu_kit::child(router.object(), "WeaponSelectionScreen/Buy")->activeSelf(), rank >= 4);
        armouryTap(world, router, "WeaponSelectionScreen/Back");
        armouryTap(world, router, "MainGearScreen/Skins");
        armouryTap(world, router, "CharacterSelection/Skins/Character-Selection-Btn-Stalker");
        EXPECT_EQ(menu_kit::child(router.object(), "CharacterSelection/RankMsg")->activeSelf(), rank < 4);
        EXPECT_EQ(menu_kit::child(router.object(), "CharacterSelection/Buy")->activeSelf(), rank >= 4);
    }
}

}  // namespace armoury_screens_test
