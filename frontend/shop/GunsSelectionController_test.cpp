/*
 * Drives the weapon screen through its buttons and public methods against small weapon files
 * written to a temporary content folder. The fixture writes the data, ScreenRig builds an inactive
 * screen with its parts, and opening it runs the enabling step under test. Results are read from
 * stored preferences, the shared selection, the wallet's values and which objects are active.
 * Preferences that matter at opening are therefore set before `open`, and each simulated session
 * has its own World.
 */
#include "frontend/shop/GunsSelectionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/GunComponentUI.h"
#include "frontend/shop/GunUpdateComponentUI.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace guns_screen_test {

using engine::Prefs;
using T = MenueScreenType;

// A pistol owned from the start, a 500-coin SMG (three videos, stars 100/200/300 coins and
// 1/2/3 diamonds), a sniper behind rank index 3 and a free streak weapon.
class GunsScreen : public engine::test::TempContentRoot {
protected:
    void SetUp() override {
        TempContentRoot::SetUp();
        // The file name and the weapon's value are separate: the tests load "Pistol", but value 21
        // appears as M1911 on screen and in the stored keys, such as M1911Equipped. Likewise Smg
        // is Mp5_1 and Streak is MiniGunner.
        write("data/CustomGunsDetail/Pistol.json", gunJson(21, true, 0, 0, false));
        write("data/CustomGunsDetail/Smg.json", gunJson(25, false, 500, 0, false));
        write("data/CustomGunsDetail/Sniper.json", gunJson(27, false, 900, 3, false));
        write("data/CustomGunsDetail/Streak.json", gunJson(29, true, 0, 0, true));
        // No weapon is selected in the data, so a test starts as a first launch unless it stores
        // flags itself.
        write("data/MenueSelectionStats/MenueSelectionStats.json",
              "{\"selectedLevel\": null, \"selectedGun\": null, \"modeSelected\": null, \"BattleRoyaleLevel\": null}");
        write("data/RanksProfiles/RanksProfiles.json", "{\"RankXpModels\": [], \"CurrenRank\": 0}");
        write("data/PlayerWallet/PlayerWallet.json", "{}");
    }

    // The parameters are what the tests vary; the figures are the same for all weapons. They are
    // chosen for easy fractions: damage 40 of 100 draws 0.4, and stability 0.25 over 0.5 draws
    // 0.5. The star bonuses and prices differ per star, so a mix-up between stars shows in the
    // result.
    static std::string gunJson(int name, bool free, int price, int rank, bool streak) {
        return "{\"weaponName\": " + std::to_string(name) + ", \"isFree\": " + (free ? "true" : "false") +
               ", \"weaponPrice\": " + std::to_string(price) + ", \"MinRankRequired\": " + std::to_string(rank) +
               ", \"isStreakWeapon\": " + (streak ? "true" : "false") + ", \"watchVideos\": 3" +
               ", \"damage\": 40, \"maxdamage\": 100, \"bulletsPerClip\": 10, \"maxBulletsPerClip\": 20" +
               ", \"stability\": 0.5, \"maxStabilityAmount\": 0.25, \"FOV\": 40, \"maxFOV\": 30, \"updatedFovAmount\": 2" +
               ", \"star1_DamageBonus\": 5, \"star2_DamageBonus\": 7, \"star3_DamageBonus\": 9" +
               ", \"star1_ClipBonus\": 1, \"star2_ClipBonus\": 2, \"star3_ClipBonus\": 3" +
               ", \"star1_Price\": 100, \"star2_Price\": 200, \"star3_Price\": 300" +
               ", \"star1_DiamondPrice\": 1, \"star2_DiamondPrice\": 2, \"star3_DiamondPrice\": 3}";
    }
};

// Takes the file name, not the weapon's value name.
engine::AssetRef<CustomGunsDetail> gun(const char* name) { return engine::AssetRef<CustomGunsDetail>::load(name); }

// Starts switched off, so a test that finds the object shown knows the screen switched it on.
engine::Ref<engine::SceneObject> hidden(const char* name, engine::SceneObject& parent) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
    o->add<engine::UiRect>();
    o->setActive(false);
    return o;
}

// A router over empty screens: the main screen, the weapon screen, the character screen.
MenueScreensController& gunsRouter() {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Router");
    // Kept inactive until the screens are in the list, so the router does not come alive with an
    // empty one.
    o->setActive(false);
    MenueScreensController& router = o->add<MenueScreensController>();
    for (T type : {T::MainGearScreen, T::WeaponSelectionScreen, T::CharacterSelection}) {
        engine::Ref<engine::SceneObject> s = hidden(engine::enumName(type).c_str(), *o);
        MenueScreen& screen = s->add<MenueScreen>();
        screen.screenType = type;
        router.availableScreens.push_back(screen);
    }
    o->setActive(true);
    return router;
}

// The weapon screen with a button, a model (with a video button and a store button) and rows per
// weapon, the stars, the star buttons and the shortage panels; inactive until `open`.
struct ScreenRig {
    // Builds the parts in the order the weapon names are given, which matters because the first
    // button is the fallback selection and the first free weapon is the first-launch choice. `iap`
    // turns on the store offer for all buttons alike.
    explicit ScreenRig(const std::vector<const char*>& guns, bool iap = false) {
        o = engine::SceneObject::create("WeaponScreen");
        o->add<engine::UiRect>();
        // Inactive while the references are filled in; otherwise the enabling step would run on a
        // half-built screen.
        o->setActive(false);
        auto& s = o->add<GunsSelectionController>();
        screen = s;
        s.menueStats = MenueSelectionStats::Shared();
        s.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        s.RankPrifileInfo = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        s.buyWeaponButton = hidden("Buy", *o);
        s.equipButton = hidden("Equip", *o);
        s.updateButton = hidden("Upgrade", *o);
        s.updateButtonDiamond = hidden("UpgradeDiamond", *o);
        s.starUpdatePriceTag = hidden("PriceTag", *o)->add<engine::Text>();
        s.starUpdateDiamondPriceTag = hidden("DiamondTag", *o)->add<engine::Text>();
        engine::Ref<engine::SceneObject> notice = hidden("RankNotice", *o);
        // Placed under the notice because GunSelected shows or hides the text's parent.
        s.RankTxt = engine::SceneObject::create("RankTxt", *notice)->add<engine::Text>();
        s.weaponPrice = engine::SceneObject::create("Price", *o)->add<engine::Text>();
        s.weaponNameTxt = engine::SceneObject::create("Name", *o)->add<engine::Text>();
        s.notEnoughtGold = hidden("NotEnoughGold", *o);
        s.NotEnoughCaashPanel = hidden("NotEnoughDiamonds", *o);
        s.GoldInappPanel = hidden("GoldOffer", *o);
        for (int i = 0; i < 3; ++i) s.GunStars.push_back(hidden("Star", *o));
        // The order is relied on below: row 0 is damage and row 1 is stability. The rows get no
        // `menueStats`, so their figures come from the controller's refresh and not from their own
        // enabling.
        for (UpdateComponentType type : {UpdateComponentType::Damage, UpdateComponentType::Stability}) {
            engine::Ref<engine::SceneObject> r = engine::SceneObject::create(engine::enumName(type), *o);
            auto& row = r->add<GunUpdateComponentUI>();
            row.gunComponenType = type;
            row.currentCapacitybar = engine::SceneObject::create("Now", *r);
            row.currentMaxCapacityBar = engine::SceneObject::create("Next", *r);
            row.currentValue = engine::SceneObject::create("Value", *r)->add<engine::Text>();
            row.availableUpdate = engine::SceneObject::create("Upgrade", *r)->add<engine::Text>();
            s.updateableComponents.push_back(row);
        }
        // One button and one model are added per name, which keeps both lists parallel; tests use
        // the same index for either.
        for (const char* name : guns) {
            engine::Ref<engine::SceneObject> b = engine::SceneObject::create(std::string(name) + "-Btn", *o);
            b->add<engine::UiRect>();
            b->add<engine::Image>();
            b->add<engine::Button>();
            auto& button = b->add<GunComponentUI>();
            button.gunFile = gun(name);
            button.gunSelectionController = s;
            button.canBuyFromIAP = iap;
            button.LevelTxt = engine::SceneObject::create("Level", *b)->add<engine::Text>();
            s.gunUIcomponents.push_back(button);
            // Created without a parent, so a model's visibility is set by the selection and not by
            // the screen being open.
            engine::Ref<engine::SceneObject> m = engine::SceneObject::create(name);
            auto& model = m->add<GunComponent3D>();
            model.gunFile = gun(name);
            engine::Ref<engine::SceneObject> video = hidden("Video", *o);
            model.freeRewardButton = video->add<GetFreeGun>();
            model.freeRewardButton->customGunDetail = gun(name);
            model.IAPButton = hidden("Store", *o);
            s.weaponsList.push_back(model);
        }
    }
    GunsSelectionController* operator->() const { return screen.get(); }
    void open() const { o->setActive(true); }
    // Goes through the button's click event, so the path from button to controller is covered too.
    // A name that is not listed does nothing.
    void select(const char* name) const {
        for (const auto& b : screen->gunUIcomponents)
            if (b->gunFile.name() == name) b->object().find<engine::Button>()->onClick.raise();
    }
    // An unset reference counts as not shown.
    static bool shown(const engine::Ref<engine::SceneObject>& x) { return x && x->activeSelf(); }
    bool videoShown(size_t i) const { return screen->weaponsList[i]->freeRewardButton->object().activeSelf(); }
    bool storeShown(size_t i) const { return shown(screen->weaponsList[i]->IAPButton); }
    bool noticeShown() const { return screen->RankTxt->transform().parent()->object().activeSelf(); }

    engine::Ref<engine::SceneObject> o;
    engine::Ref<GunsSelectionController> screen;
};


TEST_F(GunsScreen, AFirstLaunchEquipsAndSelectsTheFirstFreeWeaponOfTheList) {
    engine::test::World world;
    // The SMG comes first but is not free, so the choice must fall on index 1 and cannot come from
    // simply taking the first entry.
    ScreenRig screen({"Smg", "Pistol", "Sniper"});
    screen.open();
    EXPECT_EQ(Prefs::getInt("M1911Equipped"), 1);
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedGun.name(), "Pistol");
    EXPECT_EQ(screen->currentnGun.name(), "Pistol");
    EXPECT_EQ(screen->weaponNameTxt->text, "M1911");
    EXPECT_TRUE(screen->weaponsList[1]->object().activeSelf());
    EXPECT_FALSE(screen->weaponsList[0]->object().activeSelf());
}

TEST_F(GunsScreen, AStreakWeaponFirstInTheListIsFlaggedButNeverTheMatchWeapon) {
    engine::test::World world;
    // The streak weapon is free and first, so it receives the flag and ends the search before the
    // pistol is reached. With the selection still empty, the screen falls back to the first
    // button.
    ScreenRig screen({"Streak", "Pistol"});
    screen.open();
    EXPECT_EQ(Prefs::getInt("MiniGunnerEquipped"), 1);
    EXPECT_FALSE(MenueSelectionStats::Shared()->selectedGun);
    EXPECT_EQ(screen->currentnGun.name(), "Streak") << "no selection: the first button";
}

TEST_F(GunsScreen, TheStoredEquippedWeaponIsSelectedWhenTheScreenOpens) {
    engine::test::World world;
    // The first key stores ownership, the second the equipped flag. The pistol is free and listed
    // first, yet must stay unflagged because the search for a free weapon is not reached.
    Prefs::setInt("Mp5_1", 1);
    Prefs::setInt("Mp5_1Equipped", 1);
    ScreenRig screen({"Pistol", "Smg"});
    screen.open();
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedGun.name(), "Smg");
    EXPECT_EQ(screen->currentnGun.name(), "Smg");
    EXPECT_EQ(Prefs::getInt("M1911Equipped"), 0) << "nothing else is flagged";
}

TEST_F(GunsScreen, TheButtonsFollowOwnershipAndTheRankGate) {
    // The first line and the two flags after it are the setup; the last line holds what must be
    // visible.
    struct Row {
        const char* gun;
        int rank;
        bool bought, iap;
        bool buy, equip, video, store, notice;
    };
    // The sniper requires rank index 3, so ranks 2 and 3 test both sides of the gate. The bought
    // SMG has the store offer enabled to show that ownership hides it.
    const Row rows[] = {
        {"Smg", 0, false, false, true, false, true, false, false},
        {"Smg", 0, true, true, false, true, false, false, false},
        {"Sniper", 2, false, true, false, false, false, true, true},   // the store ignores the rank
        {"Sniper", 3, false, false, true, false, true, false, false},
        {"Pistol", 0, false, true, false, true, false, false, false},   // free
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.gun) + " rank " + std::to_string(r.rank));
        // A new World per row, so a purchase or rank stored by one row does not reach the next.
        engine::test::World world;
        Prefs::setInt("PLAYER_RANK", r.rank);
        // Bought before the screen opens, so the first drawing must already see the ownership.
        if (r.bought) gun(r.gun)->PurchaseGun();
        ScreenRig screen({"Pistol", "Smg", "Sniper"}, r.iap);
        screen.open();
        screen.select(r.gun);
        const size_t i = std::string(r.gun) == "Pistol" ? 0 : std::string(r.gun) == "Smg" ? 1 : 2;
        EXPECT_EQ(ScreenRig::shown(screen->buyWeaponButton), r.buy);
        EXPECT_EQ(ScreenRig::shown(screen->equipButton), r.equip);
        EXPECT_EQ(screen.videoShown(i), r.video);
        EXPECT_EQ(screen.storeShown(i), r.store);
        EXPECT_EQ(screen.noticeShown(), r.notice);
        // Offers belong to the selected weapon's model alone, even where the other weapons would
        // qualify.
        for (size_t other = 0; other < 3; ++other) {
            if (other == i) continue;
            EXPECT_FALSE(screen.videoShown(other) || screen.storeShown(other));
        }
        if (r.notice) {
            // The required index 3 is written as the player counts it, from 1.
            EXPECT_EQ(screen->RankTxt->text, "Rank <color=yellow> 4 </color> Required to Get this Weapon");
        }
    }
}

TEST_F(GunsScreen, BuyingChargesThePriceOnlyWhenTheCoinsReach) {
    struct Row {
        int coins;
        bool doBuyEquip;
        int coinsAfter;
        bool owned;
        int unlocked;   // "guns_Unlocked"
        bool shortage;
    };
    // The price is 500, so exactly 500 coins must suffice and leave 0, while 400 stay untouched.
    // In the last row ownership is switched off: the coins go from 600 to 100 and the purchase
    // counts as a success, but the weapon is not owned.
    for (const Row& r : {Row{600, true, 100, true, 1, false}, Row{500, true, 0, true, 1, false},
                         Row{400, true, 400, false, 0, true}, Row{600, false, 100, false, 0, false}}) {
        SCOPED_TRACE(std::to_string(r.coins) + (r.doBuyEquip ? "" : " without ownership"));
        engine::test::World world;
        Prefs::setInt("Coins", r.coins);
        ScreenRig screen({"Pistol", "Smg"});
        screen->doBuyEquipWeapon = r.doBuyEquip;
        int succeeded = 0, failed = 0;
        // Counters rather than flags, so an event raised twice would fail the test.
        screen->onSuccessfulBuyWeapoon.add([&] { ++succeeded; });
        screen->onFailBuyWeapon.add([&] { ++failed; });
        screen.open();
        // BuyWeapon charges for the selected weapon, and opening the screen has selected the
        // pistol.
        screen.select("Smg");
        screen->BuyWeapon();
        EXPECT_EQ(Prefs::getInt("Coins"), r.coinsAfter);
        EXPECT_EQ(gun("Smg")->HasGun(), r.owned);
        EXPECT_EQ(Prefs::getInt("guns_Unlocked"), r.unlocked);
        EXPECT_EQ(succeeded, r.shortage ? 0 : 1);
        EXPECT_EQ(failed, r.shortage ? 1 : 0);
        EXPECT_EQ(ScreenRig::shown(screen->notEnoughtGold), r.shortage);
        EXPECT_EQ(ScreenRig::shown(screen->equipButton), r.owned) << "re-selected after the purchase";
    }
}

TEST_F(GunsScreen, AShortageOpensTheGoldOfferHalfASecondLater) {
    engine::test::World world;
    ScreenRig screen({"Smg"});
    engine::Ref<engine::SceneObject> message = engine::SceneObject::create("Message", *screen.o);
    message->add<engine::UiRect>();
    // Set before the screen opens, since the message's resting position is noted at that moment.
    screen->notEnoughGoldMsg = message->add<engine::UiGroup>();
    screen.open();
    // The wallet is empty and the SMG is the only button, so this purchase falls short.
    screen->BuyWeapon();
    // The offer is due 0.5 s after the shortage; the checks lie at 0.4 s and about 0.7 s. Unscaled
    // time is used for both.
    world.runUntil(engine::unscaledTime() + 0.4);
    EXPECT_FALSE(ScreenRig::shown(screen->GoldInappPanel));
    world.runUntil(engine::unscaledTime() + 0.3);
    EXPECT_TRUE(ScreenRig::shown(screen->GoldInappPanel));
}

TEST_F(GunsScreen, StarsAreBoughtOneAtATimeUpToTheThird) {
    engine::test::World world;
    gun("Smg")->PurchaseGun();
    // The three stars cost 100, 200 and 300 coins, so 650 pays for them and leaves 50.
    Prefs::setInt("Coins", 650);
    ScreenRig screen({"Smg"});
    screen.open();
    EXPECT_EQ(screen->starUpdatePriceTag->text, "100");
    EXPECT_EQ(screen->starUpdateDiamondPriceTag->text, "1");
    // Starts after the screen is open and ends with the test, so it holds the messages of the
    // clicks.
    engine::LogCapture log;
    // One click more than there are stars: the last must return before anything is charged.
    for (int i = 0; i < 4; ++i) screen->OnUpgradeStarClicked();
    EXPECT_EQ(gun("Smg")->GetStarLevel(), 3);
    EXPECT_EQ(Prefs::getInt("Coins"), 50) << "100 + 200 + 300; the fourth click buys nothing";
    EXPECT_TRUE(log.contains("[StarUpgrade] Mp5_1 upgraded to Star 3 via Coins"));
    EXPECT_EQ(screen->starUpdatePriceTag->text, "MAX");
    EXPECT_EQ(screen->starUpdateDiamondPriceTag->text, "MAX");
    EXPECT_FALSE(ScreenRig::shown(screen->updateButton));
    EXPECT_FALSE(ScreenRig::shown(screen->updateButtonDiamond));
    for (const auto& star : screen->GunStars) EXPECT_TRUE(star->activeSelf());
    // The rows: damage 40 + 5 + 7 + 9 of 100, no next star.
    const GunUpdateComponentUI& damage = *screen->updateableComponents[0];
    EXPECT_EQ(damage.currentValue->text, "61/100");
    EXPECT_EQ(damage.availableUpdate->text, "MAX");
    EXPECT_FALSE(damage.availableUpdate->object().activeSelf());
    // Without a next star the bonus is 0, so both bars have to end at the same length.
    EXPECT_EQ(damage.currentCapacitybar->transform().localScale(), damage.currentMaxCapacityBar->transform().localScale());
}

TEST_F(GunsScreen, StarUpgradesRefuseAShortWalletAndAWeaponNotOwned) {
    struct Row {
        const char* what;
        bool owned;
        int coins, diamonds;
        bool withDiamonds;
        bool coinPanel, diamondPanel;
    };
    // The first star costs 100 coins or 1 diamond, so both short rows miss it by exactly one. A
    // weapon that is not owned is refused silently even with plenty of money: no failure event and
    // no panel.
    for (const Row& r : {Row{"coins short", true, 99, 0, false, true, false},
                         Row{"diamonds short", true, 0, 0, true, false, true},
                         Row{"not owned", false, 1000, 10, false, false, false},
                         Row{"not owned, diamonds", false, 1000, 10, true, false, false}}) {
        SCOPED_TRACE(r.what);
        engine::test::World world;
        if (r.owned) gun("Smg")->PurchaseGun();
        Prefs::setInt("Coins", r.coins);
        Prefs::setInt("Diamonds", r.diamonds);
        ScreenRig screen({"Smg"});
        int failed = 0;
        screen->onFailBuyWeapon.add([&] { ++failed; });
        screen.open();
        if (r.withDiamonds)
            screen->OnUpgradeStarWithDiamondsClicked();
        else
            screen->OnUpgradeStarClicked();
        EXPECT_EQ(gun("Smg")->GetStarLevel(), 0);
        EXPECT_EQ(Prefs::getInt("Coins"), r.coins);
        EXPECT_EQ(Prefs::getInt("Diamonds"), r.diamonds);
        // The failure event belongs to the shortages only, so its count follows from the two panel
        // columns.
        EXPECT_EQ(failed, r.coinPanel || r.diamondPanel ? 1 : 0);
        EXPECT_EQ(ScreenRig::shown(screen->notEnoughtGold), r.coinPanel);
        EXPECT_EQ(ScreenRig::shown(screen->NotEnoughCaashPanel), r.diamondPanel);
    }
}

TEST_F(GunsScreen, ADiamondStarChargesDiamondsOnly) {
    engine::test::World world;
    gun("Smg")->PurchaseGun();
    Prefs::setInt("Coins", 1000);
    // The first star takes 1 of the 2 diamonds, and the tag then shows the second star's price,
    // also 2.
    Prefs::setInt("Diamonds", 2);
    ScreenRig screen({"Smg"});
    screen.open();
    screen->OnUpgradeStarWithDiamondsClicked();
    EXPECT_EQ(gun("Smg")->GetStarLevel(), 1);
    EXPECT_EQ(Prefs::getInt("Diamonds"), 1);
    EXPECT_EQ(Prefs::getInt("Coins"), 1000);
    EXPECT_EQ(screen->starUpdateDiamondPriceTag->text, "2");
}

TEST_F(GunsScreen, TheRowsShowTheWeaponNowAndWithItsNextStar) {
    engine::test::World world;
    gun("Smg")->PurchaseGun();
    // Stored damage and star level are added to the file's figure: 40 + 10 + 5 + 7 gives 62. The
    // third star adds 9 more, so the next bar is 0.71.
    Prefs::setInt("Mp5_1UpdatedDamage", 10);
    Prefs::setInt("Mp5_1_StarLevel", 2);
    ScreenRig screen({"Smg"});
    screen.open();
    const GunUpdateComponentUI& damage = *screen->updateableComponents[0];
    EXPECT_EQ(damage.currentValue->text, "62/100") << "40 + 10 stored + stars 5 and 7";
    EXPECT_EQ(damage.availableUpdate->text, "+9");
    EXPECT_TRUE(damage.availableUpdate->object().activeSelf());
    EXPECT_FLOAT_EQ(damage.currentCapacitybar->transform().localScale().x, 0.62f);
    EXPECT_FLOAT_EQ(damage.currentMaxCapacityBar->transform().localScale().x, 0.71f);
    const GunUpdateComponentUI& stability = *screen->updateableComponents[1];
    // The text puts the value before the reference, while the bar divides the reference by the
    // value: 0.25 over 0.5.
    EXPECT_EQ(stability.currentValue->text, "0.5/0.25");
    EXPECT_FLOAT_EQ(stability.currentCapacitybar->transform().localScale().x, 0.5f);
}

TEST_F(GunsScreen, EquippingFlagsExactlyTheChosenWeaponAndGoesBack) {
    engine::test::World world;
    MenueScreensController& router = gunsRouter();
    world.runFrames(2);
    // Opened from the main screen, so that going back has a screen to return to.
    router.OpenNewScreen(T::WeaponSelectionScreen);
    world.runFrames(2);
    // Flagged by hand to show that equipping an ordinary weapon clears a streak weapon's flag as
    // well.
    Prefs::setInt("MiniGunnerEquipped", 1);
    gun("Smg")->PurchaseGun();
    ScreenRig screen({"Pistol", "Smg", "Streak"});
    screen.open();
    screen.select("Smg");
    screen->EquipWeapon();
    world.runFrames(2);
    EXPECT_EQ(Prefs::getInt("Mp5_1Equipped"), 1);
    EXPECT_EQ(Prefs::getInt("M1911Equipped"), 0);
    EXPECT_EQ(Prefs::getInt("MiniGunnerEquipped"), 0) << "the equip rewrites streak weapons too";
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedGun.name(), "Smg");
    EXPECT_EQ(bot_match_test::shownScreen(router), T::MainGearScreen);

    // The reverse case: the streak weapon takes the flag from the SMG, while the stored selection
    // remains the SMG.
    screen.select("Streak");
    screen->EquipWeapon();
    EXPECT_EQ(Prefs::getInt("MiniGunnerEquipped"), 1);
    EXPECT_EQ(Prefs::getInt("Mp5_1Equipped"), 0);
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedGun.name(), "Smg") << "a streak weapon is never the match weapon";
}

TEST_F(GunsScreen, UnEquipAllLeavesStreakWeapons) {
    engine::test::World world;
    Prefs::setInt("MiniGunnerEquipped", 1);
    Prefs::setInt("M1911Equipped", 1);
    ScreenRig screen({"Pistol", "Smg", "Streak"});
    // Keeps opening the screen from choosing or flagging a weapon, so the flags checked below
    // result from UnEquipAll.
    screen->canUtilizeLastEquippedWeapon = false;
    screen.open();
    screen.select("Smg");
    screen->UnEquipAll();
    EXPECT_EQ(Prefs::getInt("Mp5_1Equipped"), 1);
    EXPECT_EQ(Prefs::getInt("M1911Equipped"), 0);
    EXPECT_EQ(Prefs::getInt("MiniGunnerEquipped"), 1);
}

// The chain: with `doOpenScreenOnEquip` the equip opens the next screen, with an interstitial only
// when it is asked for and the remote switch allows it; the match copy neither flags nor opens.
TEST_F(GunsScreen, TheChainOpensTheNextScreenWithItsInterstitialRule) {
    // The first three values are the setup; `flagged` is the SMG's stored equipped flag after the
    // equip.
    struct Row {
        bool showAd, remoteOff, isGp;
        int interstitials;
        T shown;
        int flagged;
    };
    // Each of the first two ad conditions is switched off alone, and the chain must still open its
    // target without an interstitial. The last row is the match copy, which stays on the weapon
    // screen and flags nothing.
    for (const Row& r : {Row{true, false, false, 1, T::CharacterSelection, 1},
                         Row{true, true, false, 0, T::CharacterSelection, 1},
                         Row{false, false, false, 0, T::CharacterSelection, 1},
                         Row{true, false, true, 0, T::WeaponSelectionScreen, 0}}) {
        SCOPED_TRACE(std::to_string(r.showAd) + std::to_string(r.remoteOff) + std::to_string(r.isGp));
        engine::test::World world;
        // Records interstitials and logged events, so both can be counted after the equip.
        bot_match_test::RecordingAds ads;
        MenueScreensController& router = gunsRouter();
        world.runFrames(2);
        router.OpenNewScreen(T::WeaponSelectionScreen);
        world.runFrames(2);
        GameUtils::Latest_DisableMainMenuInterstial_3 = r.remoteOff;
        gun("Smg")->PurchaseGun();
        ScreenRig screen({"Pistol", "Smg"});
        screen->isGp = r.isGp;
        screen->doOpenScreenOnEquip = true;
        screen->showAdOnEquip = r.showAd;
        // The target is set along with the flag, since the flag alone would lead back.
        screen->specialScreenToOpen = *router.GetScreen(T::CharacterSelection);
        screen.open();
        screen.select("Smg");
        screen->EquipWeapon();
        // The router gets a few frames to finish the change before the shown screen is read.
        world.runFrames(3);
        EXPECT_EQ(ads.interstitials(), r.interstitials);
        EXPECT_EQ(bot_match_test::shownScreen(router), r.shown);
        EXPECT_EQ(Prefs::getInt("Mp5_1Equipped"), r.flagged);
        EXPECT_EQ(MenueSelectionStats::Shared()->selectedGun.name(), "Smg") << "the match copy still selects";
        const std::vector<std::string> events = ads.events();
        // The event is expected in every row, including the match copy's.
        EXPECT_NE(std::find(events.begin(), events.end(), "Mp5_1_Selected"), events.end());
        // The switch is a global that outlives the World, so it is put back for the tests that
        // follow.
        GameUtils::Latest_DisableMainMenuInterstial_3 = false;
    }
}

TEST_F(GunsScreen, ClosingTheScreenKeepsTheChainOnlyWithATargetScreen) {
    engine::test::World world;
    MenueScreensController& router = gunsRouter();
    ScreenRig screen({"Pistol"});
    screen.open();
    screen->doOpenScreenOnEquip = true;
    // Closing without a target drops the flag, so a later visit starts without a chain.
    screen.o->setActive(false);
    EXPECT_FALSE(screen->doOpenScreenOnEquip);
    screen.open();
    screen->doOpenScreenOnEquip = true;
    // With a target set, the same closing has to leave the flag alone.
    screen->specialScreenToOpen = *router.GetScreen(T::CharacterSelection);
    screen.o->setActive(false);
    EXPECT_TRUE(screen->doOpenScreenOnEquip);
}

TEST_F(GunsScreen, AWeaponUnlockedByVideosIsOwnedOnlyUntilTheNextLaunch) {
    {
        // The inner block is one launch of the game; its World ends with the block, and the next
        // one plays the relaunch.
        engine::test::World world;
        ScreenRig screen({"Pistol", "Smg"});
        screen.open();
        screen.select("Smg");
        screen->BuyWeaponFree();
        EXPECT_TRUE(gun("Smg")->HasGun());
        EXPECT_TRUE(ScreenRig::shown(screen->equipButton));
        // The temporary unlock is counted in memory, while the ownership key stays 0.
        EXPECT_EQ(CustomGunsDetail::GetTemporaryUnlockCount(), 1);
        EXPECT_EQ(Prefs::getInt("Mp5_1"), 0) << "nothing stored";
    }
    engine::test::World relaunched;
    EXPECT_EQ(CustomGunsDetail::GetTemporaryUnlockCount(), 0);
    ScreenRig screen({"Pistol", "Smg"});
    screen.open();
    screen.select("Smg");
    // The SMG is for sale again, which shows that the unlock did not carry over.
    EXPECT_TRUE(ScreenRig::shown(screen->buyWeaponButton));
    EXPECT_FALSE(ScreenRig::shown(screen->equipButton));
}

TEST_F(GunsScreen, AStorePurchaseOwnsTheWeaponForGood) {
    engine::test::World world;
    // The second argument enables the store offer, without which the store button would stay
    // hidden.
    ScreenRig screen({"Pistol", "Smg"}, true);
    int free = 0;
    screen->onSuccessfulBuyWeapoonFree.add([&] { ++free; });
    screen.open();
    screen.select("Smg");
    EXPECT_TRUE(screen.storeShown(1));
    // Stands for the moment after the store has been paid, so no coins are needed and none are
    // set.
    screen->BuyWeaponIAP();
    EXPECT_EQ(Prefs::getInt("Mp5_1"), 1);
    // A store purchase reports through the same event as a video unlock.
    EXPECT_EQ(free, 1);
    EXPECT_FALSE(screen.storeShown(1));
}

TEST_F(GunsScreen, TheRankLabelShowsTheGateAsThePlayerCountsIt) {
    engine::test::World world;
    ScreenRig screen({"Pistol", "Sniper"});
    // The labels on the buttons are filled in by opening the screen, without a click. The pistol
    // requires rank 0 and shows no label, while the sniper's index 3 reads as 4.
    screen.open();
    EXPECT_EQ(screen->gunUIcomponents[0]->LevelTxt->text, "");
    EXPECT_EQ(screen->gunUIcomponents[1]->LevelTxt->text, "Lvl<color=yellow> 4");
}

// A chain flag without a target screen would leave the player on the weapon screen: the equip goes
// back instead.
TEST_F(GunsScreen, AChainWithoutTargetGoesBack) {
    engine::test::World world;
    MenueScreensController& router = gunsRouter();
    world.runFrames(2);
    // Gives the router a previous screen, so going back has a visible result.
    router.OpenNewScreen(T::WeaponSelectionScreen);
    world.runFrames(2);
    ScreenRig screen({"Pistol"});
    screen.open();
    screen->doOpenScreenOnEquip = true;
    engine::LogCapture log;
    screen->EquipWeapon();
    world.runFrames(2);
    EXPECT_EQ(bot_match_test::shownScreen(router), T::MainGearScreen);
    // The shown screen alone would not reveal an attempt to open an empty target first; the log
    // does.
    EXPECT_FALSE(log.contains("no screen given"));
}

// A weapon whose figures are not set (a maximum of 0) draws its damage bar full and a 0 / 0
// stability bar empty, never NaN wide.
TEST_F(GunsScreen, RowsOfAWeaponWithoutFiguresStayDrawable) {
    engine::test::World world;
    // Only the value and the free flag are given. Being free, the weapon can be shown as owned
    // without a purchase.
    write("data/CustomGunsDetail/Blank.json", "{\"weaponName\": 0, \"isFree\": true}");
    ScreenRig screen({"Blank"});
    screen.open();
    const GunUpdateComponentUI& damage = *screen->updateableComponents[0];
    const GunUpdateComponentUI& stability = *screen->updateableComponents[1];
    EXPECT_EQ(damage.currentValue->text, "0/0");
    // The quotient 0 / 0 is NaN, which SetStats turns into 0 before it reaches the transform.
    EXPECT_FLOAT_EQ(stability.currentCapacitybar->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(stability.currentMaxCapacityBar->transform().localScale().x, 0.0f);
}

}  // namespace guns_screen_test
